// Finding the executable that a program name stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pmdef.h"

namespace pm::host {

struct ProgramPath {
    APIRET rc = 0;     // ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_DRIVE ...
    std::string path;  // absolute, when rc is 0
};

// Which files count as the program.
enum class Runs {
    Itself,    // an executable file
    Emulated,  // any regular file: an emulator runs it
};

// A name with a drive letter, a backslash or a slash is a path (translated
// through the drive map, relative ones from the current directory); a bare
// name is looked up on PATH, as execvp does.
ProgramPath findProgram(std::string_view name, Runs runs = Runs::Itself);

// The first executable called name in the folders of PATH.
std::optional<std::string> findOnPath(std::string_view name);

}  // namespace pm::host
