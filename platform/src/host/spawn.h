// Starting a program as a detached process of its own.
//
// The program runs in a new session (setsid), with no controlling terminal,
// standard input from /dev/null, standard output and error shared with us,
// and no other descriptor of ours; its signal mask is empty and every signal
// has its default action. It is started with posix_spawn and never through a
// shell: the arguments reach it exactly as given. A thread reaps it when it
// ends.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pmdef.h"

namespace pm::host {

struct SpawnRequest {
    std::string program;            // absolute path of the executable
    std::vector<std::string> argv;  // argv[0] first
    // The environment, "NAME=value" each; none inherits ours.
    std::optional<std::vector<std::string>> environment;
    std::string workingDirectory;  // empty: ours
};

struct SpawnResult {
    APIRET rc = 0;
    pid_t pid = 0;
};

SpawnResult spawnDetached(const SpawnRequest& request);

// A presenter with a desktop session gives each program it starts a startup
// id (DESKTOP_STARTUP_ID on X11, XDG_ACTIVATION_TOKEN on Wayland), so that
// the window manager shows its first window in front; an empty source (or an
// empty id) adds none.
// The variable's name is a literal's.
void setStartupIdSource(std::function<std::string()> source, const char* variable = "DESKTOP_STARTUP_ID");

}  // namespace pm::host
