// How a frame looks: its border (the size border, a dialog border or a thin
// line), the face colour where no control covers it, and the title bar,
// dark blue with white text while the frame is active and grey otherwise.
#include "controls/control.h"
#include "controls/frame.h"
#include "controls/look.h"

namespace pm::controls {

namespace {

// True while the frame, or a window it owns (an open menu, a dialog of its
// own), is the active window: the title bar shows the frame as active.
bool frameIsActive(HWND frame) {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    for (int depth = 0; active != NULLHANDLE && depth < 16; ++depth) {
        if (active == frame) {
            return true;
        }
        core::Window* w = windowOf(active);
        if (w == nullptr) {
            break;
        }
        active = w->owner;
    }
    return false;
}

}  // namespace

void paintFrame(HWND hwnd) {
    RECTL r;
    HPS hps = look::begin(hwnd, r);
    core::Window* w = windowOf(hwnd);
    const FrameState* s = stateOf<FrameState>(hwnd);
    if (w != nullptr) {
        LONG b = borderWidth(w->style, s != nullptr ? s->createFlags : 0);
        look::fill(hps, r, look::background(hwnd, SYSCLR_DIALOGBACKGROUND));
        if (b == 1) {
            look::outline(hps, r, look::rgb(SYSCLR_WINDOWFRAME));
        } else if (b > 1) {
            // Raised on the outside, a face-coloured band, sunk on the inside.
            look::bevel(hps, r, 1, true);
            look::bevel(hps, look::inset(r, b - 1), 1, false);
        }
    }
    WinEndPaint(hps);
}

void paintTitleBar(HWND hwnd) {
    RECTL r;
    HPS hps = look::begin(hwnd, r);
    core::Window* w = windowOf(hwnd);
    if (w != nullptr) {
        bool active = frameIsActive(w->parent);
        look::fill(hps, r, look::rgb(active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE));
        look::bevel(hps, r, 1, true);
        LONG colour = look::rgb(active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT);
        RECTL box = look::inset(r, 2);
        RECTL extent = box;
        WinDrawText(hps, -1, w->text.c_str(), &extent, 0, 0, DT_CENTER | DT_VCENTER | DT_QUERYEXTENT);
        // A title too long for the bar starts at its left edge and is cut on the right.
        ULONG align = extent.xLeft < box.xLeft ? DT_LEFT : DT_CENTER;
        WinDrawText(hps, -1, w->text.c_str(), &box, colour, 0, align | DT_VCENTER);
    }
    WinEndPaint(hps);
}

}  // namespace pm::controls
