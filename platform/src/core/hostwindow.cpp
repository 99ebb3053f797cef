/*
 * Applies the host's reports about other applications' windows to desktop windows of class
 * "#host". Creation goes through createWindow, whose WM_CREATE makes the procedure here attach the
 * HostWindowState that hostState finds later. The setters first check the class and answer false
 * for any other window, then open a FromPresenter and make the change with ordinary window calls.
 * The class has to be registered before the first window is created, and the creating thread needs
 * a message queue, or the result is NULLHANDLE.
 */
#include "core/hostwindow.h"

#include "core/codepage.h"
#include "core/desktop.h"
#include "core/from_presenter.h"
#include "core/lifecycle.h"

namespace pm::core {

namespace {

MRESULT EXPENTRY hostWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        if (Window* w = desktop().find(hwnd)) {
            w->control = std::make_unique<HostWindowState>();
        }
        // A null answer lets the creation go on; createWindow destroys the window again on any
        // other.
        return nullptr;
    }
    if (msg == WM_CLOSE) {
        return nullptr;  // the application decides about its own closing
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The walk sees const items, so a match is looked up again by its hswitch to get an item the
// caller can write to. Null when no item names the window; the callers then leave the list alone.
SwitchItem* switchItemOf(HWND hwnd) {
    for (const SwitchItem& item : desktop().switchList()) {
        if (item.hwnd == hwnd) {
            return desktop().switchItem(item.hswitch);
        }
    }
    return nullptr;
}

}  // namespace

bool isHostWindow(const Window& window) {
    return window.isClass(kHostWindowClass);
}

bool isHostWindow(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    return w != nullptr && isHostWindow(*w);
}

HostWindowState* hostState(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    return w == nullptr ? nullptr : w->controlAs<HostWindowState>();
}

void registerHostWindowClass() {
    desktop().registerClass(kHostWindowClass, hostWindowProc, 0, 0);
}

HWND createHostWindow(const std::string& titleUtf8, bool visible, PID pid) {
    Desktop& d = desktop();
    FromPresenter fromPresenter;
    // params.text points into this string, so it has to outlive the call of createWindow.
    std::string title = utf8ToCp850(titleUtf8);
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
    // The state exists by now because WM_CREATE ran inside createWindow; during that message its
    // pid was still 0.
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

bool setHostWindowTitle(HWND hwnd, const std::string& titleUtf8) {
    if (!isHostWindow(hwnd)) {
        return false;
    }
    FromPresenter fromPresenter;
    std::string title = utf8ToCp850(titleUtf8);
    WinSetWindowText(hwnd, title.c_str());
    if (SwitchItem* item = switchItemOf(hwnd)) {
        // Cut after the conversion, where a character is one byte, so none is split. The window
        // itself was given the whole title.
        item->title = title.substr(0, MAXNAMEL);
    }
    return true;
}

bool setHostWindowVisible(HWND hwnd, bool visible) {
    if (!isHostWindow(hwnd)) {
        return false;
    }
    FromPresenter fromPresenter;
    WinShowWindow(hwnd, visible ? TRUE : FALSE);
    if (SwitchItem* item = switchItemOf(hwnd)) {
        item->visibility = visible ? SWL_VISIBLE : SWL_INVISIBLE;
    }
    return true;
}

bool setHostWindowMinimized(HWND hwnd, bool minimized) {
    if (!isHostWindow(hwnd)) {
        return false;
    }
    FromPresenter fromPresenter;
    // A minimised window stays in the switch list as it was: the list shows
    // it, and switching to it restores it.
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, minimized ? SWP_MINIMIZE : SWP_RESTORE);
    return true;
}

bool destroyHostWindow(HWND hwnd) {
    if (!isHostWindow(hwnd)) {
        return false;
    }
    FromPresenter fromPresenter;
    return destroyWindow(hwnd);  // takes its switch-list item with it
}

bool activateFromPresenter(HWND hwnd) {
    Desktop& d = desktop();
    FromPresenter fromPresenter;
    if (hwnd == NULLHANDLE) {
        d.deactivateAll();
        return true;
    }
    // A child window activates the top-level window that contains it.
    HWND top = d.topLevelOf(hwnd);
    return top != NULLHANDLE && d.activate(top);
}

}  // namespace pm::core
