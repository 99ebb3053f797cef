// Text between the host (UTF-8, Unicode key symbols) and the desktop (its
// single-byte code page).
#pragma once

#include <string>
#include <string_view>

namespace pm::presenter::x11 {

std::string toDesktopText(std::string_view utf8);
std::string fromDesktopText(std::string_view text);
// One character; '?' when the code page has none for it.
char toDesktopChar(char32_t ch);

}  // namespace pm::presenter::x11
