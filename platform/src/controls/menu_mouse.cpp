// The menu's mouse: pressing and releasing button 1 on an item, the pointer
// moving over a pop-up, and the click elsewhere that closed a pop-up.
#include "controls/menu_internal.h"
#include "controls/menu_items.h"

namespace pm::controls::menu_detail {

using core::Window;

namespace {

// The item under the pointer position that a mouse message carries in mp1.
LONG itemUnder(HWND hwnd, MPARAM point) {
    Window* w = windowOf(hwnd);
    MenuState* s = stateOf<MenuState>(hwnd);
    if (w == nullptr || s == nullptr) {
        return -1;
    }
    return itemAt(*w, *s, static_cast<SHORT>(SHORT1FROMMP(point)), static_cast<SHORT>(SHORT2FROMMP(point)));
}

}  // namespace

// A click in another window took the activation from an open pop-up. When
// that click landed on the action-bar item whose pop-up it closed, it closes
// the menu only, as a second click on an open item does, instead of opening
// it again.
void noteClosingClick(HWND root, LONG openItem) {
    MenuState* s = stateOf<MenuState>(root);
    QMSG next;
    if (s == nullptr || openItem < 0 ||
        !WinPeekMsg(WinQueryAnchorBlock(root), &next, NULLHANDLE, 0, 0, PM_NOREMOVE)) {
        return;
    }
    if (next.hwnd == root && next.msg == WM_BUTTON1DOWN && itemUnder(root, next.mp1) == openItem) {
        s->swallowPress = true;
    }
}

MRESULT onButton(HWND hwnd, ULONG msg, MPARAM mp1) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    LONG pos = itemUnder(hwnd, mp1);
    const MenuItem* item = pos >= 0 ? &(*s->shown)[static_cast<size_t>(pos)] : nullptr;
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        if (s->swallowPress) {
            s->swallowPress = false;
            return MRFROMSHORT(TRUE);
        }
        s->pressed = -1;
        if (item == nullptr || !isSelectable(*item)) {
            return MRFROMSHORT(TRUE);
        }
        if (hasSubmenu(*item)) {
            openSubmenu(hwnd, pos, false);
            return MRFROMSHORT(TRUE);
        }
        s->pressed = pos;
        s->highlighted = pos;
        return MRFROMSHORT(TRUE);
    }
    // Button 1 up: a pop-up chooses the item under the pointer; a bar or a
    // button only the one that the press went down on.
    LONG pressed = s->pressed;
    s->pressed = -1;
    if (item != nullptr && !hasSubmenu(*item) && (isPopup(*s) || pressed == pos)) {
        choose(hwnd, pos, true);
        return MRFROMSHORT(TRUE);
    }
    if (!isPopup(*s) && !s->menuMode) {
        s->highlighted = -1;
    }
    return MRFROMSHORT(TRUE);
}

MRESULT onMouseMove(HWND hwnd, MPARAM mp1) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s != nullptr && isPopup(*s)) {
        LONG pos = itemUnder(hwnd, mp1);
        if (pos >= 0 && isSelectable((*s->shown)[static_cast<size_t>(pos)])) {
            s->highlighted = pos;
        }
    }
    return MRFROMSHORT(TRUE);
}

}  // namespace pm::controls::menu_detail
