// The whole factor by which the desktop asks programs to draw bigger: 2 on
// a HiDPI screen whose session says Xft.dpi: 192 (or GDK_SCALE=2).
//
// The desktop keeps its own pixels; the X windows are that many times as
// wide and tall, each pixel of the framebuffer shows as a square of them,
// and the pointer's positions are divided back.
#pragma once

#include "pmdef.h"

struct _XDisplay;  // Xlib's Display, which this header need not pull in

namespace pm::presenter::x11 {

struct Scale {
    int factor = 1;

    int toX(LONG v) const { return static_cast<int>(v) * factor; }
    // Rounds down, also to the left of the screen's origin.
    LONG fromX(int v) const { return static_cast<LONG>(v >= 0 ? v / factor : -((-v + factor - 1) / factor)); }
    // An edge rounded up: a partly covered desktop pixel counts.
    LONG fromXUp(int v) const { return -fromX(-v); }
};

// The factor: GDK_SCALE when it names one, else Xft.dpi of the server's
// resources divided by 96 and rounded; 1 without either. At most 8, which
// keeps a screen-sized window within what X can address.
int scaleFactor(const char* gdkScale, const char* resources);
// The same for a display: its RESOURCE_MANAGER, and GDK_SCALE from the
// environment.
Scale desktopScale(_XDisplay* display);

}  // namespace pm::presenter::x11
