#include "core/fonts.h"

#include <charconv>

namespace pm::core {

FontNameSize parseFontNameSize(std::string_view nameSize) {
    FontNameSize font;
    auto dot = nameSize.find('.');
    if (dot == std::string_view::npos) {
        return font;
    }
    int points = 0;
    auto [end, ec] = std::from_chars(nameSize.data(), nameSize.data() + dot, points);
    if (ec == std::errc() && end == nameSize.data() + dot && points > 0 && points < 200) {
        font.points = points;
    }
    if (dot + 1 < nameSize.size()) {
        font.face = std::string(nameSize.substr(dot + 1));
    }
    return font;
}

LONG fontPixelHeight(const FontNameSize& font) {
    // The fixed face comes in one size only; Helv's 8 and 10 point bitmaps
    // are 11 and 14 pixels high, and other sizes scale alike.
    if (font.face == "System VIO") {
        return 13;
    }
    return (font.points * 14 + 5) / 10;
}

LONG fontAverageWidth(const FontNameSize& font) {
    if (font.face == "System VIO") {
        return 6;
    }
    return (fontPixelHeight(font) + 1) / 2;
}

}  // namespace pm::core
