#include "presenter/x11/charset.h"

namespace pm::presenter::x11 {

std::string toDesktopText(std::string_view utf8) {
    std::string out;
    for (unsigned char c : utf8) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c & 0xC0) != 0x80) {
            out.push_back('?');
        }
    }
    return out;
}

std::string fromDesktopText(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

char toDesktopChar(char32_t ch) {
    return ch < 0x80 ? static_cast<char>(ch) : '?';
}

}  // namespace pm::presenter::x11
