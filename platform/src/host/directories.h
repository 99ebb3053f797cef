// The current drive and directory of the process.
//
// The model keeps the current drive and, for every drive, its current
// directory. Only DosSetDefaultDisk changes the current drive: setting the
// directory of another drive by its letter keeps it for that drive alone. (A
// host path, which names no drive, moves the working directory, and the
// current drive follows to the drive that holds it.) The current directory
// itself is the process's real working directory, so that started programs
// inherit it. The path text that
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
