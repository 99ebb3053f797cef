/*
 * Converts text through the core's code page 850 tables, whole strings directly and single
 * characters by way of a short UTF-8 string.
 */
#include "presenter/x11/charset.h"

#include "core/codepage.h"

namespace pm::presenter::x11 {

std::string toDesktopText(std::string_view utf8) {
    return core::utf8ToCp850(utf8);
}

std::string fromDesktopText(std::string_view text) {
    return core::cp850ToUtf8(text);
}

char toDesktopChar(char32_t ch) {
    // Encode the one character and let the table decide.
    char utf8[4];
    size_t n = 0;
    // ASCII has the same values in both sets and skips the table.
    if (ch < 0x80) {
        return static_cast<char>(ch);
    }
    if (ch < 0x800) {
        // Two bytes hold 11 bits: U+00E9 becomes 0xC3 here and 0xA9 from the shared last step.
        utf8[n++] = static_cast<char>(0xC0 | (ch >> 6));
    } else if (ch < 0x10000) {
        utf8[n++] = static_cast<char>(0xE0 | (ch >> 12));
        utf8[n++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    } else {
        utf8[n++] = static_cast<char>(0xF0 | (ch >> 18));
        utf8[n++] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        utf8[n++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    }
    utf8[n++] = static_cast<char>(0x80 | (ch & 0x3F));
    std::string out = core::utf8ToCp850(std::string_view(utf8, n));
    // Anything but exactly one byte back cannot be returned as a char.
    return out.size() == 1 ? out.front() : '?';
}

}  // namespace pm::presenter::x11
