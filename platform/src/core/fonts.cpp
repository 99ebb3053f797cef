/*
 * Splits a size and face string at its first dot, keeping the default for a part that is missing
 * or does not parse.
 */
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
    // Digits must reach the dot: "10x.Helv" keeps 8 points.
    if (ec == std::errc() && end == nameSize.data() + dot && points > 0 && points < 200) {
        font.points = points;
    }
    if (dot + 1 < nameSize.size()) {
        font.face = std::string(nameSize.substr(dot + 1));
    }
    return font;
}

}  // namespace pm::core
