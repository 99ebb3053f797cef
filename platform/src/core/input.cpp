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

// Puts a mouse message in the way of its window. A window of ours gets it
// through its queue, where the hooks see it when it is retrieved; a host
// window's application retrieves it at once, hooks first.
bool routeMouseMessage(Desktop& d, Window& w, QMSG& q) {
    if (isHostWindow(w)) {
        if (!d.runInputHooks(d.foreignHab(), q)) {
            d.callWindowProc(w, q.msg, q.mp1, q.mp2, Delivery::Posted);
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

// What became of a key, and whether a window took it at all.
struct KeyRoute {
    presenter::KeyVerdict verdict = presenter::KeyVerdict::PassedOn;
    bool taken = false;
};

KeyRoute routeKey(HWND target, const KeyEvent& key) {
    Desktop& d = desktop();
    Window* w = d.find(target);
    if (w == nullptr || !acceptsInput(target)) {
        return {};
    }
    QMSG q{};
    q.hwnd = target;
    q.msg = WM_CHAR;
    q.mp1 = key.mp1();
    q.mp2 = key.mp2();
    q.time = d.presenter().now();
    q.reserved = currentInputTime();
    if (!isHostWindow(*w)) {
        MessageQueue* queue = d.queue(w->hmq);
        if (queue == nullptr) {
            return {};
        }
        queue->post(q);
        return {presenter::KeyVerdict::Consumed, true};
    }
    bool consumed = d.runInputHooks(d.foreignHab(), q);
    // Releases always reach the application, even the release of a press
    // that a hook consumed, and the releases of Ctrl, Shift and Alt that came
    // with it: the application never sees the consumed press, but it does
    // see every key go up, so no key stays held down for it. The hooks see
    // the release all the same; a hook that answers TRUE for one does not
    // keep it. (Under X11 the grab ends as soon as a press is consumed, so
    // the releases go to the focused client whatever the hooks say; the
    // headless presenter keeps the same rule.)
    if (consumed && (key.flags & KC_KEYUP) == 0) {
        return {presenter::KeyVerdict::Consumed, true};
    }
    d.presenter().replayKey(target, key);
    return {presenter::KeyVerdict::PassedOn, true};
}

}  // namespace

ULONG currentInputTime() {
    MessageQueue* queue = desktop().queueOfThread();
    return queue != nullptr ? queue->inputTime() : 0;
}

InputTimeScope::InputTimeScope(ULONG time) {
    if (MessageQueue* queue = desktop().queueOfThread()) {
        saved_ = queue->inputTime();
        queue->setInputTime(time);
    }
}

InputTimeScope::~InputTimeScope() {
    if (MessageQueue* queue = desktop().queueOfThread()) {
        queue->setInputTime(saved_);
    }
}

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

presenter::KeyVerdict deliverKeyTo(HWND target, const KeyEvent& key) {
    return routeKey(target, key).verdict;
}

bool deliverKey(const KeyEvent& key) {
    Desktop& d = desktop();
    HWND target = d.focus() != NULLHANDLE ? d.focus() : d.active();
    return routeKey(target, key).taken;
}

bool deliverMouse(MouseAction action, LONG screenX, LONG screenY, USHORT keyFlags) {
    Desktop& d = desktop();
    HWND target = d.capture() != NULLHANDLE ? d.capture() : windowAtPoint(screenX, screenY);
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
    q.reserved = currentInputTime();
    return routeMouseMessage(d, *w, q);
}

}  // namespace pm::core
