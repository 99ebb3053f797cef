// The desktop's own top-level windows (frames, dialogs, message boxes, menu
// pop-ups), each one X window that shows the pixels of its framebuffer.
//
// We draw our own frame, so the windows ask the window manager for no
// decoration. The platform's coordinates run up from the lower left of the
// screen, X's down from the upper left; the conversion is here and nowhere
// else.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string_view>

#include "graphics/framebuffer.h"
#include "pmwin.h"

namespace pm::presenter::x11 {

class Connection;

enum class WindowKind { Normal, Dialog, PopupMenu };

struct Placement {
    LONG x = 0, y = 0, cx = 0, cy = 0;  // the platform's: lower left corner, size
};

struct TopLevel {
    HWND hwnd = NULLHANDLE;
    ::Window window = None;
    WindowKind kind = WindowKind::Normal;
    graphics::Framebuffer pixels;
    Placement placed;  // as last asked of X or reported by it
    bool mapped = false;
    bool iconic = false;
    // In a frame of the window manager's: a real ConfigureNotify then counts
    // from that frame, not from the root. Known in the order of the events.
    bool reparented = false;
};

class TopLevels {
  public:
    explicit TopLevels(Connection& connection);
    ~TopLevels();
    TopLevels(const TopLevels&) = delete;
    TopLevels& operator=(const TopLevels&) = delete;

    TopLevel& create(HWND hwnd, WindowKind kind, const Placement& at, ::Window transientFor,
                     LONG screenHeight);
    void destroy(HWND hwnd);
    void destroyAll();

    TopLevel* find(HWND hwnd);
    TopLevel* findWindow(::Window window);
    bool isOurs(::Window window) const { return byWindow_.contains(window); }

    // Moves and sizes the X window; the framebuffer follows the size.
    void place(TopLevel& top, const Placement& at, LONG screenHeight);
    void setTitle(TopLevel& top, std::string_view utf8);
    // The icon as _NET_WM_ICON: width, height, then ARGB pixels, top row first.
    void setIcon(TopLevel& top, const std::vector<unsigned long>& netWmIcon);
    // Shows the pixels of an area (the top-level window's own coordinates,
    // the platform's way up) on the X window.
    void show(TopLevel& top, const RECTL& area);
    void showAll(TopLevel& top);

    // The platform's placement of an X geometry, and back.
    static Placement fromX(int x, int y, int width, int height, LONG screenHeight);

  private:
    void setHints(TopLevel& top);
    void putImage(TopLevel& top, int x, int yFromTop, int width, int height);

    Connection& connection_;
    GC gc_ = nullptr;
    bool directPixels_ = false;  // the visual stores 0x00RRGGBB as is
    std::map<HWND, std::unique_ptr<TopLevel>> byHwnd_;
    std::map<::Window, TopLevel*> byWindow_;
};

}  // namespace pm::presenter::x11
