/*
 * Draws rectangles, lines, text and pictures into a framebuffer, limited to a clip region. The
 * constructor cuts that region to the framebuffer's bounds, and the drawing methods rely on this
 * when they write to rows without further bounds checks. The framebuffer is held by reference: it
 * must outlive the Raster and not shrink meanwhile.
 */
#include "graphics/raster.h"

#include <algorithm>
#include <cstdlib>

namespace pm::graphics {

// Drops the alpha; image() tests it beforehand.
Pixel toPixel(const Rgba& rgba) {
    return (Pixel{rgba.r} << 16) | (Pixel{rgba.g} << 8) | Pixel{rgba.b};
}

Raster::Raster(Framebuffer& fb, const Region& clip) : fb_(fb), clip_(clip) {
    clip_.intersect(Rect{0, 0, fb.width(), fb.height()});
}

void Raster::fill(const Rect& r, Pixel colour) {
    for (const Rect& c : clip_.rects()) {
        Rect i = intersect(r, c);
        for (LONG y = i.y0; y < i.y1; ++y) {
            std::fill_n(fb_.row(y) + i.x0, i.width(), colour);
        }
    }
}

void Raster::pixel(LONG x, LONG y, Pixel colour) {
    if (clip_.contains(x, y)) {
        fb_.at(x, y) = colour;
    }
}

void Raster::line(LONG x0, LONG y0, LONG x1, LONG y1, Pixel colour, bool dotted) {
    if (!dotted && (x0 == x1 || y0 == y1)) {
        // The end points are inclusive and rectangles half-open, hence the + 1. Dotted lines take
        // the loop below, which counts the pixels.
        fill(Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1}, colour);
        return;
    }
    LONG dx = std::abs(x1 - x0);
    LONG dy = -std::abs(y1 - y0);
    LONG sx = x0 < x1 ? 1 : -1;
    LONG sy = y0 < y1 ? 1 : -1;
    // Bresenham's method: err decides after each pixel whether to step in x, y or both. From 0,0
    // to 4,2 it visits 0,0 then 1,1 then 2,1 then 3,2 then 4,2.
    LONG err = dx + dy;
    for (LONG n = 0;; ++n) {
        if (!dotted || n % 2 == 0) {
            pixel(x0, y0, colour);
        }
        if (x0 == x1 && y0 == y1) {
            break;
        }
        LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

LONG Raster::text(const Font& font, LONG x, LONG baseline, std::string_view text, Pixel colour) {
    for (char c : text) {
        const Glyph& g = font.glyph(static_cast<unsigned char>(c));
        // top counts upwards from the baseline while y grows downwards, so it is subtracted.
        Rect box{x + g.left, baseline - g.top, x + g.left + g.width, baseline - g.top + g.height};
        for (const Rect& clip : clip_.rects()) {
            Rect i = intersect(box, clip);
            for (LONG y = i.y0; y < i.y1; ++y) {
                // Offsets are taken from the unclipped box, so a partly clipped glyph keeps its
                // shape.
                const std::uint8_t* ink = g.ink.data() + (y - box.y0) * g.width;
                Pixel* row = fb_.row(y);
                for (LONG px = i.x0; px < i.x1; ++px) {
                    if (ink[px - box.x0]) {
                        row[px] = colour;
                    }
                }
            }
        }
        x += g.advance;
    }
    return x;
}

void Raster::image(const Bitmap& picture, const Rect& dst) {
    if (dst.empty() || picture.width <= 0 || picture.height <= 0) {
        return;
    }
    for (const Rect& clip : clip_.rects()) {
        Rect i = intersect(dst, clip);
        for (LONG y = i.y0; y < i.y1; ++y) {
            // Scales by integer division: 16 picture rows drawn 32 high map offset 31 to 31 * 16 /
            // 32 = 15, the last row.
            int sy = static_cast<int>((y - dst.y0) * picture.height / dst.height());
            Pixel* row = fb_.row(y);
            for (LONG px = i.x0; px < i.x1; ++px) {
                int sx = static_cast<int>((px - dst.x0) * picture.width / dst.width());
                const Rgba& p = picture.at(sx, sy);
                // No blending: a pixel is either copied whole or left out.
                if (p.a >= 128) {
                    row[px] = toPixel(p);
                }
            }
        }
    }
}

}  // namespace pm::graphics
