// Reading window properties: one request each, and nothing left to free.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace pm::presenter::x11 {

// A 32-bit-format property (windows, atoms, cardinals) as longs, as Xlib
// hands them out; empty when it is missing or of another type.
std::vector<unsigned long> readLongs(::Display* display, ::Window window, Atom property, Atom type,
                                     long maxItems = 1 << 16);
std::optional<unsigned long> readLong(::Display* display, ::Window window, Atom property, Atom type);

// The window's title in UTF-8: _NET_WM_NAME, or WM_NAME in whatever
// encoding it was set (many programs set only that one, in Latin-1).
std::optional<std::string> readTitle(::Display* display, ::Window window, Atom netWmName, Atom utf8String);

}  // namespace pm::presenter::x11
