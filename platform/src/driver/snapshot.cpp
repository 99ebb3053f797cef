// Pixels for tests and scripts: painting what is pending, the screen and
// single windows as images, and PNG files of them.
#include "core/desktop.h"
#include "core/paint.h"
#include "graphics/png.h"
#include "pm/driver.h"
#include "presenter/composite.h"

namespace pm::driver {

namespace {

Image imageOf(const graphics::Framebuffer& fb) {
    Image image;
    image.width = fb.width();
    image.height = fb.height();
    image.pixels = fb.pixels();
    return image;
}

graphics::Framebuffer framebufferOf(const Image& image) {
    graphics::Framebuffer fb(image.width, image.height);
    for (LONG y = 0; y < image.height; ++y) {
        for (LONG x = 0; x < image.width; ++x) {
            fb.at(x, y) = image.at(x, y);
        }
    }
    return fb;
}

}  // namespace

// Updates the calling thread's top-level windows, in the reverse of the desktop's child order;
// windows of other threads are skipped.
void paintPending() {
    // A copy of the list, so changes to the desktop's children while painting cannot invalidate
    // the iteration.
    std::vector<HWND> tops = core::desktop().desktopWindow().children;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        core::Window* w = core::desktop().find(*it);
        // The handle is looked up again because painting an earlier window may have removed this
        // one.
        if (w != nullptr && w->thread == std::this_thread::get_id()) {
            core::updateWindow(*it);
        }
    }
}

// Paints first, so that the composed image includes what this thread still had to draw.
Image screenImage() {
    paintPending();
    return imageOf(presenter::composeScreen(core::desktop().presenter()));
}

Image windowImage(HWND hwnd) {
    paintPending();
    return imageOf(presenter::windowPixels(core::desktop().presenter(), hwnd));
}

bool snapshotScreen(const std::string& path) {
    return writePng(screenImage(), path);
}

bool snapshotWindow(HWND hwnd, const std::string& path) {
    return writePng(windowImage(hwnd), path);
}

// Converts to a framebuffer because the PNG writer in graphics takes that type.
bool writePng(const Image& image, const std::string& path) {
    return graphics::writePng(framebufferOf(image), path);
}

// On failure image keeps its old contents.
bool readPng(const std::string& path, Image& image) {
    auto fb = graphics::readPng(path);
    if (!fb) {
        return false;
    }
    image = imageOf(*fb);
    return true;
}

}  // namespace pm::driver
