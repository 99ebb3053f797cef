/*
 * Turns the X screen's layout into the platform's monitor list. The constructor settles once
 * whether RandR can list monitors and interns the work area atom. Each query then asks the server
 * afresh, gathers rectangles in X coordinates and hands them to toMonitors, which clips the work
 * area, scales and flips. When RandR yields no usable monitor the whole screen stands in, so a
 * query's list is never empty.
 */
#include "presenter/x11/monitors.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <optional>

#include "presenter/x11/connection.h"
#include "presenter/x11/properties.h"

namespace pm::presenter::x11 {

namespace {

// X's rectangle, in the platform's coordinates.
RECTL toRect(const XRect& r, Scale scale, LONG screenHeight) {
    // The platform's y grows upward, so X's lower edge becomes the bottom, measured from the
    // screen's height. Left and top edges round down and right and bottom edges up in X terms: at
    // factor 2, x 3 and width 4 give 1 to 4.
    return RECTL{scale.fromX(r.x), screenHeight - scale.fromXUp(r.y + r.height), scale.fromXUp(r.x + r.width),
                 screenHeight - scale.fromX(r.y)};
}

bool intersect(const XRect& a, const XRect& b, XRect& out) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that merely touch do not overlap. On false, out is left as it was, which
    // toMonitors relies on to keep the whole monitor as its work area.
    if (right <= left || bottom <= top) {
        return false;
    }
    out = XRect{left, top, right - left, bottom - top};
    return true;
}

}  // namespace

std::vector<Monitor> toMonitors(const std::vector<XRect>& monitors, int primary, const XRect* workArea,
                                Scale scale, LONG screenHeight) {
    std::vector<Monitor> out;
    for (size_t i = 0; i < monitors.size(); ++i) {
        XRect work = monitors[i];
        if (workArea != nullptr) {
            intersect(monitors[i], *workArea, work);
        }
        out.push_back(Monitor{toRect(monitors[i], scale, screenHeight), toRect(work, scale, screenHeight),
                              static_cast<int>(i) == primary});
    }
    // A primary of -1, or one that matches no index, marks none above; the first monitor then
    // takes the role.
    if (!out.empty() && std::none_of(out.begin(), out.end(), [](const Monitor& m) { return m.primary; })) {
        out.front().primary = true;
    }
    return out;
}

Monitors::Monitors(Connection& connection, Scale scale) : connection_(connection), scale_(scale) {
    ::Display* d = connection_.display();
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // The version is compared only after both calls succeed, as major and minor stay 0 until then.
    randr_ = XRRQueryExtension(d, &event, &error) && XRRQueryVersion(d, &major, &minor) &&
             (major > 1 || (major == 1 && minor >= 5));
    netWorkArea_ = XInternAtom(d, "_NET_WORKAREA", False);
}

std::vector<Monitor> Monitors::query(bool windowManagerRunning, LONG screenHeight) const {
    ::Display* d = connection_.display();
    const ::Window root = connection_.root();
    std::vector<XRect> rects;
    int primary = -1;
    if (randr_) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(d, root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                if (list[i].width > 0 && list[i].height > 0) {
                    if (list[i].primary) {
                        // The index is that of the kept rectangles, not of RandR's entries,
                        // because empty monitors are skipped.
                        primary = static_cast<int>(rects.size());
                    }
                    rects.push_back(XRect{list[i].x, list[i].y, list[i].width, list[i].height});
                }
            }
            XRRFreeMonitors(list);
        }
    }
    if (rects.empty()) {
        rects.push_back(
            XRect{0, 0, DisplayWidth(d, connection_.screen()), DisplayHeight(d, connection_.screen())});
    }
    // The work area of the current desktop: x, y, width, height per desktop.
    std::optional<XRect> work;
    if (windowManagerRunning) {
        auto areas = readLongs(d, root, netWorkArea_, XA_CARDINAL);
        auto current = readLong(d, root, connection_.atoms().netCurrentDesktop, XA_CARDINAL).value_or(0);
        if (areas.size() >= 4) {
            // Each desktop takes four values: desktop 2 starts at index 8 and needs 12 of them. A
            // shorter list falls back to the first desktop's area.
            const size_t at = areas.size() >= 4 * (current + 1) ? 4 * current : 0;
            work = XRect{static_cast<int>(areas[at]), static_cast<int>(areas[at + 1]),
                         static_cast<int>(areas[at + 2]), static_cast<int>(areas[at + 3])};
        }
    }
    return toMonitors(rects, primary, work ? &*work : nullptr, scale_, screenHeight);
}

}  // namespace pm::presenter::x11
