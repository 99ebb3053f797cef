// Focus and activation. The focus window gets the keyboard; the active window
// is the top-level window that contains it. Activating a top-level window
// brings it to the front and gives the focus back to the window inside it
// that had it last (or to its client).
//
// When the focus moves from one top-level window to another, the messages
// come in the real platform's order: the window losing the focus hears it
// first (WM_SETFOCUS, mp2 FALSE), then the old active window
// (WM_ACTIVATE FALSE), the new active window (WM_ACTIVATE TRUE), and last
// the window gaining the focus (WM_SETFOCUS, mp2 TRUE). WM_SETFOCUS names
// the other window in mp1; WM_ACTIVATE names the window itself in mp2.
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

// The one place where the focus changes.
void Desktop::assignFocus(HWND hwnd) {
    HWND old = focus_;
    focus_ = hwnd;
    if (old != hwnd) {
        if (presenter::Presenter* p = listener()) {
            p->focusChanged(old, hwnd);
        }
    }
}

// The one place where the active window changes.
void Desktop::assignActive(HWND hwnd) {
    HWND old = active_;
    active_ = hwnd;
    if (old != hwnd) {
        if (presenter::Presenter* p = listener()) {
            p->activeChanged(old, hwnd);
        }
    }
}

void Desktop::raise(Window& topLevel) {
    const auto& order = desktopWindow_->children;
    if (!order.empty() && order.front() == topLevel.hwnd) {
        return;
    }
    placeInZOrder(topLevel, HWND_TOP);
    notePlacement(topLevel.hwnd, SWP_ZORDER);
}

bool Desktop::setFocus(HWND hwnd) {
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
        HWND old = focus_;
        assignFocus(NULLHANDLE);
        if (Window* o = find(old)) {
            callWindowProc(*o, WM_SETFOCUS, MPFROMHWND(NULLHANDLE), MPFROMSHORT(FALSE));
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
        callWindowProc(*o, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
    }
    HWND top = topLevelOf(hwnd);
    assignFocus(hwnd);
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
        callWindowProc(*n, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
    }
    return true;
}

bool Desktop::activate(HWND topLevel) {
    Window* top = find(topLevel);
    if (top == nullptr || top->parent != HWND_DESKTOP || top->destroying) {
        return false;
    }
    if (focus_ == NULLHANDLE || topLevelOf(focus_) != topLevel) {
        // The focus moves in with the activation; setFocus sends the
        // messages of both in order and comes back here for the activation.
        return setFocus(topLevel);
    }
    HWND old = active_;
    if (old != topLevel) {
        assignActive(topLevel);
        if (Window* o = find(old); o != nullptr && !o->destroying) {
            callWindowProc(*o, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(old));
        }
        if (Window* t = find(topLevel)) {
            raise(*t);
        }
        if (Window* t = find(topLevel)) {
            callWindowProc(*t, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(topLevel));
        }
    }
    return true;
}

void Desktop::deactivate(HWND topLevel) {
    if (active_ != topLevel) {
        return;
    }
    focusLeaving(topLevel);
}

void Desktop::deactivateAll() {
    HWND oldFocus = focus_;
    HWND oldActive = active_;
    assignFocus(NULLHANDLE);
    if (Window* f = find(oldFocus)) {
        callWindowProc(*f, WM_SETFOCUS, MPFROMHWND(NULLHANDLE), MPFROMSHORT(FALSE));
    }
    assignActive(NULLHANDLE);
    if (Window* a = find(oldActive); a != nullptr && !a->destroying) {
        callWindowProc(*a, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(oldActive));
    }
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
        HWND lost = focus_;
        HWND parent = w->parent;
        Window* p = find(parent);
        HWND gains = p != nullptr && !p->destroying ? parent : NULLHANDLE;
        if (Window* l = find(lost)) {
            callWindowProc(*l, WM_SETFOCUS, MPFROMHWND(gains), MPFROMSHORT(FALSE));
        }
        if (focus_ != lost) {
            return;  // the window that lost it put the focus somewhere itself
        }
        assignFocus(gains);
        if (Window* t = find(topLevelOf(gains))) {
            t->lastFocus = gains;
        }
        if (Window* g = find(gains)) {
            callWindowProc(*g, WM_SETFOCUS, MPFROMHWND(lost), MPFROMSHORT(TRUE));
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
    if (next == NULLHANDLE) {
        deactivateAll();
        return;
    }
    // The leaving window still holds focus and activation, so that it hears
    // of losing both in the usual order.
    activate(next);
}

bool Desktop::setCapture(HWND hwnd) {
    if (hwnd != NULLHANDLE && find(hwnd) == nullptr) {
        return false;
    }
    if (capture_ != hwnd) {
        capture_ = hwnd;
        if (presenter::Presenter* p = listener()) {
            p->captureChanged(hwnd);
        }
    }
    return true;
}

bool programIsForeground() {
    Desktop& d = desktop();
    HWND active = d.active();
    Window* w = d.find(active);
    return w != nullptr && !isHostWindow(*w);
}

void reportStarted(const StartedProgram& started) {
    desktop().presenter().programStarted(started);
}

}  // namespace pm::core
