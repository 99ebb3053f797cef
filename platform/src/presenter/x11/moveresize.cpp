// Move and Size from a frame's system menu, handed to the window manager
// (_NET_WM_MOVERESIZE). Chosen by keys, the manager's keyboard move or size
// takes the arrows itself and ends at Enter or Esc; chosen by the pointer,
// the frame follows the pointer (sizing from its bottom right corner) until
// a click. The frame hears of its new place as of any move by the manager.
#include "presenter/x11/x11presenter.h"

namespace pm::presenter::x11 {

namespace {

// _NET_WM_MOVERESIZE directions.
constexpr long kSizeBottomRight = 4;
constexpr long kMove = 8;
constexpr long kSizeKeyboard = 9;
constexpr long kMoveKeyboard = 10;
// No button is down: the choice was made with the button's release.
constexpr long kNoButton = 0;

}  // namespace

bool X11Presenter::moveOrSizeByHost(HWND hwnd, bool size, bool byPointer) {
    TopLevel* top = tops_->find(hwnd);
    if (top == nullptr || !top->mapped || !hosts_->windowManagerRunning()) {
        return false;
    }
    ::Display* d = connection_->display();
    ::Window root = None;
    ::Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    XQueryPointer(d, top->window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    const long direction =
        byPointer ? (size ? kSizeBottomRight : kMove) : (size ? kSizeKeyboard : kMoveKeyboard);
    // The manager takes the pointer for it, which nothing of ours may hold.
    XUngrabPointer(d, CurrentTime);
    sendNetMessage(top->window, connection_->atoms().netWmMoveResize, rootX, rootY, direction, kNoButton);
    XFlush(d);
    return true;
}

}  // namespace pm::presenter::x11
