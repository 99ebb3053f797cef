// The menu's pop-ups and menu mode: opening a submenu as a pop-up, closing
// the chain of pop-ups, choosing an item, and the activation and focus that
// an open pop-up takes from the frame and gives back.
//
// Menu mode: F10 or a lone Alt in the frame highlights the first action-bar
// item and gives the bar the keyboard; Alt and a mnemonic opens that item's
// submenu at once. An open pop-up takes the activation and the focus, so its
// keys reach it and a click in any other window (which activates that
// window) closes the menu. When menu mode ends the focus goes back to where
// it was before.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/menu_internal.h"
#include "controls/menu_items.h"
#include "core/fonts.h"
#include "core/presparams.h"

namespace pm::controls::menu_detail {

using core::Window;

// The menu that a pop-up belongs to: follow the openers up. NULLHANDLE for a
// pop-up whose menu is gone.
HWND rootOf(HWND hwnd) {
    HWND at = hwnd;
    for (MenuState* s = stateOf<MenuState>(at); s != nullptr; s = stateOf<MenuState>(at)) {
        if (!isPopup(*s)) {
            return at;
        }
        at = s->opener;
    }
    return NULLHANDLE;
}

namespace {

// True for the root menu itself and every pop-up open from it.
bool inChain(HWND root, HWND hwnd) {
    if (hwnd == NULLHANDLE || root == NULLHANDLE) {
        return false;
    }
    if (hwnd == root) {
        return true;
    }
    MenuState* s = stateOf<MenuState>(hwnd);
    return s != nullptr && isPopup(*s) && rootOf(hwnd) == root;
}

}  // namespace

// --- menu mode and pop-ups ---------------------------------------------------------

void enterMenuMode(HWND root) {
    MenuState* s = stateOf<MenuState>(root);
    if (s == nullptr || s->menuMode) {
        return;
    }
    s->menuMode = true;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    s->focusBefore = inChain(root, focus) ? NULLHANDLE : focus;
}

// Closes the pop-ups open from a menu window, innermost first, so that each
// hands the activation back to the one that opened it.
void closePopupsOf(HWND hwnd) {
    std::vector<HWND> chain;
    for (MenuState* s = stateOf<MenuState>(hwnd); s != nullptr && s->popup != NULLHANDLE;
         s = stateOf<MenuState>(chain.back())) {
        if (windowOf(s->popup) == nullptr || chain.size() > 64) {
            break;
        }
        chain.push_back(s->popup);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        WinDestroyWindow(*it);
    }
    if (MenuState* s = stateOf<MenuState>(hwnd)) {
        s->popup = NULLHANDLE;
    }
}

// Leaves menu mode and closes every pop-up. With restoreFocus the focus goes
// back to where it was before, if it is still inside the menu; without, the
// focus is on its way somewhere else already.
void endMenuMode(HWND root, bool restoreFocus) {
    MenuState* s = stateOf<MenuState>(root);
    if (s == nullptr) {
        return;
    }
    bool wasInMenuMode = s->menuMode || s->popup != NULLHANDLE;
    closePopupsOf(root);
    if ((s = stateOf<MenuState>(root)) == nullptr) {
        return;
    }
    s->menuMode = false;
    s->highlighted = -1;
    s->pressed = -1;
    s->altAlone = false;
    HWND back = s->focusBefore;
    s->focusBefore = NULLHANDLE;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (restoreFocus && wasInMenuMode && back != NULLHANDLE && windowOf(back) != nullptr &&
        (focus == NULLHANDLE || inChain(root, focus))) {
        WinSetFocus(HWND_DESKTOP, back);
    }
}

// Opens the submenu of an item as a pop-up: below an item of a row, beside
// an item of a column, kept on the screen.
bool openSubmenu(HWND hwnd, LONG pos, bool highlightFirst) {
    Window* w = windowOf(hwnd);
    MenuState* s = stateOf<MenuState>(hwnd);
    if (w == nullptr || s == nullptr || pos < 0 || pos >= static_cast<LONG>(s->shown->size())) {
        return false;
    }
    MenuItem& item = (*s->shown)[static_cast<size_t>(pos)];
    if (!hasSubmenu(item) || !isChoosable(item)) {
        return false;
    }
    HWND root = rootOf(hwnd);
    if (root == NULLHANDLE) {
        return false;
    }
    enterMenuMode(root);
    if (s->popup != NULLHANDLE && s->highlighted == pos && windowOf(s->popup) != nullptr) {
        if (MenuState* open = stateOf<MenuState>(s->popup); open != nullptr && highlightFirst) {
            open->highlighted = stepPosition(*open->shown, -1, +1);
        }
        return true;
    }
    s->highlighted = pos;

    RECTL r = layoutItems(*w, *s)[static_cast<size_t>(pos)];
    bool column = layoutOf(*w, *s) == MenuLayout::Column;
    MenuSize size = popupSize(item.submenu, hwnd);
    POINTL corners[2] = {column ? POINTL{r.xRight, r.yTop} : POINTL{r.xLeft, r.yBottom},
                         column ? POINTL{r.xRight, r.yBottom} : POINTL{r.xLeft, r.yTop}};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, corners, 2);
    LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG x = corners[0].x;
    LONG y = corners[0].y - size.cy;
    if (y < 0) {
        y = corners[1].y;  // no room below: open upwards
    }
    x = std::clamp<LONG>(x, 0, std::max<LONG>(0, screenCx - size.cx));
    y = std::clamp<LONG>(y, 0, std::max<LONG>(0, screenCy - size.cy));

