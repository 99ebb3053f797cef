// The drive map: which host folder each drive letter stands for.
//
// By default only C: is mapped, to "/". More drives, or another folder for C:,
// come from the file "drives" in the configuration folder, one drive a line,
// and then from the variable PMLINUX_DRIVES, entries separated by ';', which
// win over the file. Each entry is a letter, a colon, an optional '=' or
// blanks, and an absolute host path:
//   D: /srv/data            (drives file)
//   PMLINUX_DRIVES="D:=/srv/data;E:=/mnt"
// An entry that does not have this form is skipped.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "pmdef.h"

namespace pm::host {

inline constexpr ULONG kDriveCount = 26;

// 1 for 'A' or 'a' up to 26 for 'Z' or 'z'; 0 for any other character.
ULONG driveNumberOf(char letter);

class DriveMap {
  public:
    DriveMap();  // C: -> "/"

    // The default map with the configured drives added.
    static DriveMap configured();

    void addEntries(std::string_view text, char separator);
    void map(ULONG drive, std::string_view root);

    // The host folder of a drive (1 to 26), or null when it is not mapped.
    const std::string* root(ULONG drive) const;
    // Bit 0 for A: up to bit 25 for Z:, set for each mapped drive.
    ULONG mappedMask() const;
    // The mapped drive whose folder holds hostPath, the deepest one when
    // several do; 0 when none does.
    ULONG driveContaining(std::string_view hostPath) const;

  private:
    std::array<std::string, kDriveCount> roots_;  // empty: not mapped
};

// True when path is root itself or lies below it.
bool isWithin(std::string_view path, std::string_view root);

}  // namespace pm::host
