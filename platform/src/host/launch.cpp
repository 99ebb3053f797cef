/*
 * Starts a program with spawnDetached and, only when that succeeds, describes it to
 * core::reportStarted under the pid it got.
 */
#include "host/launch.h"

#include "host/directories.h"

namespace pm::host {

SpawnResult launch(const Launch& launch) {
    SpawnResult result = spawnDetached(launch.request);
    if (result.rc != 0) {
        return result;
    }
    core::StartedProgram started;
    started.kind = launch.kind;
    started.program = launch.request.program;
    // argv[0] is the program's own name and is left out, so argv must hold at least that entry.
    started.args.assign(launch.request.argv.begin() + 1, launch.request.argv.end());
    started.workingDirectory =
        launch.request.workingDirectory.empty() ? currentDirectory() : launch.request.workingDirectory;
    started.title = launch.title;
    started.source = launch.source;
    started.pid = result.pid;
    core::reportStarted(started);
    return result;
}

}  // namespace pm::host
