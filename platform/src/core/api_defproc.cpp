// The default window procedure: what a window does with the messages that its
// own procedure leaves alone.
#include <string>

#include "core/desktop.h"
#include "core/windowtext.h"
#include "pmgpi.h"

using pm::core::desktop;
using pm::core::Window;

namespace {

class DefaultScope {
  public:
    DefaultScope() { desktop().enterDefaultProcessing(); }
    ~DefaultScope() { desktop().leaveDefaultProcessing(); }
    DefaultScope(const DefaultScope&) = delete;
    DefaultScope& operator=(const DefaultScope&) = delete;
};

MRESULT setWindowParams(Window& w, const WNDPARAMS& wp) {
    if (wp.fsStatus & WPM_TEXT) {
        w.text = std::string(pm::core::textOf(wp));
        desktop().noteText(w.hwnd, w.text);
    }
    return MRFROMSHORT(TRUE);
}

}  // namespace

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    DefaultScope scope;
    switch (msg) {
        case WM_CLOSE:
            // Closing a window ends its thread's message loop.
            WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
            return nullptr;
        case WM_CHAR:
            // Keys that a window does not use go up to its owner.
            if (w->owner != NULLHANDLE) {
                return WinSendMsg(w->owner, msg, mp1, mp2);
            }
            return MRFROMSHORT(FALSE);
        case WM_QUERYWINDOWPARAMS:
            return pm::core::answerTextQuery(w->text, static_cast<PWNDPARAMS>(mp1));
        case WM_SETWINDOWPARAMS:
            return mp1 != nullptr ? setWindowParams(*w, *static_cast<PWNDPARAMS>(mp1)) : nullptr;
        case WM_PAINT:
            // A window that draws nothing still counts as painted.
            WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, nullptr));
            return nullptr;
        case WM_SYSCOMMAND:
            if (SHORT1FROMMP(mp1) == SC_CLOSE) {
                WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
            }
            return nullptr;
        default:
            return nullptr;
    }
}
