/*
 * Set arithmetic on rectangles, built around cut(), which splits what is left of one rectangle
 * after another is taken out. Adding and subtracting pass pieces through cut(), while intersecting
 * clips them pair by pair. The code relies on the rectangles in rects_ being non-empty and free of
 * overlaps, so an add stores just the parts of the new rectangle that are not covered yet.
 */
#include "graphics/region.h"

#include <algorithm>

namespace pm::graphics {

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // Without an overlap the corners come out crossed; the zero rectangle gives callers a single
    // form of empty.
    return r.empty() ? Rect{} : r;
}

Rect bounds(const Rect& a, const Rect& b) {
    // An empty rectangle must not count: a default one at 0,0 would stretch the result to the
    // origin, and Region::bounds() starts from exactly that.
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    return Rect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

namespace {

// The parts of a that lie outside b: up to four rectangles.
void cut(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    Rect i = intersect(a, b);
    if (i.empty()) {
        out.push_back(a);
        return;
    }
    // The first two strips take the full width of a, the side pieces just the height of i, so the
    // results never overlap. Cutting 3,4,6,8 out of 0,0,10,10 gives 0,0,10,4 and 0,8,10,10, then
    // 0,4,3,8 and 6,4,10,8.
    if (a.y0 < i.y0) {
        out.push_back(Rect{a.x0, a.y0, a.x1, i.y0});
    }
    if (i.y1 < a.y1) {
        out.push_back(Rect{a.x0, i.y1, a.x1, a.y1});
    }
    if (a.x0 < i.x0) {
        out.push_back(Rect{a.x0, i.y0, i.x0, i.y1});
    }
    if (i.x1 < a.x1) {
        out.push_back(Rect{i.x1, i.y0, a.x1, i.y1});
    }
}

}  // namespace

Rect Region::bounds() const {
    Rect b;
    for (const Rect& r : rects_) {
        b = graphics::bounds(b, r);
    }
    return b;
}

bool Region::contains(LONG x, LONG y) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const Rect& r) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; });
}

void Region::add(const Rect& r) {
    if (r.empty()) {
        return;
    }
    // What is still uncovered of r; each stored rectangle cuts it down further, and nothing left
    // means r was covered already.
    std::vector<Rect> pieces{r};
    for (const Rect& have : rects_) {
        std::vector<Rect> next;
        for (const Rect& p : pieces) {
            cut(p, have, next);
        }
        pieces = std::move(next);
        if (pieces.empty()) {
            return;
        }
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    if (rects_.size() > kMaxPieces) {
        // The bounding rectangle may hold pixels that were never added, so contains() can then
        // answer true for them.
        Rect all = bounds();
        rects_.assign(1, all);
    }
}

void Region::add(const Region& other) {
    for (const Rect& r : other.rects_) {
        add(r);
    }
}

void Region::subtract(const Rect& r) {
    if (r.empty() || rects_.empty()) {
        return;
    }
    std::vector<Rect> next;
    // Cutting a hole into one rectangle leaves four, a net gain of three.
    next.reserve(rects_.size() + 3);
    for (const Rect& have : rects_) {
        cut(have, r, next);
    }
    rects_ = std::move(next);
}

void Region::intersect(const Rect& r) {
    std::vector<Rect> next;
    for (const Rect& have : rects_) {
        Rect i = graphics::intersect(have, r);
        if (!i.empty()) {
            next.push_back(i);
        }
    }
    rects_ = std::move(next);
}

void Region::intersect(const Region& other) {
    // Neither region overlaps itself, so the pairwise intersections cannot overlap and need no
    // cut().
    std::vector<Rect> next;
    for (const Rect& a : rects_) {
        for (const Rect& b : other.rects_) {
            Rect i = graphics::intersect(a, b);
            if (!i.empty()) {
                next.push_back(i);
            }
        }
    }
    rects_ = std::move(next);
}

void Region::offset(LONG dx, LONG dy) {
    for (Rect& r : rects_) {
        r = r.offset(dx, dy);
    }
}

}  // namespace pm::graphics
