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
    for (LONG row = 0; row < cy; ++row) {
        LONG sy = y + row;
        LONG ty = dy + row;
        if (sy < 0 || sy >= src.height() || ty < 0 || ty >= dst.height()) {
            continue;
        }
        for (LONG col = 0; col < cx; ++col) {
            LONG sx = x + col;
            LONG tx = dx + col;
            if (sx >= 0 && sx < src.width() && tx >= 0 && tx < dst.width()) {
                dst.at(tx, ty) = src.at(sx, sy);
            }
        }
    }
}

}  // namespace

graphics::Framebuffer composeScreen(Presenter& presenter) {
    auto size = presenter.screenSize();
    graphics::Framebuffer screen(size.cx, size.cy, paint::systemColor(SYSCLR_BACKGROUND));
    auto& d = core::desktop();
    std::vector<HWND> tops = d.desktopWindow().children;  // frontmost first
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        core::Window* w = d.find(*it);
        if (w == nullptr || !core::isShowing(*w)) {
            continue;
        }
        graphics::Framebuffer* fb = presenter.framebuffer(*it);
        if (fb == nullptr) {
            continue;
        }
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
    blit(*fb, origin.x, fb->height() - (origin.y + w->cy), w->cx, w->cy, out, 0, 0);
    return out;
}

}  // namespace pm::presenter
