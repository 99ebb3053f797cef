// The headless desktop's pixels: a framebuffer for each top-level window,
// kept at the window's size, which snapshots compose into the screen.
#include "core/desktop.h"
#include "paint/colors.h"
#include "presenter/headless.h"

namespace pm::presenter {

graphics::Framebuffer* Headless::framebuffer(HWND topLevel) {
    core::Window* w = core::desktop().find(topLevel);
    if (w == nullptr || w->parent != HWND_DESKTOP) {
        return nullptr;
    }
    graphics::Framebuffer& fb = pixels_[topLevel];
    fb.resize(w->cx, w->cy, paint::systemColor(SYSCLR_DIALOGBACKGROUND));
    return &fb;
}

}  // namespace pm::presenter
