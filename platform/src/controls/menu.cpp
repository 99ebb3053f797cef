// The menu (WC_MENU): a frame's action bar, its title-bar buttons (system
// menu, minimise and maximise) and the pop-ups that submenus open into.
//
// Choosing an item posts WM_COMMAND (WM_SYSCOMMAND for a MIS_SYSCOMMAND item,
// WM_HELP for a MIS_HELP item) with the item's id and CMDSRC_MENU to the
// owner of the menu the item belongs to; the frame passes WM_COMMAND on to
// its client.
//
// Menu mode: F10 or a lone Alt in the frame highlights the first action-bar
// item and gives the bar the keyboard; Alt and a mnemonic opens that item's
// submenu at once. An open pop-up takes the activation and the focus, so its
// keys reach it and a click in any other window (which activates that
// window) closes the menu. When menu mode ends the focus goes back to where
// it was before.
//
// Messages that name an item take MPFROM2SHORT(id, fIncludeSubmenus) in mp1,
// except MM_QUERYITEMTEXT (MPFROM2SHORT(id, cchMax), the buffer in mp2),
// MM_QUERYITEMTEXTLENGTH and MM_SETITEMTEXT (the id alone, submenus always
// searched). Replies that are positions or ids are sign-extended, so
// MIT_NONE and MIT_ERROR arrive as -1 however the caller reads them.
#include "controls/menu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "controls/menu_items.h"
#include "core/builtin.h"
#include "core/desktop.h"
#include "core/fonts.h"
#include "core/input.h"
#include "core/presparams.h"
#include "pmdlg.h"

