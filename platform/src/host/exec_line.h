// The Exec line of a desktop entry, turned into arguments.
//
// Quoting follows the desktop-entry rules (a subset of the POSIX shell's,
// parsed by GLib's g_shell_parse_argv, which runs no shell and expands
// nothing). Field codes are then removed: an argument that is only %f, %F,
// %u, %U, %i, %c, %k (or one of the deprecated %d %D %n %N %v %m) is dropped,
// one of them inside an argument is cut out, and %% becomes %. The platform
// opens an application without files, so no code has anything to stand for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::host {

// None when the line cannot be parsed, holds an unknown field code, or
// leaves no program.
std::optional<std::vector<std::string>> parseExecLine(std::string_view exec);

}  // namespace pm::host
