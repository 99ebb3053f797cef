// Focus and activation. The focus window gets the keyboard; the active window
// is the top-level window that contains it. Activating a top-level window
// brings it to the front and gives the focus back to the window inside it
// that had it last (or to its client).
#include <algorithm>

#include "core/desktop.h"
#include "core/hostwindow.h"
#include "core/lifecycle.h"

namespace pm::core {

namespace {

// Where the focus goes when a top-level window is focused as a whole.
HWND focusTargetIn(Desktop& d, Window& top) {
    if (top.lastFocus != NULLHANDLE && top.lastFocus != top.hwnd && d.isAncestor(top.hwnd, top.lastFocus)) {
        if (Window* last = d.find(top.lastFocus); last != nullptr && !last->destroying) {
            return last->hwnd;
        }
    }
    for (HWND child : top.children) {
        Window* c = d.find(child);
        if (c != nullptr && c->id == FID_CLIENT && !c->destroying) {
            return child;
        }
    }
    return top.hwnd;
}

bool canTakeActivation(Desktop& d, HWND hwnd, HWND leaving) {
    Window* w = d.find(hwnd);
    return w != nullptr && hwnd != leaving && !w->destroying && w->hasStyle(WS_VISIBLE) &&
           !w->hasStyle(WS_MINIMIZED) && !w->hasStyle(WS_DISABLED) && !d.isAncestor(leaving, hwnd);
}

}  // namespace

bool Desktop::setFocus(HWND hwnd) {
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
        HWND old = focus_;
        focus_ = NULLHANDLE;
        if (Window* o = find(old)) {
            send(*o, WM_SETFOCUS, MPFROMHWND(NULLHANDLE), MPFROMSHORT(FALSE));
        }
        return true;
    }
    Window* target = find(hwnd);
    if (target == nullptr || target->destroying) {
        return false;
    }
    if (target->parent == HWND_DESKTOP) {
        hwnd = focusTargetIn(*this, *target);
    }
    HWND old = focus_;
    if (old == hwnd) {
        return true;
    }
    if (Window* o = find(old)) {
        send(*o, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
    }
    HWND top = topLevelOf(hwnd);
    focus_ = hwnd;
    if (Window* t = find(top)) {
        t->lastFocus = hwnd;
    }
    if (top != active_) {
        activate(top);
    }
    if (focus_ != hwnd) {
        return true;  // a procedure moved the focus on while it was handed over
    }
    if (Window* n = find(hwnd)) {
        send(*n, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
    }
    return true;
}

bool Desktop::activate(HWND topLevel) {
    Window* top = find(topLevel);
    if (top == nullptr || top->parent != HWND_DESKTOP || top->destroying) {
        return false;
    }
    HWND old = active_;
    if (old != topLevel) {
        active_ = topLevel;
        if (Window* o = find(old)) {
            send(*o, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(topLevel));
        }
        placeInZOrder(*top, HWND_TOP);
        if (Window* t = find(topLevel)) {
            send(*t, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
        }
    }
    if (active_ == topLevel && (focus_ == NULLHANDLE || topLevelOf(focus_) != topLevel)) {
        setFocus(topLevel);
    }
    return true;
}

void Desktop::deactivate(HWND topLevel) {
    if (active_ != topLevel) {
        return;
    }
    focusLeaving(topLevel);
}

void Desktop::focusLeaving(HWND hwnd) {
    bool focusInside = focus_ != NULLHANDLE && (focus_ == hwnd || isAncestor(hwnd, focus_));
    bool activeInside = active_ != NULLHANDLE && (active_ == hwnd || isAncestor(hwnd, active_));
    if (!focusInside && !activeInside) {
        return;
    }
    Window* w = find(hwnd);
    if (w != nullptr && w->parent != HWND_DESKTOP && !activeInside) {
        // A window inside the active window goes: its parent takes the focus.
        HWND parent = w->parent;
        focus_ = NULLHANDLE;
        if (Window* p = find(parent); p != nullptr && !p->destroying) {
            focus_ = parent;
            if (Window* t = find(topLevelOf(parent))) {
                t->lastFocus = parent;
            }
        }
        return;
    }

    // The active window goes: its owner's window takes over when it can (a
    // dialog hands back to the window that opened it), else the frontmost
    // top-level window that can.
    HWND next = NULLHANDLE;
    if (w != nullptr && w->owner != NULLHANDLE) {
        HWND ownerTop = topLevelOf(w->owner);
        if (canTakeActivation(*this, ownerTop, hwnd)) {
            next = ownerTop;
        }
    }
    if (next == NULLHANDLE) {
        for (HWND candidate : desktopWindow_->children) {
            if (canTakeActivation(*this, candidate, hwnd)) {
                next = candidate;
                break;
            }
        }
    }
    HWND old = active_;
    focus_ = NULLHANDLE;
    active_ = NULLHANDLE;
    if (Window* o = find(old); o != nullptr && !o->destroying) {
        send(*o, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(next));
    }
    if (next != NULLHANDLE) {
        activate(next);
    }
}

bool programIsForeground() {
    Desktop& d = desktop();
    HWND active = d.active();
    Window* w = d.find(active);
    return w != nullptr && !isHostWindow(*w);
}

void reportStarted(const StartedProgram& started) {
    desktop().recordStarted(started);
}

}  // namespace pm::core
