// Move and Size from a frame's system menu.
//
// Where the host has a window manager, the presenter hands the move or size
// to it, and the frame hears of the new place as of any move by the manager.
// Otherwise the platform runs its own keyboard loop on the frame's thread, as
// the real platform's tracking does: each arrow key moves the frame, or its
// bottom edge and right edge when sizing, by a step (one pixel with Ctrl);
// Enter keeps the frame where it now stands, Esc puts it back where it was.
// The frame goes along with every key, so the program sees each step as an
// ordinary WM_WINDOWPOSCHANGED. Every other message is dispatched as usual,
// so that painting, timers and posted messages go on meanwhile.
#include <algorithm>

#include "controls/frame.h"
#include "core/desktop.h"
#include "core/metrics.h"
#include "presenter/presenter.h"

namespace pm::controls {

namespace {

constexpr LONG kKeyStep = 8;

struct Track {
    HWND frame;
    bool size;
    SWP from;
    LONG x, y, cx, cy;
    LONG minCx, minCy;
};

void apply(const Track& t) {
    WinSetWindowPos(t.frame, NULLHANDLE, t.x, t.y, t.cx, t.cy, SWP_MOVE | SWP_SIZE);
}

// One arrow key: the frame moves, or grows and shrinks with its top left
// corner where it stands.
void step(Track& t, USHORT vk, LONG by) {
    LONG dx = vk == VK_RIGHT ? by : vk == VK_LEFT ? -by : 0;
    LONG dy = vk == VK_UP ? by : vk == VK_DOWN ? -by : 0;
    if (!t.size) {
        t.x += dx;
        t.y += dy;
    } else {
        const LONG top = t.y + t.cy;
        t.cx = std::max(t.cx + dx, t.minCx);
        t.cy = std::max(t.cy - dy, t.minCy);
        t.y = top - t.cy;
    }
    apply(t);
}

enum class KeyResult { Goes, Keep, Restore };

KeyResult onKey(Track& t, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) {
        return KeyResult::Goes;
    }
    switch (const USHORT vk = SHORT2FROMMP(mp2)) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            step(t, vk, (flags & KC_CTRL) ? 1 : kKeyStep);
            return KeyResult::Goes;
        case VK_NEWLINE:
        case VK_ENTER:
            return KeyResult::Keep;
        case VK_ESC:
            return KeyResult::Restore;
        default:
            return KeyResult::Goes;
    }
}

bool isMouseButton(ULONG msg) {
    return msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK;
}

void keyboardLoop(Track& t) {
    HAB hab = WinQueryAnchorBlock(t.frame);
    const core::Window* w = core::desktop().find(t.frame);
    const HMQ hmq = w != nullptr ? w->hmq : NULLHANDLE;
    QMSG qmsg{};
    KeyResult result = KeyResult::Goes;
    while (result == KeyResult::Goes) {
        if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            // Quitting: the frame goes back, and the loop around this one ends too.
            result = KeyResult::Restore;
            WinPostQueueMsg(hmq, WM_QUIT, qmsg.mp1, qmsg.mp2);
            break;
        }
        if (qmsg.msg == WM_CHAR) {
            result = onKey(t, qmsg.mp1, qmsg.mp2);  // the keys are the loop's while it runs
        } else if (isMouseButton(qmsg.msg)) {
            // A click ends it, as Enter does, and goes nowhere else.
            result = (qmsg.msg == WM_BUTTON1DOWN || qmsg.msg == WM_BUTTON2DOWN) ? KeyResult::Keep : result;
        } else {
            WinDispatchMsg(hab, &qmsg);
        }
        if (core::desktop().find(t.frame) == nullptr) {
            return;
        }
    }
    if (result == KeyResult::Restore) {
        t.x = t.from.x;
        t.y = t.from.y;
        t.cx = t.from.cx;
        t.cy = t.from.cy;
        apply(t);
    }
}

}  // namespace

void trackFrame(HWND hwnd, bool size, bool byPointer) {
    core::Window* w = core::desktop().find(hwnd);
    if (w == nullptr || !WinIsWindowVisible(hwnd)) {
        return;
    }
    const FrameState* state = w->controlAs<FrameState>();
    const ULONG createFlags = state != nullptr ? state->createFlags : 0;
    if (size && !(w->style & FS_SIZEBORDER) && !(createFlags & FCF_SIZEBORDER)) {
        return;  // only a size border makes a frame sizable
    }
    if (core::desktop().presenter().moveOrSizeByHost(hwnd, size, byPointer)) {
        return;
    }
    Track t{hwnd, size, {}, 0, 0, 0, 0, 0, 0};
    WinQueryWindowPos(hwnd, &t.from);
    t.x = t.from.x;
    t.y = t.from.y;
    t.cx = t.from.cx;
    t.cy = t.from.cy;
    // Small enough to be hard to find again is too small: the border, the
    // title bar's row and room for the system menu stay.
    const FrameInsets insets = frameInsets(w->style, createFlags);
    t.minCx = insets.left + insets.right + 2 * core::kTitleBarHeight;
    t.minCy = insets.bottom + insets.top + core::kThinBorder;
    keyboardLoop(t);
}

}  // namespace pm::controls
