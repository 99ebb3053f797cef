// Font sizes as the platform lays text out: the pixel height of a font named
// by a presentation parameter such as "10.Helv". The renderer draws with the
// same sizes.
#pragma once

#include <string>
#include <string_view>

#include "pmdef.h"

namespace pm::core {

struct FontNameSize {
    int points = 8;
    std::string face = "Helv";
};

FontNameSize parseFontNameSize(std::string_view nameSize);
LONG fontPixelHeight(const FontNameSize& font);
// The width of an average character, for layouts that need one before the
// renderer has measured the text.
LONG fontAverageWidth(const FontNameSize& font);

}  // namespace pm::core