    std::string font = core::fontNameSize(hwnd);
    HWND old = s->popup;
    HWND popup = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", WS_VISIBLE | WS_SAVEBITS, x, y, size.cx, size.cy,
                                 hwnd, HWND_TOP, item.id, nullptr, nullptr);
    MenuState* ps = stateOf<MenuState>(popup);
    if (ps == nullptr) {
        return false;
    }
    ps->opener = hwnd;
    ps->shown = &item.submenu;
    ps->highlighted = highlightFirst ? stepPosition(item.submenu, -1, +1) : -1;
    core::setPresParam(*windowOf(popup), PP_FONTNAMESIZE, font.c_str(), static_cast<ULONG>(font.size() + 1));
    if ((s = stateOf<MenuState>(hwnd)) != nullptr) {
        s->popup = popup;
    }
    // The new pop-up takes the activation before the old one goes, so the
    // activation never falls back to the frame in between.
    WinSetFocus(HWND_DESKTOP, popup);
    if (old != NULLHANDLE && old != popup) {
        closePopupsOf(old);
        WinDestroyWindow(old);
    }
    return true;
}

void choose(HWND hwnd, LONG pos, bool byPointer) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s == nullptr || pos < 0 || pos >= static_cast<LONG>(s->shown->size())) {
        return;
    }
    const MenuItem& item = (*s->shown)[static_cast<size_t>(pos)];
    if (!isChoosable(item)) {
        return;
    }
    if (hasSubmenu(item)) {
        openSubmenu(hwnd, pos, true);
        return;
    }
    HWND root = rootOf(hwnd);
    Window* r = windowOf(root);
    HWND owner = r != nullptr ? r->owner : NULLHANDLE;
    ULONG msg = (item.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND
                : (item.style & MIS_HELP)     ? WM_HELP
                                              : WM_COMMAND;
    USHORT id = item.id;
    endMenuMode(root, true);  // may destroy hwnd: nothing of it is used below
    if (owner != NULLHANDLE) {
        // The command says whether the pointer chose it: a move or size
        // started from the system menu then follows the pointer.
        WinPostMsg(owner, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, byPointer ? TRUE : FALSE));
    }
}

// Opens the item's submenu or chooses the item.
void activateItem(HWND hwnd, LONG pos) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s == nullptr || pos < 0 || pos >= static_cast<LONG>(s->shown->size())) {
        return;
    }
    if (hasSubmenu((*s->shown)[static_cast<size_t>(pos)])) {
        openSubmenu(hwnd, pos, true);
    } else {
        choose(hwnd, pos);
    }
}

// Menu mode by the keyboard: the first item highlighted, the keys to the menu.
void startKeyboardMenuMode(HWND root) {
    MenuState* s = stateOf<MenuState>(root);
    if (s == nullptr) {
        return;
    }
    enterMenuMode(root);
    s->highlighted = stepPosition(*s->shown, -1, +1);
    WinSetFocus(HWND_DESKTOP, root);
}

// --- activation and focus --------------------------------------------------------------

MRESULT onActivate(HWND hwnd, MPARAM mp1, MPARAM) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s != nullptr && isPopup(*s) && !SHORT1FROMMP(mp1)) {
        HWND root = rootOf(hwnd);
        // The window taking the activation is already the active one.
        if (root != NULLHANDLE && !inChain(root, WinQueryActiveWindow(HWND_DESKTOP))) {
            // Closing now would pull the activation back from the window
            // that is taking it; close once the activation has moved.
            WinPostMsg(root, MM_ENDMENUMODE, MPFROM2SHORT(TRUE, 0), MPFROMSHORT(kEndedByClickElsewhere));
        }
    }
    return nullptr;
}

MRESULT onSetFocus(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s != nullptr && !isPopup(*s) && !SHORT1FROMMP(mp2) && s->menuMode && s->popup == NULLHANDLE &&
        !inChain(hwnd, HWNDFROMMP(mp1))) {
        endMenuMode(hwnd, false);  // the keyboard went elsewhere: so does menu mode
    }
    return nullptr;
}

}  // namespace pm::controls::menu_detail
