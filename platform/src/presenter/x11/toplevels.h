// The desktop's own top-level windows (frames, dialogs, message boxes, menu
// pop-ups), each one X window that shows the pixels of its framebuffer.
//
// We draw our own frame, so the windows ask the window manager for no
// decoration. The platform's coordinates run up from the lower left of the
// screen, X's down from the upper left, and on a scaled desktop X's pixels
// are smaller (scale.h); the conversion is here and nowhere else.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string_view>

#include "graphics/framebuffer.h"
#include "pmwin.h"
#include "presenter/x11/scale.h"

namespace pm::presenter::x11 {

class Connection;

enum class WindowKind { Normal, Dialog, PopupMenu };

struct Placement {
    LONG x = 0, y = 0, cx = 0, cy = 0;  // the platform's: lower left corner, size
};

struct TopLevel {
    HWND hwnd = NULLHANDLE;
    ::Window window = None;
    graphics::Framebuffer pixels;
    Placement placed;  // as last asked of X or reported by it
    bool mapped = false;
    bool iconic = false;
    // A reparenting manager's frame around the window: where the frame's
    // inside stands on the screen, followed from the frame's own events
    // while it is a child of the root, whose events we see, and where the
    // window is inside it.
    ::Window frame = None;
    bool frameFollowed = false;
    int frameX = 0;
    int frameY = 0;
    int inFrameX = 0;
    int inFrameY = 0;
    // Shown while it had no size: mapped once it has one. An X window cannot
    // be empty, and the manager's answer to mapping one of 1x1 would come
    // after the real size was asked for and make the desktop's window 1x1
    // again for a while.
    bool mapOnceSized = false;

    bool hasSize() const { return placed.cx > 0 && placed.cy > 0; }
    // The framebuffer at a new size. Pixels it gains start as the headless
    // desktop's do, in the dialog background, since a control that paints
    // no background of its own shows them.
    void resizePixels(LONG cx, LONG cy);
};

class TopLevels {
  public:
    TopLevels(Connection& connection, Scale scale);
    ~TopLevels();
    TopLevels(const TopLevels&) = delete;
    TopLevels& operator=(const TopLevels&) = delete;

    TopLevel& create(HWND hwnd, WindowKind kind, const Placement& at, ::Window transientFor,
                     LONG screenHeight);
    void destroy(HWND hwnd);
    void destroyAll();

    TopLevel* find(HWND hwnd);
    TopLevel* findWindow(::Window window);
    // The window that a manager's frame holds.
    TopLevel* findByFrame(::Window frame);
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

    // The platform's placement of an X geometry (from the top left, in X's
    // pixels).
    Placement fromX(int x, int y, int width, int height, LONG screenHeight) const;
    // The desktop's area of a window that an X area of it covers.
    RECTL areaFromX(const TopLevel& top, int x, int y, int width, int height) const;
    Scale scale() const { return scale_; }

  private:
    void setHints(TopLevel& top, LONG screenHeight);
    void putImage(TopLevel& top, int x, int yFromTop, int width, int height);

    Connection& connection_;
    Scale scale_;
    GC gc_ = nullptr;
    bool directPixels_ = false;  // the visual stores 0x00RRGGBB as is
    std::map<HWND, std::unique_ptr<TopLevel>> byHwnd_;
    std::map<::Window, TopLevel*> byWindow_;
};

}  // namespace pm::presenter::x11
