#include "core/hostwindow.h"

#include "core/desktop.h"
#include "core/lifecycle.h"

namespace pm::core {

namespace {

MRESULT EXPENTRY hostWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        if (Window* w = desktop().find(hwnd)) {
            w->control = std::make_unique<HostWindowState>();
        }
        return nullptr;
    }
    if (msg == WM_CHAR) {
        if (HostWindowState* state = hostState(hwnd)) {
            QMSG q{};
            q.hwnd = hwnd;
            q.msg = msg;
            q.mp1 = mp1;
            q.mp2 = mp2;
            state->receivedKeys.push_back(q);
        }
        return MRFROMSHORT(TRUE);
    }
    if (msg == WM_CLOSE) {
        return nullptr;  // the application decides about its own closing
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

bool isHostWindow(const Window& window) {
    return window.isClass(kHostWindowClass);
}

HostWindowState* hostState(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    return w == nullptr ? nullptr : w->controlAs<HostWindowState>();
}

void registerHostWindowClass() {
    desktop().registerClass(kHostWindowClass, hostWindowProc, 0, 0);
}

HWND createHostWindow(const std::string& title, bool visible, PID pid) {
    Desktop& d = desktop();
    CreateParams params;
    params.parent = HWND_DESKTOP;
    params.className = kHostWindowClass;
    params.text = title.c_str();
    params.style = visible ? WS_VISIBLE : 0;
    params.cx = 400;
    params.cy = 300;
    HWND hwnd = createWindow(params);
    if (hwnd == NULLHANDLE) {
        return NULLHANDLE;
    }
    if (HostWindowState* state = hostState(hwnd)) {
        state->pid = pid;
    }
    SwitchItem item;
    item.hwnd = hwnd;
    item.pid = pid;
    item.title = title;
    item.visibility = visible ? SWL_VISIBLE : SWL_INVISIBLE;
    d.addSwitchItem(item);
    return hwnd;
}

}  // namespace pm::core
