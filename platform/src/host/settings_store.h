// The store of a user's settings behind PrfQueryProfileString and
// PrfWriteProfileString: one text per application and key, in the file
// "settings" of the platform's configuration folder, beside "windowpos".
//
// Each record is one line:  <application> TAB <key> TAB <text>
// The file is replaced whole (new file, sync, rename), so a crash at any
// moment leaves either the old or the new records; a line cut short by a
// write that never finished is not a record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pm::host {

inline constexpr std::string_view kSettingsFile = "settings";

// The text stored under the names; none when there is none.
std::optional<std::string> loadSetting(std::string_view application, std::string_view key);
// Stores text under the names, or (none) removes the record. False when a
// name is empty or holds a tab or a line end, the text holds a line end, the
// file is or would grow longer than a reading takes (kConfigFileLimit), or it
// cannot be written; the former records are then kept.
bool storeSetting(std::string_view application, std::string_view key, std::optional<std::string_view> text);

}  // namespace pm::host
