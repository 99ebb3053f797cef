// The headless desktop's pixels: a framebuffer for each top-level window,
// kept at the window's size, which snapshots compose into the screen.
#include "core/desktop.h"
#include "paint/colors.h"
#include "presenter/headless.h"

namespace pm::presenter {

graphics::Framebuffer* Headless::framebuffer(HWND topLevel) {
    auto& d = core::desktop();
    // Windows that are gone leave their pixels behind until the next call.
    std::erase_if(pixels_, [&](const auto& entry) { return d.find(entry.first) == nullptr; });
    core::Window* w = d.find(topLevel);
    if (w == nullptr || w->parent != HWND_DESKTOP) {
        return nullptr;
    }
    graphics::Framebuffer& fb = pixels_[topLevel];
    fb.resize(w->cx, w->cy, paint::systemColor(SYSCLR_DIALOGBACKGROUND));
    return &fb;
}

}  // namespace pm::presenter
