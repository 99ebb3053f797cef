#include "core/input.h"

#include "core/desktop.h"
#include "core/hostwindow.h"

namespace pm::core {

namespace {

// The screen position of a window's lower left corner.
POINTL screenOrigin(Desktop& d, HWND hwnd) {
    POINTL p{0, 0};
    for (Window* w = d.find(hwnd); w != nullptr; w = d.find(w->parent)) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

bool contains(const Window& w, LONG x, LONG y) {
    return x >= w.x && y >= w.y && x < w.x + w.cx && y < w.y + w.cy;
}

HWND deepestAt(Desktop& d, const Window& parent, LONG x, LONG y) {
    for (HWND child : parent.children) {
        Window* c = d.find(child);
        if (c == nullptr || !c->hasStyle(WS_VISIBLE) || !contains(*c, x, y)) {
            continue;
        }
        HWND deeper = deepestAt(d, *c, x - c->x, y - c->y);
        return deeper != NULLHANDLE ? deeper : child;
    }
    return NULLHANDLE;
}

ULONG mouseMessage(MouseAction action) {
    switch (action) {
        case MouseAction::Move:
            return WM_MOUSEMOVE;
        case MouseAction::Button1Down:
            return WM_BUTTON1DOWN;
        case MouseAction::Button1Up:
            return WM_BUTTON1UP;
        case MouseAction::Button1DoubleClick:
            return WM_BUTTON1DBLCLK;
        case MouseAction::Button2Down:
            return WM_BUTTON2DOWN;
        case MouseAction::Button2Up:
            return WM_BUTTON2UP;
    }
    return WM_NULL;
}

// Hands an input message to its window. A window of ours gets it through its
// queue, where the hooks see it when it is retrieved; a host window's
// application retrieves it at once, hooks first.
bool hand(Desktop& d, Window& w, QMSG& q) {
    if (isHostWindow(w)) {
        if (!d.runInputHooks(d.foreignHab(), q)) {
            d.send(w, q.msg, q.mp1, q.mp2, Delivery::Posted);
        }
        return true;
    }
    MessageQueue* queue = d.queue(w.hmq);
    if (queue == nullptr) {
        return false;
    }
    queue->post(q);
    return true;
}

}  // namespace

bool acceptsInput(HWND hwnd) {
    Desktop& d = desktop();
    Window* w = d.find(hwnd);
    if (w == nullptr) {
        return false;
    }
    for (; w != nullptr; w = d.find(w->parent)) {
        if (w->hasStyle(WS_DISABLED) || w->destroying) {
            return false;
        }
    }
    return true;
}

HWND windowAtPoint(LONG screenX, LONG screenY) {
    Desktop& d = desktop();
    for (HWND top : d.desktopWindow().children) {
        Window* t = d.find(top);
        if (t == nullptr || !t->hasStyle(WS_VISIBLE) || t->hasStyle(WS_MINIMIZED) ||
            !contains(*t, screenX, screenY)) {
            continue;
        }
        HWND deeper = deepestAt(d, *t, screenX - t->x, screenY - t->y);
        return deeper != NULLHANDLE ? deeper : top;
    }
    return NULLHANDLE;
}

bool deliverKey(const KeyEvent& key) {
    Desktop& d = desktop();
    HWND target = d.focus() != NULLHANDLE ? d.focus() : d.active();
    Window* w = d.find(target);
    if (w == nullptr || !acceptsInput(target)) {
        return false;
    }
    QMSG q{};
    q.hwnd = target;
    q.msg = WM_CHAR;
    q.mp1 = key.mp1();
    q.mp2 = key.mp2();
    q.time = d.presenter().now();
    return hand(d, *w, q);
}

bool deliverMouse(MouseAction action, LONG screenX, LONG screenY, USHORT keyFlags) {
    Desktop& d = desktop();
    HWND target = windowAtPoint(screenX, screenY);
    if (target == NULLHANDLE) {
        return false;
    }
    if (!acceptsInput(target)) {
        return false;
    }
    bool press = action == MouseAction::Button1Down || action == MouseAction::Button2Down ||
                 action == MouseAction::Button1DoubleClick;
    HWND top = d.topLevelOf(target);
    if (press && top != d.active()) {
        d.activate(top);
    }
    Window* w = d.find(target);
    if (w == nullptr) {
        return false;
    }
    POINTL origin = screenOrigin(d, target);
    QMSG q{};
    q.hwnd = target;
    q.msg = mouseMessage(action);
    q.mp1 = MPFROM2SHORT(screenX - origin.x, screenY - origin.y);
    q.mp2 = MPFROM2SHORT(HT_NORMAL, keyFlags);
    q.time = d.presenter().now();
    q.ptl = POINTL{screenX, screenY};
    return hand(d, *w, q);
}

}  // namespace pm::core
