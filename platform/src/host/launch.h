// Starting a program for a session or an object, and telling the window
// manager what was started.
#pragma once

#include <string>

#include "core/program_start.h"
#include "host/spawn.h"

namespace pm::host {

struct Launch {
    SpawnRequest request;
    core::StartedProgram::Kind kind = core::StartedProgram::Kind::Session;
    std::string title;   // the session's title, or the object's name
    std::string source;  // the program name as given, or the object id
};

// Spawns the program detached; after a successful start reports it through
// core::reportStarted.
SpawnResult launch(const Launch& launch);

}  // namespace pm::host
