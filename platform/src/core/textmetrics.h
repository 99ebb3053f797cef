// Text metrics: how wide a text is and how tall a line is in the font that a
// presentation parameter names ("8.Helv", "10.Helv", "5.System VIO"). The
// painter draws with the same fonts, so layout and hit-testing that measure
// through here agree with what is drawn. Texts are code page 850 bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pmdef.h"

namespace pm::graphics {
class Font;
}

namespace pm::core {

struct TextMetrics {
    LONG ascent = 0;        // above the baseline
    LONG descent = 0;       // below the baseline
    LONG lineHeight = 0;    // ascent + descent: one line of text
    LONG averageWidth = 0;  // of a lower-case letter
    LONG maxAdvance = 0;    // the widest character
};

TextMetrics textMetrics(std::string_view fontNameSize);
LONG textWidth(std::string_view fontNameSize, std::string_view text);
// The pen positions of a text: edges[i] is where character i starts, and
// edges[text.size()] where the text ends.
std::vector<LONG> textEdges(std::string_view fontNameSize, std::string_view text);
// The index of the character boundary nearest to x (from the text's start):
// where a click at x puts a text cursor.
size_t boundaryNearest(std::string_view fontNameSize, std::string_view text, LONG x);

// The font behind a presentation parameter, for the painter.
const graphics::Font& fontOf(std::string_view fontNameSize);

}  // namespace pm::core
