// Drawing into a framebuffer through a clip region. Coordinates here are the
// framebuffer's: x to the right, y down from the top row; rectangles are
// half-open. Whatever falls outside the clip region is left alone.
#pragma once

#include <string_view>

#include "graphics/bmp.h"
#include "graphics/font.h"
#include "graphics/framebuffer.h"
#include "graphics/region.h"

namespace pm::graphics {

class Raster {
  public:
    Raster(Framebuffer& fb, const Region& clip);

    void fill(const Rect& r, Pixel colour);
    void pixel(LONG x, LONG y, Pixel colour);
    // Both end points are drawn. Dotted draws every other pixel, counted
    // from the start point.
    void line(LONG x0, LONG y0, LONG x1, LONG y1, Pixel colour, bool dotted = false);
    // Draws text with its baseline at y, starting at x; answers the x after it.
    LONG text(const Font& font, LONG x, LONG baseline, std::string_view text, Pixel colour);
    // The picture scaled to dst (nearest pixel).
    void image(const Bitmap& picture, const Rect& dst);

  private:
    Framebuffer& fb_;
    Region clip_;
};

Pixel toPixel(const Rgba& rgba);

}  // namespace pm::graphics
