// Desktop applications by their freedesktop id: "org.example.App" is the file
// org.example.App.desktop in the applications folder of $XDG_DATA_HOME, then
// of each folder of $XDG_DATA_DIRS, the first found. The folders are looked
// up on every call, so an entry installed while the program runs is found.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::host {

struct DesktopEntry {
    std::string file;
    std::string name;               // Name, in the user's language where given
    std::vector<std::string> argv;  // Exec without field codes, program first
    std::string workingDirectory;   // Path; empty when not given
    bool terminal = false;          // Terminal=true: runs in a terminal emulator
};

// The file of an id (with or without ".desktop"); none for an id that holds a
// slash or is not installed.
std::optional<std::string> findDesktopFile(std::string_view id);

// None unless the file is an application that can be started: Type is
// Application, it is not Hidden, its TryExec program exists and its Exec
// line parses.
std::optional<DesktopEntry> loadDesktopEntry(const std::string& file);

// The entry of the first file found for the id. A hidden or broken one hides
// those of later folders, as the freedesktop rules ask.
std::optional<DesktopEntry> desktopEntryForId(std::string_view id);

}  // namespace pm::host
