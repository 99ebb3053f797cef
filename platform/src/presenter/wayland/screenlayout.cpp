/*
 * Turns output rectangles into platform monitors in two passes: the first finds the bounds of all
 * sized outputs, the second measures each output from those bounds and flips y. The primary is
 * settled last, so that exactly one monitor carries the mark.
 */
#include "presenter/wayland/screenlayout.h"

#include <algorithm>
#include <climits>

namespace pm::presenter::wayland {

ScreenLayout layoutScreen(const std::vector<OutputRect>& outputs, ScreenSize fallback) {
    std::vector<OutputRect> sized;
    std::copy_if(outputs.begin(), outputs.end(), std::back_inserter(sized),
                 [](const OutputRect& o) { return o.width > 0 && o.height > 0; });
    ScreenLayout out;
    if (sized.empty()) {
        out.screen = fallback;
        const RECTL all{0, 0, fallback.cx, fallback.cy};
        out.monitors.push_back(Monitor{all, all, true});
        return out;
    }
    // In 64 bits: a compositor may place an output anywhere.
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    for (const OutputRect& o : sized) {
        left = std::min<long long>(left, o.x);
        top = std::min<long long>(top, o.y);
        right = std::max<long long>(right, static_cast<long long>(o.x) + o.width);
        bottom = std::max<long long>(bottom, static_cast<long long>(o.y) + o.height);
    }
    // Sums and differences are taken in 64 bits and only the result is clamped, so outputs far
    // apart give a capped coordinate instead of an overflow.
    auto held = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    out.screen = ScreenSize{held(right - left), held(bottom - top)};
    for (const OutputRect& o : sized) {
        // With outputs of 1920x1080 at 0,0 and 1280x1024 at 1920,0 the bottom is 1080, so the
        // second becomes {1920, 56, 3200, 1080}: its lower edge lies 56 above the screen's.
        const RECTL area{held(o.x - left), held(bottom - (static_cast<long long>(o.y) + o.height)),
                         held(static_cast<long long>(o.x) + o.width - left), held(bottom - o.y)};
        // Wayland tells a client nothing of panels: all of an output is for windows.
        out.monitors.push_back(Monitor{area, area, o.x == 0 && o.y == 0});
    }
    auto primary =
        std::find_if(out.monitors.begin(), out.monitors.end(), [](const Monitor& m) { return m.primary; });
    if (primary == out.monitors.end()) {
        out.monitors.front().primary = true;
    } else {
        // Only one: two outputs mirrored at the origin share the place.
        for (auto it = std::next(primary); it != out.monitors.end(); ++it) {
            it->primary = false;
        }
    }
    return out;
}

}  // namespace pm::presenter::wayland
