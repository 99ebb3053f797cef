// The menu's keyboard: the keys of a menu in menu mode, and the keys that
// reach a frame unused and start the menu of its action bar.
#include "controls/menu_internal.h"
#include "controls/menu_items.h"
#include "core/input.h"

namespace pm::controls::menu_detail {

using core::Window;

namespace {

// Esc in a pop-up: back to the menu that opened it, which keeps the keyboard.
void backOut(HWND popup) {
    MenuState* s = stateOf<MenuState>(popup);
    if (s == nullptr) {
        return;
    }
    HWND opener = s->opener;
    closePopupsOf(opener);  // destroys popup
    MenuState* os = stateOf<MenuState>(opener);
    if (os != nullptr && !isPopup(*os)) {
        WinSetFocus(HWND_DESKTOP, opener);
    }
}

// Left or Right in a pop-up of an action bar: on to the neighbouring item of
// the bar, opening its submenu.
void moveAlongBar(HWND root, int delta) {
    MenuState* rs = stateOf<MenuState>(root);
    if (rs == nullptr) {
        return;
    }
    LONG pos = stepPosition(*rs->shown, rs->highlighted, delta);
    if (pos < 0) {
        return;
    }
    const MenuItem& item = (*rs->shown)[static_cast<size_t>(pos)];
    if (hasSubmenu(item) && isChoosable(item)) {
        openSubmenu(root, pos, true);
        return;
    }
    closePopupsOf(root);
    if ((rs = stateOf<MenuState>(root)) != nullptr) {
        rs->highlighted = pos;
    }
    WinSetFocus(HWND_DESKTOP, root);
}

void arrowKey(HWND hwnd, USHORT vk) {
    Window* w = windowOf(hwnd);
    MenuState* s = stateOf<MenuState>(hwnd);
    if (w == nullptr || s == nullptr) {
        return;
    }
    LONG hl = s->highlighted;
    bool highlightedSubmenu = hl >= 0 && hl < static_cast<LONG>(s->shown->size()) &&
                              hasSubmenu((*s->shown)[static_cast<size_t>(hl)]);
    if (layoutOf(*w, *s) != MenuLayout::Column) {
        if (vk == VK_LEFT || vk == VK_RIGHT) {
            s->highlighted = stepPosition(*s->shown, hl, vk == VK_RIGHT ? +1 : -1);
        } else if (vk == VK_DOWN && highlightedSubmenu) {
            openSubmenu(hwnd, hl, true);
        }
        return;
    }
    if (vk == VK_UP || vk == VK_DOWN) {
        s->highlighted = stepPosition(*s->shown, hl, vk == VK_DOWN ? +1 : -1);
        return;
    }
    if (vk == VK_RIGHT && highlightedSubmenu) {
        openSubmenu(hwnd, hl, true);
        return;
    }
    if (!isPopup(*s)) {
        return;
    }
    MenuState* os = stateOf<MenuState>(s->opener);
    Window* ow = windowOf(s->opener);
    if (os == nullptr || ow == nullptr) {
        return;
    }
    if (isPopup(*os)) {
        if (vk == VK_LEFT) {
            backOut(hwnd);
        }
    } else if (layoutOf(*ow, *os) == MenuLayout::Bar) {
        moveAlongBar(s->opener, vk == VK_RIGHT ? +1 : -1);
    }
}

// A key for a menu in menu mode. Every key is the menu's while it has the
// keyboard.
MRESULT menuKey(HWND hwnd, USHORT flags, USHORT ch, USHORT vk) {
    HWND root = rootOf(hwnd);
    MenuState* rs = stateOf<MenuState>(root);
    MenuState* s = stateOf<MenuState>(hwnd);
    if (rs == nullptr || s == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    if ((flags & KC_VIRTUALKEY) && vk == VK_ALT) {
        if (flags & KC_KEYUP) {
            if (rs->altAlone || (flags & KC_LONEKEY)) {
                endMenuMode(root, true);
            }
        } else if (!(flags & KC_PREVDOWN)) {
            rs->altAlone = true;
        }
        return MRFROMSHORT(TRUE);
    }
    rs->altAlone = false;
    if (flags & KC_KEYUP) {
        return MRFROMSHORT(TRUE);
    }
    if (flags & KC_VIRTUALKEY) {
        switch (vk) {
            case VK_ESC:
                if (isPopup(*s)) {
                    backOut(hwnd);
                } else {
                    endMenuMode(root, true);
                }
                return MRFROMSHORT(TRUE);
            case VK_F10:
                endMenuMode(root, true);
                return MRFROMSHORT(TRUE);
            case VK_ENTER:
            case VK_NEWLINE:
                activateItem(hwnd, s->highlighted);
                return MRFROMSHORT(TRUE);
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                arrowKey(hwnd, vk);
                return MRFROMSHORT(TRUE);
            default:
                break;
        }
    }
    if (flags & KC_CHAR) {
        LONG pos = mnemonicPosition(*s->shown, ch);
        if (pos >= 0) {
            s->highlighted = pos;
            activateItem(hwnd, pos);
        }
    }
    return MRFROMSHORT(TRUE);
}

}  // namespace

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s == nullptr || !menuInMenuMode(hwnd)) {
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    return menuKey(hwnd, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
}

namespace {

// --- the frame's keys ----------------------------------------------------------------
// The keys that no window of a frame uses reach the frame (a window passes
// them to its owner), which offers them to its action bar: F10, a lone Alt and
// Alt with a mnemonic start the menu.

bool frameKey(HWND bar, MenuState& s, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2);
    USHORT vk = SHORT2FROMMP(mp2);
    if (!core::acceptsInput(bar)) {
        return false;
    }
    if ((flags & KC_VIRTUALKEY) && vk == VK_ALT) {
        if (flags & KC_KEYUP) {
            bool lone = s.altAlone || (flags & KC_LONEKEY);
            s.altAlone = false;
            if (lone) {
                startKeyboardMenuMode(bar);
                return true;
            }
        } else if (!(flags & KC_PREVDOWN)) {
            s.altAlone = true;
        }
        return false;
    }
    s.altAlone = false;
    if (flags & KC_KEYUP) {
        return false;
    }
    if ((flags & KC_VIRTUALKEY) && vk == VK_F10 && !(flags & (KC_SHIFT | KC_CTRL | KC_ALT))) {
        startKeyboardMenuMode(bar);
        return true;
    }
    if ((flags & KC_ALT) && (flags & KC_CHAR) && !(flags & KC_CTRL)) {
        LONG pos = mnemonicPosition(*s.shown, ch);
        if (pos >= 0) {
            enterMenuMode(bar);
            s.highlighted = pos;
            activateItem(bar, pos);
            return true;
        }
    }
    return false;
}

}  // namespace

}  // namespace pm::controls::menu_detail

namespace pm::controls {

using core::Window;
using menu_detail::frameKey;

bool openSystemMenuByKeys(HWND sysMenu) {
    using namespace menu_detail;
    MenuState* s = stateOf<MenuState>(sysMenu);
    if (s == nullptr || s->shown->empty() || !core::acceptsInput(sysMenu)) {
        return false;
    }
    enterMenuMode(sysMenu);
    s->highlighted = 0;
    return openSubmenu(sysMenu, 0, true);
}

bool offerFrameKey(HWND bar, MPARAM mp1, MPARAM mp2) {
    Window* w = windowOf(bar);
    MenuState* s = stateOf<MenuState>(bar);
    if (w == nullptr || s == nullptr || !(w->style & MS_ACTIONBAR)) {
        return false;
    }
    // The frame's key works on the bar as a message to it would.
    menu_detail::RepaintChanges repaint(bar);
    return frameKey(bar, *s, mp1, mp2);
}

}  // namespace pm::controls
