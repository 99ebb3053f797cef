/*
 * Measures text one byte per character, resolving the font name anew in each call.
 */
#include "core/textmetrics.h"

#include <vector>

#include "core/fonts.h"
#include "graphics/font.h"

namespace pm::core {

const graphics::Font& fontOf(std::string_view fontNameSize) {
    FontNameSize asked = parseFontNameSize(fontNameSize);
    return graphics::fontFor(asked.face, asked.points);
}

TextMetrics textMetrics(std::string_view fontNameSize) {
    const graphics::Font& font = fontOf(fontNameSize);
    return TextMetrics{font.ascent(), font.descent(), font.height(), font.averageWidth(), font.maxAdvance()};
}

LONG textWidth(std::string_view fontNameSize, std::string_view text) {
    return fontOf(fontNameSize).textWidth(text);
}

std::vector<LONG> textEdges(std::string_view fontNameSize, std::string_view text) {
    const graphics::Font& font = fontOf(fontNameSize);
    std::vector<LONG> edges(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast keeps bytes above 127 from becoming negative. Advances of 5 and 7 give the
        // edges 0, 5, 12.
        edges[i + 1] = edges[i] + font.advance(static_cast<unsigned char>(text[i]));
    }
    return edges;
}

size_t boundaryNearest(std::string_view fontNameSize, std::string_view text, LONG x) {
    std::vector<LONG> edges = textEdges(fontNameSize, text);
    for (size_t i = 0; i < text.size(); ++i) {
        // The midpoint is rounded up: between edges 0 and 5 it is 3, so x = 2 yields boundary 0
        // and x = 3 goes on to the next. A negative x gives 0.
        if (x < (edges[i] + edges[i + 1] + 1) / 2) {
            return i;
        }
    }
    return text.size();
}

}  // namespace pm::core
