// The paint model: which parts of which windows need painting, and when
// they are painted.
//
// Invalidating marks part of a window (and, unless the window clips its
// children, of the children under it) as invalid. A window with an invalid
// region gets WM_PAINT when its thread's queue holds nothing else; its
// WinBeginPaint takes the region as what to paint and validates it.
// WinUpdateWindow paints at once. A window that is not showing (hidden
// itself, under a hidden parent, or in a minimised frame) is never
// invalidated and never painted; showing it invalidates all of it.
//
// Regions here are in window coordinates, upwards from the lower left.
#pragma once

#include "core/window.h"
#include "graphics/region.h"

namespace pm::core {

// The window and all its ancestors are visible, and its frame is not minimised.
bool isShowing(const Window& window);

// The area a window may paint in, in its own coordinates: its own rectangle
// or, with WS_PARENTCLIP, its parent's.
graphics::Rect paintArea(const Window& window);

// rect NULL: the whole window.
void invalidate(Window& window, const graphics::Rect* rect, bool includeChildren);
void validate(Window& window, const graphics::Rect* rect, bool includeChildren);

// The next window of the calling thread that needs painting and passes the
// filter (0: any window), parents before their children and windows behind
// before those in front; NULLHANDLE when none does.
HWND nextWindowToPaint(HWND hwndFilter);

// Sends WM_PAINT to the window and then to its descendants, each where it
// is invalid.
void updateWindow(HWND hwnd);

// Where a window lies in its top-level window, whose framebuffer it draws
// into: the offset of its origin.
POINTL originInTopLevel(const Window& window);
// What of a window can be seen, in its top-level window's coordinates:
// clipped to its paint area and its ancestors, less the siblings in front of
// it (WS_CLIPSIBLINGS) and its children (WS_CLIPCHILDREN).
graphics::Region visibleRegion(const Window& window);

// --- the placement code reports what changed -------------------------------------
struct Placement {
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool showing = false;
};
Placement placementOf(const Window& window);
// After WinSetWindowPos: repaints where the window was and where it is now.
void placementChanged(Window& window, const Placement& before, bool zOrderChanged);
// A window is about to be destroyed: what it covered in its parent is painted again.
void windowLeaving(Window& window);

}  // namespace pm::core
