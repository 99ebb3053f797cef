// The store of window positions behind WinStoreWindowPos and
// WinRestoreWindowPos: one record per application and key, in the file
// "windowpos" of the platform's configuration folder.
//
// Each record is one line:  <application> TAB <key> TAB x y cx cy state
// where state is "normal", "minimized" or "maximized" and x, y, cx, cy are
// the window's normal placement. The file is replaced whole (new file,
// sync, rename), so a crash at any moment leaves either the old or the new
// records. A record that is cut short or does not read as one is not there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pmdef.h"

namespace pm::host {

enum class WindowState { Normal, Minimized, Maximized };

struct StoredPlacement {
    LONG x = 0;
    LONG y = 0;
    LONG cx = 0;
    LONG cy = 0;
    WindowState state = WindowState::Normal;
};

inline constexpr std::string_view kWindowStoreFile = "windowpos";
// A record takes some 40 bytes besides its names: room for about a hundred.
// A longer file is read this far, and a store keeps only what was read.
inline constexpr size_t kWindowStoreLimit = 4096;

// False when the names cannot be stored (empty, or holding a tab or a line
// end) or the file cannot be written; the former records are then kept.
bool storePlacement(std::string_view application, std::string_view key, const StoredPlacement& placement);
std::optional<StoredPlacement> loadPlacement(std::string_view application, std::string_view key);

// The record parser and writer, for tests.
std::optional<StoredPlacement> parsePlacement(std::string_view fields);
std::string formatPlacement(const StoredPlacement& placement);

}  // namespace pm::host
