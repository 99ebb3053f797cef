/*
 * Changes a framebuffer's size by building a filled buffer and copying the overlapping top-left
 * part into it.
 */
#include "graphics/framebuffer.h"

#include <algorithm>

namespace pm::graphics {

void Framebuffer::resize(LONG cx, LONG cy, Pixel fill) {
    cx = std::max<LONG>(cx, 0);
    cy = std::max<LONG>(cy, 0);
    if (cx == cx_ && cy == cy_) {
        return;
    }
    std::vector<Pixel> next(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), fill);
    LONG keepX = std::min(cx, cx_);
    LONG keepY = std::min(cy, cy_);
    // Copied row by row because the row length changes; row() still uses the old width, so cx_ is
    // updated afterwards.
    for (LONG y = 0; y < keepY; ++y) {
        std::copy_n(row(y), keepX, next.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cx));
    }
    pixels_ = std::move(next);
    cx_ = cx;
    cy_ = cy;
}

}  // namespace pm::graphics
