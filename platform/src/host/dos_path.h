// Paths as the platform's callers write them, and the host paths they stand
// for. Four forms are understood:
//   "D:\dir\file"  a drive letter: translated through the drive map; after
//                  "D:" without a separator, relative to D:'s current directory
//   "\dir\file"    from the root of the current drive
//   "/host/path"   a host path, taken as it is (a backslash is a character here)
//   "sub\dir"      relative to the current directory
// In the drive forms and relative paths both '\' and '/' separate. "." and
// ".." are resolved on the text, as the original platform does, and ".."
// stops at the root of the drive rather than climbing out of its folder.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/drives.h"
#include "pmdef.h"

namespace pm::host {

// An absolute host path with "//", "." and ".." resolved (".." stops at "/")
// and no trailing slash.
std::string normalizeHostPath(std::string_view absolute);

// Appends the components of rel to base (absolute and normalised). '/' and,
// when backslashSeparates, '\' separate; ".." never climbs above floor.
std::string appendLexically(std::string base, std::string_view rel, bool backslashSeparates,
                            std::string_view floor);

// What a translation needs to know of the process's drives and directories.
struct PathContext {
    DriveMap drives;
    ULONG currentDrive = 3;
    std::string currentDirectory;  // host path
    // The current directory of each drive as a host path; the root for a
    // drive that has none yet, empty for an unmapped drive.
    std::array<std::string, kDriveCount> driveDirectories;
};

struct HostPath {
    APIRET rc = 0;
    std::string path;
    ULONG drive = 0;  // the drive that the path lies on; 0 when it is on none
};

HostPath translatePath(std::string_view text, const PathContext& context);

}  // namespace pm::host
