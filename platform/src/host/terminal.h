// Text-mode sessions run in a terminal emulator of the host. The emulator is
// $PMLINUX_TERMINAL (a program name or path), else x-terminal-emulator, else
// xterm, the first that is found; it must take the options that Debian asks of
// every x-terminal-emulator: -T title, and -e followed by the program and its
// arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pm::host {

std::optional<std::string> findTerminal();

// The arguments that run command (argv form) in the terminal under title.
std::vector<std::string> terminalArguments(const std::string& terminal, const std::string& title,
                                           const std::vector<std::string>& command);

}  // namespace pm::host
