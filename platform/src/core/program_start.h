// What the host services ask of the window manager core and tell it when
// they start a program.
#pragma once

#include <string>
#include <vector>

#include "pmdef.h"

namespace pm::core {

// True when the active window of the desktop belongs to the calling
// program (one of its own frames), false when another application's window
// is in front.
bool programIsForeground();

// A program or object that the host services started or opened, as the driver
// reports it to tests and as the headless presenter sees it (it may make a
// scripted host window appear for it).
struct StartedProgram {
    enum class Kind { Session, Object };
    Kind kind = Kind::Session;
    std::string program;            // the executable that was spawned
    std::vector<std::string> args;  // argv[1..]
    std::string workingDirectory;
    std::string title;   // PgmTitle, or the object's name
    std::string source;  // PgmName as given, or the object id / path
    long pid = 0;
};
void reportStarted(const StartedProgram& started);

}  // namespace pm::core
