// A region: a set of pixels kept as disjoint rectangles. Invalid areas and
// clipping are regions; the rectangles are half-open ([x0, x1) x [y0, y1)),
// in whatever coordinates their owner uses (window coordinates upwards from
// the lower left, framebuffer rows downwards from the top).
#pragma once

#include <vector>

#include "pmdef.h"

namespace pm::graphics {

struct Rect {
    LONG x0 = 0;
    LONG y0 = 0;
    LONG x1 = 0;
    LONG y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    LONG width() const { return x1 - x0; }
    LONG height() const { return y1 - y0; }
    Rect offset(LONG dx, LONG dy) const { return Rect{x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

Rect intersect(const Rect& a, const Rect& b);
Rect bounds(const Rect& a, const Rect& b);  // the smallest rectangle holding both

class Region {
  public:
    Region() = default;
    explicit Region(const Rect& r) { add(r); }

    bool empty() const { return rects_.empty(); }
    const std::vector<Rect>& rects() const { return rects_; }
    Rect bounds() const;
    bool contains(LONG x, LONG y) const;

    void clear() { rects_.clear(); }
    // Adds the pixels of r that are not in the region yet.
    void add(const Rect& r);
    void add(const Region& other);
    void subtract(const Rect& r);
    void intersect(const Rect& r);
    void intersect(const Region& other);
    void offset(LONG dx, LONG dy);

  private:
    // Past this many pieces a region keeps its bounding rectangle instead:
    // painting a little more is cheaper than tracking many slivers.
    static constexpr size_t kMaxPieces = 64;

    std::vector<Rect> rects_;
};

}  // namespace pm::graphics
