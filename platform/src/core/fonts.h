// The face and point size that a presentation parameter such as "10.Helv"
// names; the renderer finds the font for them.
#pragma once

#include <string>
#include <string_view>

namespace pm::core {

struct FontNameSize {
    int points = 8;
    std::string face = "Helv";
};

FontNameSize parseFontNameSize(std::string_view nameSize);

}  // namespace pm::core
