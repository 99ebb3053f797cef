#include "core/monitors.h"

#include <algorithm>
#include <cstdint>

#include "controls/frame.h"
#include "core/desktop.h"
#include "core/metrics.h"

namespace pm::core {

namespace {

std::int64_t overlap(const RECTL& a, const RECTL& b) {
    const std::int64_t w = std::min(a.xRight, b.xRight) - std::max(a.xLeft, b.xLeft);
    const std::int64_t h = std::min(a.yTop, b.yTop) - std::max(a.yBottom, b.yBottom);
    return w > 0 && h > 0 ? w * h : 0;
}

// One axis of a window of this length inside [start, start + room): moved
// in as far as it must, or centred when it is the longer.
LONG keepInside(LONG pos, LONG length, LONG start, LONG room) {
    if (length > room) {
        return start + (room - length) / 2;
    }
    return std::clamp(pos, start, start + room - length);
}

// One axis of a window at pos on a screen of this length, at the same place
// on a monitor: its centre at the same fraction of the way. Where the
// monitor is the screen, pos itself.
LONG sameFraction(LONG pos, LONG length, LONG screen, LONG start, LONG room) {
    if (screen <= 0) {
        return pos;
    }
    const std::int64_t twiceCentre = 2 * static_cast<std::int64_t>(pos) + length;
    const std::int64_t there = twiceCentre * room / screen;
    return static_cast<LONG>(start + (there - length) / 2);
}

}  // namespace

const presenter::Monitor& monitorOf(const RECTL& r, const std::vector<presenter::Monitor>& monitors) {
    const presenter::Monitor* best = nullptr;
    std::int64_t most = 0;
    for (const presenter::Monitor& m : monitors) {
        const std::int64_t o = overlap(r, m.area);
        if (o > most) {
            most = o;
            best = &m;
        }
    }
    if (best != nullptr) {
        return *best;
    }
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const auto& m) { return m.primary; });
    return primary != monitors.end() ? *primary : monitors.front();
}

RECTL fitRestored(LONG x, LONG y, LONG cx, LONG cy, const std::vector<presenter::Monitor>& monitors,
                  WindowSize minimum) {
    // The far edges in 64 bits, then held to what a LONG holds.
    auto edge = [](LONG pos, LONG length) {
        const std::int64_t e = static_cast<std::int64_t>(pos) + std::max<LONG>(length, 0);
        return static_cast<LONG>(std::min<std::int64_t>(e, INT32_MAX));
    };
    const RECTL stored{x, y, edge(x, cx), edge(y, cy)};
    const RECTL& work = monitorOf(stored, monitors).workArea;
    const LONG roomX = work.xRight - work.xLeft;
    const LONG roomY = work.yTop - work.yBottom;
    const LONG w = std::max(std::min(std::max<LONG>(cx, 0), roomX), minimum.cx);
    const LONG h = std::max(std::min(std::max<LONG>(cy, 0), roomY), minimum.cy);
    const LONG left = w > roomX ? work.xLeft : std::clamp(x, work.xLeft, work.xRight - w);
    // Too tall for the work area, its top (the title bar) stays in it.
    const LONG bottom = h > roomY ? work.yTop - h : std::clamp(y, work.yBottom, work.yTop - h);
    return RECTL{left, bottom, left + w, bottom + h};
}

POINTL placeOnMonitor(const RECTL& r, const presenter::Monitor& monitor,
                      const std::vector<presenter::Monitor>& monitors, presenter::ScreenSize screen) {
    const bool elsewhere = std::any_of(monitors.begin(), monitors.end(), [&](const presenter::Monitor& m) {
        return &m != &monitor && overlap(r, m.area) > 0;
    });
    if (!elsewhere) {
        return POINTL{r.xLeft, r.yBottom};
    }
    const LONG cx = r.xRight - r.xLeft;
    const LONG cy = r.yTop - r.yBottom;
    const RECTL& area = monitor.area;
    const LONG x = sameFraction(r.xLeft, cx, screen.cx, area.xLeft, area.xRight - area.xLeft);
    const LONG y = sameFraction(r.yBottom, cy, screen.cy, area.yBottom, area.yTop - area.yBottom);
    const RECTL& work = monitor.workArea;
    return POINTL{keepInside(x, cx, work.xLeft, work.xRight - work.xLeft),
                  keepInside(y, cy, work.yBottom, work.yTop - work.yBottom)};
}

WindowSize frameMinimumSize(const Window& frame) {
    const controls::FrameState* state = frame.controlAs<controls::FrameState>();
    const LONG border = controls::borderWidth(frame.style, state != nullptr ? state->createFlags : 0);
    bool titled = false;
    bool menu = false;
    for (HWND hwnd : frame.children) {
        if (const Window* c = desktop().find(hwnd)) {
            titled = titled || c->id == FID_TITLEBAR || c->id == FID_SYSMENU || c->id == FID_MINMAX;
            menu = menu || c->id == FID_MENU;
        }
    }
    // A title bar wide enough for the system menu, the two buttons and a
    // little of the title.
    const LONG cx = 2 * border + (titled ? 4 * kTitleBarHeight : 1);
    const LONG cy = 2 * border + (titled ? kTitleBarHeight : 0) + (menu ? kMenuHeight : 0);
    return WindowSize{cx, std::max<LONG>(cy, 1)};
}

std::vector<presenter::Monitor> monitors() {
    std::vector<presenter::Monitor> all = desktop().presenter().monitors();
    if (all.empty()) {
        const presenter::ScreenSize size = desktop().presenter().screenSize();
        const RECTL screen{0, 0, size.cx, size.cy};
        all.push_back(presenter::Monitor{screen, screen, true});
    }
    return all;
}

}  // namespace pm::core
