/*
 * Draws for a window into its top-level window's framebuffer and keeps the table that maps handles
 * to the drawing objects. The constructor fixes the origin, the framebuffer and the clip region;
 * each drawing call then converts window coordinates, which run upwards, to rows that run
 * downwards, lets a Raster draw inside the clip, and widens the touched rectangle. Releasing the
 * handle reports that rectangle to the presenter, so drawing is announced once, at the end.
 */
#include "paint/ps.h"

#include <algorithm>
#include <mutex>

#include "core/desktop.h"
#include "core/paint.h"
#include "core/presparams.h"
#include "core/textmetrics.h"
#include "paint/colors.h"

namespace pm::paint {

using graphics::Rect;
using graphics::Region;

// Each early return leaves fb_ null and the clip empty, so canDraw() is false and drawing does
// nothing, yet the caller still gets a usable handle. The font is set first because text()
// measures with it even then.
PresentationSpace::PresentationSpace(HWND hwnd, const Region* update) {
    auto& d = core::desktop();
    font_ = core::fontNameSize(hwnd);
    core::Window* w = d.find(hwnd);
    if (w == nullptr) {
        return;
    }
    top_ = d.topLevelOf(hwnd);
    core::Window* top = d.find(top_);
    if (top == nullptr || !core::isShowing(*w)) {
        return;
    }
    origin_ = core::originInTopLevel(*w);
    Region visible = core::visibleRegion(*w);  // top-level coordinates, upwards
    if (update != nullptr) {
        // The update region arrives in window coordinates and must be shifted by the origin before
        // it can be cut with the visible region.
        Region inTop = *update;
        inTop.offset(origin_.x, origin_.y);
        visible.intersect(inTop);
    }
    Rect b = visible.bounds().offset(-origin_.x, -origin_.y);
    updateBounds_ = RECTL{b.x0, b.y0, b.x1, b.y1};
    fb_ = d.presenter().framebuffer(top_);
    if (fb_ == nullptr) {
        return;
    }
    fbHeight_ = fb_->height();
    // Flip into framebuffer rows.
    for (const Rect& r : visible.rects()) {
        // The flip swaps the edges: with a height of 100, y from 10 to 30 becomes rows 70 to 90,
        // still half-open.
        clip_.add(Rect{r.x0, fbHeight_ - r.y1, r.x1, fbHeight_ - r.y0});
    }
}

// The order matters. System colours and CLR_DEFAULT are settled before RGB mode, so they keep
// their meaning in it. Negative numbers such as CLR_WHITE fall through RGB mode to the custom
// entries and then to the default table.
graphics::Pixel PresentationSpace::resolve(LONG clr, bool background) const {
    if (isSystemColor(clr)) {
        return systemColor(clr);
    }
    if (clr == CLR_DEFAULT) {
        return background ? indexColor(CLR_BACKGROUND) : indexColor(CLR_BLACK);
    }
    if (rgb_ && clr >= 0) {
        return static_cast<graphics::Pixel>(clr) & 0x00FFFFFF;
    }
    if (auto it = custom_.find(clr); it != custom_.end()) {
        return it->second;
    }
    return indexColor(clr);
}

const graphics::Font& PresentationSpace::font() const {
    return core::fontOf(font_);
}

Rect PresentationSpace::toDevice(const RECTL& r) const {
    // yTop is exclusive, so the first device row is that of yTop - 1, and the 1 added below makes
    // the end exclusive again.
    return Rect{origin_.x + r.xLeft, deviceRow(r.yTop - 1), origin_.x + r.xRight, deviceRow(r.yBottom) + 1};
}

void PresentationSpace::touch(const Rect& device) {
    // One rectangle gathers all drawing, so two distant marks also cover the space between them.
    touched_ = graphics::bounds(touched_, graphics::intersect(device, clip().bounds()));
}

void PresentationSpace::limitTo(const RECTL* r) {
    hasLimit_ = r != nullptr;
    if (r != nullptr) {
        // Each limit starts afresh from clip_, so a new one replaces the last instead of narrowing
        // it further.
        limited_ = clip_;
        limited_.intersect(toDevice(*r));
    }
}

void PresentationSpace::fill(const RECTL& r, graphics::Pixel colour) {
    if (!canDraw() || r.xRight <= r.xLeft || r.yTop <= r.yBottom) {
        return;
    }
    Rect d = toDevice(r);
    graphics::Raster(*fb_, clip()).fill(d, colour);
    touch(d);
}

void PresentationSpace::line(POINTL from, POINTL to, graphics::Pixel colour, bool dotted) {
    if (!canDraw()) {
        return;
    }
    LONG x0 = origin_.x + from.x;
    LONG y0 = deviceRow(from.y);
    LONG x1 = origin_.x + to.x;
    LONG y1 = deviceRow(to.y);
    graphics::Raster(*fb_, clip()).line(x0, y0, x1, y1, colour, dotted);
    // Both end points count as drawn, and the touched rectangle is half-open, hence the 1 added on
    // each axis.
    touch(Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1});
}

