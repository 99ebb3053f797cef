/*
 * Builds pictures by copying rectangles between framebuffers. composeScreen paints the top-level
 * windows over the desktop colour from back to front, so nearer ones overwrite those behind;
 * windowPixels cuts one window out of its top-level framebuffer. Both convert upward window
 * coordinates to top-down rows and leave all clipping to blit.
 */
#include "presenter/composite.h"

#include <algorithm>

#include "core/desktop.h"
#include "core/paint.h"
#include "paint/colors.h"
#include "presenter/presenter.h"

namespace pm::presenter {

namespace {

// Copies src's rectangle (x, y, cx, cy; rows from the top) to dst at dx, dy.
void blit(const graphics::Framebuffer& src, LONG x, LONG y, LONG cx, LONG cy, graphics::Framebuffer& dst,
          LONG dx, LONG dy) {
    // Clip the columns once: to the source and to the destination.
    LONG first = std::max<LONG>({0, -x, -dx});
    // For a 20-wide source placed at dx = -5 in a 10-wide destination, first is 5 and last is 15,
    // which fills destination columns 0 to 9.
    LONG last = std::min<LONG>({cx, src.width() - x, dst.width() - dx});
    if (last <= first) {
        return;
    }
    for (LONG row = 0; row < cy; ++row) {
        LONG sy = y + row;
        LONG ty = dy + row;
        if (sy < 0 || sy >= src.height() || ty < 0 || ty >= dst.height()) {
            continue;
        }
        std::copy_n(src.row(sy) + x + first, last - first, dst.row(ty) + dx + first);
    }
}

}  // namespace

graphics::Framebuffer composeScreen(Presenter& presenter) {
    auto size = presenter.screenSize();
    graphics::Framebuffer screen(size.cx, size.cy, paint::systemColor(SYSCLR_BACKGROUND));
    auto& d = core::desktop();
    std::vector<HWND> tops = d.desktopWindow().children;  // frontmost first
    // The list has the frontmost window first, so it is walked in reverse.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        core::Window* w = d.find(*it);
        if (w == nullptr || !core::isShowing(*w)) {
            continue;
        }
        graphics::Framebuffer* fb = presenter.framebuffer(*it);
        if (fb == nullptr) {
            continue;
        }
        // The window's top edge is at y + cy: on a 768-high screen, y = 100 and cy = 200 give row
        // 468.
        blit(*fb, 0, 0, fb->width(), fb->height(), screen, w->x, size.cy - (w->y + w->cy));
    }
    return screen;
}

graphics::Framebuffer windowPixels(Presenter& presenter, HWND hwnd) {
    auto& d = core::desktop();
    core::Window* w = d.find(hwnd);
    HWND top = d.topLevelOf(hwnd);
    graphics::Framebuffer* fb = w != nullptr ? presenter.framebuffer(top) : nullptr;
    if (fb == nullptr) {
        return {};
    }
    POINTL origin = core::originInTopLevel(*w);
    graphics::Framebuffer out(w->cx, w->cy);
    // Parts of the window that reach outside the framebuffer are not copied and keep the pixels
    // out was created with.
    blit(*fb, origin.x, fb->height() - (origin.y + w->cy), w->cx, w->cy, out, 0, 0);
    return out;
}

}  // namespace pm::presenter
