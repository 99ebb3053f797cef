// The current drive and directory of the process.
//
// The model keeps the current drive and, for every drive, the directory that
// was last current on it; the current directory itself is the process's real
// working directory, so that started programs inherit it. The path text that
// was changed to is kept too, so that a folder reached through a symbolic
// link keeps its drive; when something else has changed the working
// directory meanwhile, the real one wins.
#pragma once

#include <string>
#include <string_view>

#include "host/dos_path.h"

namespace pm::host {

// Translates a path as callers write it (drive letter, backslashes, relative)
// into a host path, through the drive map and the current directories.
HostPath hostPathOf(std::string_view text);

// The current directory, as a host path.
std::string currentDirectory();

}  // namespace pm::host
