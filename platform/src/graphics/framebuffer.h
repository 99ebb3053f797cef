// A framebuffer: the pixels of one top-level window, as its presenter keeps
// them. Rows run from the top of the window down, as X11 images and PNG files
// store them; the window manager's coordinates run upwards from the lower
// left, so whoever draws converts with yFromTop().
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pmdef.h"

namespace pm::graphics {

// 0x00RRGGBB.
using Pixel = std::uint32_t;

class Framebuffer {
  public:
    Framebuffer() = default;
    Framebuffer(LONG cx, LONG cy, Pixel fill = 0) { resize(cx, cy, fill); }

    LONG width() const { return cx_; }
    LONG height() const { return cy_; }

    // Keeps the pixels that still fit, top-left aligned; new ones get fill.
    void resize(LONG cx, LONG cy, Pixel fill = 0);

    bool contains(LONG x, LONG yFromTop) const {
        return x >= 0 && yFromTop >= 0 && x < cx_ && yFromTop < cy_;
    }
    Pixel& at(LONG x, LONG yFromTop) { return pixels_[index(x, yFromTop)]; }
    Pixel at(LONG x, LONG yFromTop) const { return pixels_[index(x, yFromTop)]; }
    // The row that a y of the window manager's coordinates (upwards from the
    // bottom) falls on.
    LONG yFromTop(LONG yFromBottom) const { return cy_ - 1 - yFromBottom; }

    Pixel* row(LONG yFromTop) { return pixels_.data() + index(0, yFromTop); }
    const Pixel* row(LONG yFromTop) const { return pixels_.data() + index(0, yFromTop); }
    const std::vector<Pixel>& pixels() const { return pixels_; }

  private:
    std::size_t index(LONG x, LONG yFromTop) const {
        return static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(cx_) +
               static_cast<std::size_t>(x);
    }

    LONG cx_ = 0;
    LONG cy_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace pm::graphics