void PresentationSpace::pixel(POINTL at, graphics::Pixel colour) {
    if (!canDraw()) {
        return;
    }
    LONG x = origin_.x + at.x;
    LONG y = deviceRow(at.y);
    graphics::Raster(*fb_, clip()).pixel(x, y, colour);
    touch(Rect{x, y, x + 1, y + 1});
}

// Returns the x position after the text, in window coordinates. It does so even when nothing can
// be drawn, so callers that chain pieces of text advance either way.
LONG PresentationSpace::text(LONG x, LONG y, std::string_view s, graphics::Pixel colour) {
    const graphics::Font& f = font();
    if (!canDraw()) {
        return x + f.textWidth(s);
    }
    LONG dx = origin_.x + x;
    // The raster's baseline is the edge below the ink: with a height of 100 and the origin at 0, y
    // = 10 is row 89 and the baseline is 90.
    LONG baseline = deviceRow(y) + 1;
    LONG end = graphics::Raster(*fb_, clip()).text(f, dx, baseline, s, colour);
    touch(Rect{dx, baseline - f.ascent(), end, baseline + f.descent()});
    return x + (end - dx);
}

void PresentationSpace::image(const graphics::Bitmap& picture, const RECTL& dst) {
    if (!canDraw() || dst.xRight <= dst.xLeft || dst.yTop <= dst.yBottom) {
        return;
    }
    Rect d = toDevice(dst);
    graphics::Raster(*fb_, clip()).image(picture, d);
    touch(d);
}

RECTL PresentationSpace::touchedInTopLevel() const {
    return RECTL{touched_.x0, fbHeight_ - touched_.y1, touched_.x1, fbHeight_ - touched_.y0};
}

// --- the table ------------------------------------------------------------------------

namespace {

// forPainting records which call created the space, so that only its counterpart can end it.
struct Entry {
    std::unique_ptr<PresentationSpace> ps;
    bool forPainting = false;
};

struct Table {
    std::mutex mutex;
    std::map<HPS, Entry> spaces;
    HPS next = 0x00050001;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

HPS createPresentationSpace(HWND hwnd, const Region* update, bool forPainting) {
    auto ps = std::make_unique<PresentationSpace>(hwnd, update);
    Table& t = table();
    std::lock_guard lock(t.mutex);
    HPS hps = t.next++;
    t.spaces.emplace(hps, Entry{std::move(ps), forPainting});
    return hps;
}

// The table keeps ownership, and the lock covers only the lookup: the pointer is good until the
// handle is released.
PresentationSpace* presentationSpace(HPS hps) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.spaces.find(hps);
    return it == t.spaces.end() ? nullptr : it->second.ps.get();
}

bool releasePresentationSpace(HPS hps, bool fromPainting) {
    std::unique_ptr<PresentationSpace> ps;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.spaces.find(hps);
        // A mismatch leaves the entry in place, so the right call can still end it.
        if (it == t.spaces.end() || it->second.forPainting != fromPainting) {
            return false;
        }
        ps = std::move(it->second.ps);
        t.spaces.erase(it);
    }
    // By now the table's lock is dropped, so the presenter is not called with it held. The
    // top-level window may have been destroyed since the space was created, so it is looked up
    // again.
    if (ps->touched() && core::desktop().find(ps->topLevel()) != nullptr) {
        core::desktop().presenter().framebufferUpdated(ps->topLevel(), ps->touchedInTopLevel());
    }
    return true;
}

}  // namespace pm::paint
