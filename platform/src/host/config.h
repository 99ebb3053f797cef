// The platform's configuration: environment variables that share the prefix
// PMLINUX_, and files in one configuration folder:
//   $PMLINUX_CONFIG_HOME, else $XDG_CONFIG_HOME/pmlinux, else ~/.config/pmlinux.
// Everything is read when asked for, never cached, so that a setting changed
// while the program runs takes effect at the next call.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::host {

inline constexpr std::string_view kConfigPrefix = "PMLINUX_";

// The value of PMLINUX_<name>; none when it is unset or empty.
std::optional<std::string> configVariable(std::string_view name);

// The configuration folder (it need not exist).
std::string configFolder();
// The path of a file in the configuration folder.
std::string configFilePath(std::string_view fileName);
// Settings files are a few lines; more than this is not read.
inline constexpr size_t kConfigFileLimit = 64 * 1024;

// The content of a file in the configuration folder, at most limit bytes of
// it, cut at a line end (readTextFile); none when it is missing or is no
// regular file. With cut, *cut tells whether the file was longer.
std::optional<std::string> readConfigFile(std::string_view fileName, size_t limit = kConfigFileLimit,
                                          bool* cut = nullptr);

// Replaces a file in the configuration folder with contents in one step
// (PmOpenReplacement), making the folder first when it is missing. False when
// it cannot be written; the former file is then as it was.
bool writeConfigFile(std::string_view fileName, std::string_view contents);

// The lines of a configuration file that carry settings: each trimmed of
// blanks, without empty lines and without comment lines (first non-blank '#').
std::vector<std::string> settingLines(std::string_view text);

}  // namespace pm::host
