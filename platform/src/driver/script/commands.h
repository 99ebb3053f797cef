// Running one command of a script against the desktop, through the driver,
// as a user would act and look.
#pragma once

#include <string>

#include "driver/script/script.h"

namespace pm::script {

struct Outcome {
    enum class Kind { Done, Failed, ScriptError };
    Kind kind = Kind::Done;
    std::string expected;  // for a failure: what the line expected
    std::string seen;      // and what the desktop showed instead
};

// What a run remembers between commands.
struct RunState {
    size_t startedChecked = 0;  // started programs that expect started/opened has looked at
};

Outcome runCommand(const Command& command, RunState& state);
// The commands that follow the end line, once the program has ended with
// exitStatus.
Outcome runAtExit(const Command& command, RunState& state, int exitStatus);

// Every top-level window with its children, front to back, one a line.
std::string windowTree();

}  // namespace pm::script
