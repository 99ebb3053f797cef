/*
 * Finds a terminal emulator and builds the argv that makes it run a command.
 */
#include "host/terminal.h"

#include "host/config.h"
#include "host/programs.h"

namespace pm::host {

std::optional<std::string> findTerminal() {
    if (auto configured = configVariable("TERMINAL")) {
        // A configured terminal that cannot be found is passed over for the fixed names.
        if (ProgramPath found = findProgram(*configured); found.rc == 0) {
            return found.path;
        }
    }
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
        if (auto found = findOnPath(name)) {
            return found;
        }
    }
    return std::nullopt;
}

std::vector<std::string> terminalArguments(const std::string& terminal, const std::string& title,
                                           const std::vector<std::string>& command) {
    // -e comes last, since what follows it belongs to the command.
    std::vector<std::string> argv{terminal, "-T", title, "-e"};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

}  // namespace pm::host