namespace pm::controls {

using core::desktop;
using core::Window;

namespace {

// mp2 of the MM_ENDMENUMODE that a pop-up posts when another window takes
// the activation away from it: a click elsewhere.
constexpr USHORT kEndedByClickElsewhere = 1;

MRESULT reply(LONG value) {
    return MRFROMLONG(value);
}

Window* self(HWND hwnd) {
    return desktop().find(hwnd);
}

MenuState* stateOf(HWND hwnd) {
    Window* w = self(hwnd);
    return w == nullptr ? nullptr : w->controlAs<MenuState>();
}

// The item under the pointer position that a mouse message carries in mp1.
LONG itemUnder(HWND hwnd, MPARAM point) {
    Window* w = self(hwnd);
    MenuState* s = stateOf(hwnd);
    if (w == nullptr || s == nullptr) {
        return -1;
    }
    return itemAt(*w, *s, static_cast<SHORT>(SHORT1FROMMP(point)), static_cast<SHORT>(SHORT2FROMMP(point)));
}

bool isPopup(const MenuState& s) {
    return s.opener != NULLHANDLE;
}

// The menu that a pop-up belongs to: follow the openers up. NULLHANDLE for a
// pop-up whose menu is gone.
HWND rootOf(HWND hwnd) {
    HWND at = hwnd;
    for (MenuState* s = stateOf(at); s != nullptr; s = stateOf(at)) {
        if (!isPopup(*s)) {
            return at;
        }
        at = s->opener;
    }
    return NULLHANDLE;
}

// True for the root menu itself and every pop-up open from it.
bool inChain(HWND root, HWND hwnd) {
    if (hwnd == NULLHANDLE || root == NULLHANDLE) {
        return false;
    }
    if (hwnd == root) {
        return true;
    }
    MenuState* s = stateOf(hwnd);
    return s != nullptr && isPopup(*s) && rootOf(hwnd) == root;
}

// --- menu mode and pop-ups ---------------------------------------------------------

void enterMenuMode(HWND root) {
    MenuState* s = stateOf(root);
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
    for (MenuState* s = stateOf(hwnd); s != nullptr && s->popup != NULLHANDLE; s = stateOf(chain.back())) {
        if (self(s->popup) == nullptr || chain.size() > 64) {
            break;
        }
        chain.push_back(s->popup);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        WinDestroyWindow(*it);
    }
    if (MenuState* s = stateOf(hwnd)) {
        s->popup = NULLHANDLE;
    }
}

// Leaves menu mode and closes every pop-up. With restoreFocus the focus goes
// back to where it was before, if it is still inside the menu; without, the
// focus is on its way somewhere else already.
void endMenuMode(HWND root, bool restoreFocus) {
    MenuState* s = stateOf(root);
    if (s == nullptr) {
        return;
    }
    bool wasInMenuMode = s->menuMode || s->popup != NULLHANDLE;
    closePopupsOf(root);
    if ((s = stateOf(root)) == nullptr) {
        return;
    }
    s->menuMode = false;
    s->highlighted = -1;
    s->pressed = -1;
    s->altAlone = false;
    HWND back = s->focusBefore;
    s->focusBefore = NULLHANDLE;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (restoreFocus && wasInMenuMode && back != NULLHANDLE && self(back) != nullptr &&
        (focus == NULLHANDLE || inChain(root, focus))) {
        WinSetFocus(HWND_DESKTOP, back);
    }
}

// Opens the submenu of an item as a pop-up: below an item of a row, beside
// an item of a column, kept on the screen.
bool openSubmenu(HWND hwnd, LONG pos, bool highlightFirst) {
    Window* w = self(hwnd);
    MenuState* s = stateOf(hwnd);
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
    if (s->popup != NULLHANDLE && s->highlighted == pos && self(s->popup) != nullptr) {
        if (MenuState* open = stateOf(s->popup); open != nullptr && highlightFirst) {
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
    MenuState* ps = stateOf(popup);
    if (ps == nullptr) {
        return false;
    }
    ps->opener = hwnd;
    ps->shown = &item.submenu;
    ps->highlighted = highlightFirst ? stepPosition(item.submenu, -1, +1) : -1;
    core::setPresParam(*self(popup), PP_FONTNAMESIZE, font.c_str(), static_cast<ULONG>(font.size() + 1));
    if ((s = stateOf(hwnd)) != nullptr) {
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

void choose(HWND hwnd, LONG pos) {
    MenuState* s = stateOf(hwnd);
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
    Window* r = self(root);
    HWND owner = r != nullptr ? r->owner : NULLHANDLE;
    ULONG msg = (item.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND
                : (item.style & MIS_HELP)     ? WM_HELP
                                              : WM_COMMAND;
    USHORT id = item.id;
    endMenuMode(root, true);  // may destroy hwnd: nothing of it is used below
    if (owner != NULLHANDLE) {
        WinPostMsg(owner, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    }
}

// Opens the item's submenu or chooses the item.
void activateItem(HWND hwnd, LONG pos) {
    MenuState* s = stateOf(hwnd);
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
    MenuState* s = stateOf(root);
    if (s == nullptr) {
        return;
    }
    enterMenuMode(root);
    s->highlighted = stepPosition(*s->shown, -1, +1);
    WinSetFocus(HWND_DESKTOP, root);
}

// Esc in a pop-up: back to the menu that opened it, which keeps the keyboard.
void backOut(HWND popup) {
    MenuState* s = stateOf(popup);
    if (s == nullptr) {
        return;
    }
    HWND opener = s->opener;
    closePopupsOf(opener);  // destroys popup
    MenuState* os = stateOf(opener);
    if (os != nullptr && !isPopup(*os)) {
        WinSetFocus(HWND_DESKTOP, opener);
    }
}

// Left or Right in a pop-up of an action bar: on to the neighbouring item of
// the bar, opening its submenu.
void moveAlongBar(HWND root, int delta) {
    MenuState* rs = stateOf(root);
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
    if ((rs = stateOf(root)) != nullptr) {
        rs->highlighted = pos;
    }
    WinSetFocus(HWND_DESKTOP, root);
}

void arrowKey(HWND hwnd, USHORT vk) {
    Window* w = self(hwnd);
    MenuState* s = stateOf(hwnd);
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
    MenuState* os = stateOf(s->opener);
    Window* ow = self(s->opener);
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
    MenuState* rs = stateOf(root);
    MenuState* s = stateOf(hwnd);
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

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MenuState* s = stateOf(hwnd);
    if (s == nullptr || !menuInMenuMode(hwnd)) {
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    return menuKey(hwnd, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
}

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

// --- the mouse -------------------------------------------------------------------------

// A click in another window took the activation from an open pop-up. When
// that click landed on the action-bar item whose pop-up it closed, it closes
// the menu only, as a second click on an open item does, instead of opening
// it again.
void noteClosingClick(HWND root, LONG openItem) {
    MenuState* s = stateOf(root);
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
    MenuState* s = stateOf(hwnd);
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
        choose(hwnd, pos);
        return MRFROMSHORT(TRUE);
    }
    if (!isPopup(*s) && !s->menuMode) {
        s->highlighted = -1;
    }
    return MRFROMSHORT(TRUE);
}

MRESULT onMouseMove(HWND hwnd, MPARAM mp1) {
    MenuState* s = stateOf(hwnd);
    if (s != nullptr && isPopup(*s)) {
        LONG pos = itemUnder(hwnd, mp1);
        if (pos >= 0 && isSelectable((*s->shown)[static_cast<size_t>(pos)])) {
            s->highlighted = pos;
        }
    }
    return MRFROMSHORT(TRUE);
}

// --- activation and focus --------------------------------------------------------------

MRESULT onActivate(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MenuState* s = stateOf(hwnd);
    if (s != nullptr && isPopup(*s) && !SHORT1FROMMP(mp1)) {
        HWND root = rootOf(hwnd);
        if (root != NULLHANDLE && !inChain(root, HWNDFROMMP(mp2))) {
            // Closing now would pull the activation back from the window
            // that is taking it; close once the activation has moved.
            WinPostMsg(root, MM_ENDMENUMODE, MPFROM2SHORT(TRUE, 0), MPFROMSHORT(kEndedByClickElsewhere));
        }
    }
    return nullptr;
}

MRESULT onSetFocus(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MenuState* s = stateOf(hwnd);
    if (s != nullptr && !isPopup(*s) && !SHORT1FROMMP(mp2) && s->menuMode && s->popup == NULLHANDLE &&
        !inChain(hwnd, HWNDFROMMP(mp1))) {
        endMenuMode(hwnd, false);  // the keyboard went elsewhere: so does menu mode
    }
    return nullptr;
}

// --- messages ---------------------------------------------------------------------------

MRESULT onCreate(HWND hwnd, MPARAM mp1) {
    Window* w = self(hwnd);
    if (w == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    auto state = std::make_unique<MenuState>();
    if (const auto* t = static_cast<PCMENUTEMPLATEDEF>(mp1)) {
        state->items = itemsFromTemplate(t->aItems, t->cItems);
    }
    w->control = std::move(state);
    return nullptr;
}

void onDestroy(HWND hwnd) {
    MenuState* s = stateOf(hwnd);
    if (s == nullptr) {
        return;
    }
    closePopupsOf(hwnd);
    if ((s = stateOf(hwnd)) == nullptr) {
        return;
    }
    if (isPopup(*s)) {
        if (MenuState* os = stateOf(s->opener); os != nullptr && os->popup == hwnd) {
            os->popup = NULLHANDLE;
        }
    }
}

MRESULT insertItem(HWND hwnd, MenuState& s, const MENUITEM* mi, PCSZ text) {
    if (mi == nullptr) {
        return reply(MIT_ERROR);
    }
    MenuItem item;
    item.text = text != nullptr ? text : "";
    item.id = mi->id;
    item.style = mi->afStyle;
    item.attribute = mi->afAttribute;
    if ((mi->afStyle & MIS_SUBMENU) && mi->hwndSubMenu != NULLHANDLE) {
        if (MenuState* sub = stateOf(mi->hwndSubMenu)) {
            item.submenu = *sub->shown;
        }
    }
    closePopupsOf(hwnd);  // their submenus may move
    std::vector<MenuItem>& list = *s.shown;
    LONG pos = mi->iPosition;
    if (pos < 0 || pos > static_cast<LONG>(list.size())) {
        pos = static_cast<LONG>(list.size());
    }
    list.insert(list.begin() + pos, std::move(item));
    if (s.highlighted >= pos) {
        ++s.highlighted;
    }
    return reply(pos);
}

MRESULT deleteItem(HWND hwnd, MenuState& s, USHORT id, bool deep) {
    closePopupsOf(hwnd);
    auto found = findItem(*s.shown, id, deep);
    if (!found) {
        return reply(MIT_ERROR);
    }
    found->list->erase(found->list->begin() + static_cast<LONG>(found->position));
    if (found->list == s.shown) {
        auto pos = static_cast<LONG>(found->position);
        if (s.highlighted == pos) {
            s.highlighted = -1;
        } else if (s.highlighted > pos) {
            --s.highlighted;
        }
    }
    return reply(static_cast<LONG>(found->list->size()));
}

MRESULT queryItem(HWND hwnd, MenuState& s, USHORT id, bool deep, MENUITEM* mi) {
    auto found = findItem(*s.shown, id, deep);
    if (!found || mi == nullptr) {
        return reply(FALSE);
    }
    const MenuItem& item = found->item();
    mi->iPosition = static_cast<SHORT>(found->position);
    mi->afStyle = item.style;
    mi->afAttribute = item.attribute;
    mi->id = item.id;
    mi->hItem = 0;
    mi->hwndSubMenu = NULLHANDLE;
    for (HWND at = hwnd; MenuState* open = stateOf(at);) {
        if (open->shown == &item.submenu && at != hwnd) {
            mi->hwndSubMenu = at;
            break;
        }
        if (open->popup == NULLHANDLE) {
            break;
        }
        at = open->popup;
    }
    return reply(TRUE);
}

MRESULT queryItemText(MenuState& s, USHORT id, LONG cchMax, PSZ buffer) {
    if (buffer == nullptr || cchMax <= 0) {
        return reply(0);
    }
    buffer[0] = '\0';
    auto found = findItem(*s.shown, id, true);
    if (!found) {
        return reply(0);
    }
    const std::string& text = found->item().text;
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return reply(static_cast<LONG>(n));
}

MRESULT queryItemRect(HWND hwnd, MenuState& s, USHORT id, PRECTL rect) {
    Window* w = self(hwnd);
    LONG pos = topLevelPosition(*s.shown, id, false);
    if (w == nullptr || rect == nullptr || pos < 0) {
        return reply(FALSE);
    }
    *rect = layoutItems(*w, s)[static_cast<size_t>(pos)];
    return reply(TRUE);
}

MRESULT EXPENTRY menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        return onCreate(hwnd, mp1);
    }
    MenuState* s = stateOf(hwnd);
    if (s == nullptr) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    USHORT id = SHORT1FROMMP(mp1);
    bool deep = SHORT2FROMMP(mp1) != 0;
    switch (msg) {
        case WM_DESTROY:
            onDestroy(hwnd);
            return nullptr;
        case MM_QUERYITEMCOUNT:
            return reply(static_cast<LONG>(s->shown->size()));
        case MM_INSERTITEM:
            return insertItem(hwnd, *s, static_cast<const MENUITEM*>(mp1), static_cast<PCSZ>(mp2));
        case MM_DELETEITEM:
        case MM_REMOVEITEM:
            return deleteItem(hwnd, *s, id, deep);
        case MM_QUERYITEM:
            return queryItem(hwnd, *s, id, deep, static_cast<MENUITEM*>(mp2));
        case MM_SETITEM: {
            const auto* mi = static_cast<const MENUITEM*>(mp2);
            auto found = mi != nullptr ? findItem(*s->shown, mi->id, deep) : std::nullopt;
            if (!found) {
                return reply(FALSE);
            }
            found->item().style = mi->afStyle;
            found->item().attribute = mi->afAttribute;
            return reply(TRUE);
        }
        case MM_QUERYITEMTEXT:
            return queryItemText(*s, id, static_cast<SHORT>(SHORT2FROMMP(mp1)), static_cast<PSZ>(mp2));
        case MM_QUERYITEMTEXTLENGTH: {
            auto found = findItem(*s->shown, id, true);
            return reply(found ? static_cast<LONG>(found->item().text.size()) : 0);
        }
        case MM_SETITEMTEXT: {
            auto found = findItem(*s->shown, id, true);
            if (!found) {
                return reply(FALSE);
            }
            found->item().text = mp2 != nullptr ? static_cast<PCSZ>(mp2) : "";
            return reply(TRUE);
        }
        case MM_ITEMPOSITIONFROMID: {
            auto found = findItem(*s->shown, id, deep);
            return reply(found ? static_cast<LONG>(found->position) : MIT_NONE);
        }
        case MM_ITEMIDFROMPOSITION: {
            auto pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
            if (pos < 0 || pos >= static_cast<LONG>(s->shown->size())) {
                return reply(MIT_ERROR);
            }
            return reply((*s->shown)[static_cast<size_t>(pos)].id);
        }
        case MM_QUERYITEMATTR: {
            auto found = findItem(*s->shown, id, deep);
            return reply(found ? found->item().attribute & SHORT1FROMMP(mp2) : 0);
        }
        case MM_SETITEMATTR: {
            auto found = findItem(*s->shown, id, deep);
            if (!found) {
                return reply(FALSE);
            }
            USHORT mask = SHORT1FROMMP(mp2);
            USHORT& attr = found->item().attribute;
            attr = static_cast<USHORT>((attr & ~mask) | (SHORT2FROMMP(mp2) & mask));
            return reply(TRUE);
        }
        case MM_ISITEMVALID: {
            auto found = findItem(*s->shown, id, deep);
            return reply(found && found->enclosingEnabled && isChoosable(found->item()) ? TRUE : FALSE);
        }
        case MM_SELECTITEM: {
            if (static_cast<SHORT>(id) == MIT_NONE) {
                s->highlighted = -1;
                return reply(TRUE);
            }
            LONG pos = topLevelPosition(*s->shown, id, deep);
            if (pos < 0) {
                return reply(FALSE);
            }
            s->highlighted = pos;
            return reply(TRUE);
        }
        case MM_QUERYSELITEMID: {
            LONG hl = s->highlighted;
            return reply(hl >= 0 && hl < static_cast<LONG>(s->shown->size())
                             ? (*s->shown)[static_cast<size_t>(hl)].id
                             : MIT_NONE);
        }
        case MM_QUERYITEMRECT:
            return queryItemRect(hwnd, *s, id, static_cast<PRECTL>(mp2));
        case MM_STARTMENUMODE: {
            HWND root = rootOf(hwnd);
            startKeyboardMenuMode(root);
            if (MenuState* rs = stateOf(root); rs != nullptr && SHORT1FROMMP(mp1)) {
                LONG hl = rs->highlighted;
                if (hl >= 0 && hasSubmenu((*rs->shown)[static_cast<size_t>(hl)])) {
                    openSubmenu(root, hl, true);
                }
            }
            return reply(TRUE);
        }
        case MM_ENDMENUMODE: {
            HWND root = rootOf(hwnd);
            MenuState* rs = stateOf(root);
            LONG openItem = rs != nullptr && rs->popup != NULLHANDLE ? rs->highlighted : -1;
            endMenuMode(root, true);
            if (SHORT1FROMMP(mp2) == kEndedByClickElsewhere) {
                noteClosingClick(root, openItem);
            }
            return reply(TRUE);
        }
        case WM_CHAR:
            return onChar(hwnd, mp1, mp2);
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK:
        case WM_BUTTON1UP:
            return onButton(hwnd, msg, mp1);
        case WM_MOUSEMOVE:
            return onMouseMove(hwnd, mp1);
        case WM_ACTIVATE:
            return onActivate(hwnd, mp1, mp2);
        case WM_SETFOCUS:
            return onSetFocus(hwnd, mp1, mp2);
        case WM_QUERYDLGCODE:
            return reply(DLGC_MENU);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

const core::BuiltinClass kMenuClass{WC_MENU, menuProc, CS_SYNCPAINT | CS_CLIPSIBLINGS,
                                    core::kBuiltinWindowWords};

}  // namespace

const MenuState* menuState(HWND menu) {
    return stateOf(menu);
}

bool offerFrameKey(HWND bar, MPARAM mp1, MPARAM mp2) {
    Window* w = self(bar);
    MenuState* s = stateOf(bar);
    return w != nullptr && s != nullptr && (w->style & MS_ACTIONBAR) && frameKey(bar, *s, mp1, mp2);
}

std::vector<RECTL> menuItemRects(HWND menu) {
    Window* w = self(menu);
    MenuState* s = stateOf(menu);
    return w == nullptr || s == nullptr ? std::vector<RECTL>{} : layoutItems(*w, *s);
}

HWND openMenuPopup(HWND menu) {
    HWND innermost = NULLHANDLE;
    for (MenuState* s = stateOf(menu); s != nullptr && s->popup != NULLHANDLE; s = stateOf(s->popup)) {
        if (self(s->popup) == nullptr) {
            break;
        }
        innermost = s->popup;
    }
    return innermost;
}

bool menuInMenuMode(HWND menu) {
    MenuState* s = stateOf(rootOf(menu));
    return s != nullptr && (s->menuMode || s->popup != NULLHANDLE);
}

}  // namespace pm::controls
