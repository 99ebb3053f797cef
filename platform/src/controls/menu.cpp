// The menu (WC_MENU): a frame's action bar, its title-bar buttons (system
// menu, minimise and maximise) and the pop-ups that submenus open into.
//
// Choosing an item posts WM_COMMAND (WM_SYSCOMMAND for a MIS_SYSCOMMAND item,
// WM_HELP for a MIS_HELP item) with the item's id and CMDSRC_MENU to the
// owner of the menu the item belongs to; the frame passes WM_COMMAND on to
// its client.
//
// Messages that name an item take MPFROM2SHORT(id, fIncludeSubmenus) in mp1,
// except MM_QUERYITEMTEXT (MPFROM2SHORT(id, cchMax), the buffer in mp2),
// MM_QUERYITEMTEXTLENGTH and MM_SETITEMTEXT (the id alone, submenus always
// searched). Replies that are positions or ids are sign-extended, so
// MIT_NONE and MIT_ERROR arrive as -1 however the caller reads them.
//
// This file has the window procedure and the MM_ item messages; pop-ups and
// menu mode (menu_popup.cpp), the keyboard (menu_keys.cpp) and the mouse
// (menu_mouse.cpp) have files of their own.
#include "controls/menu.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "controls/menu_internal.h"
#include "controls/menu_items.h"
#include "core/builtin.h"
#include "pmdlg.h"

namespace pm::controls::menu_detail {

using core::Window;

namespace {

MRESULT reply(LONG value) {
    return MRFROMLONG(value);
}

// Attaches the state that every later message relies on. TRUE from WM_CREATE refuses the window,
// nullptr (FALSE) lets creation go on. A null mp1 is no error: the menu starts empty and is filled
// with MM_INSERTITEM. The window owns the state through w->control.
MRESULT onCreate(HWND hwnd, MPARAM mp1) {
    Window* w = windowOf(hwnd);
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

// Takes down the pop-ups below this menu first, then unhooks the menu from the one that opened it,
// so that no opener keeps the handle of a destroyed pop-up.
void onDestroy(HWND hwnd) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s == nullptr) {
        return;
    }
    closePopupsOf(hwnd);
    // Closing pop-ups destroys windows, so the state is looked up afresh instead of trusting the
    // pointer from before the call.
    if ((s = stateOf<MenuState>(hwnd)) == nullptr) {
        return;
    }
    if (isPopup(*s)) {
        // The opener's link is cleared only while it still names this window; if it already names
        // another pop-up, that one stays linked.
        if (MenuState* os = stateOf<MenuState>(s->opener); os != nullptr && os->popup == hwnd) {
            os->popup = NULLHANDLE;
        }
    }
}

// Inserts into the list the window shows, which for a pop-up is the submenu inside its opener's
// item. The reply is the position the item really got.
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
        if (MenuState* sub = stateOf<MenuState>(mi->hwndSubMenu)) {
            // The submenu window serves only as a source: its items are copied into the new item,
            // and later changes to that window don't reach this menu.
            item.submenu = *sub->shown;
        }
    }
    closePopupsOf(hwnd);  // their submenus may move
    std::vector<MenuItem>& list = *s.shown;
    LONG pos = mi->iPosition;
    // A negative position or one past the end appends: with 3 items, both -1 and 7 become 3.
    if (pos < 0 || pos > static_cast<LONG>(list.size())) {
        pos = static_cast<LONG>(list.size());
    }
    list.insert(list.begin() + pos, std::move(item));
    // Keeps the highlight on the same item, not the same number: with item 2 highlighted, an
    // insertion at 1 makes it 3. A highlight of -1 is below any position and stays none.
    if (s.highlighted >= pos) {
        ++s.highlighted;
    }
    return reply(pos);
}

// Removes an item together with the submenu it holds. The reply counts the items left in the list
// that held it, which after a deep search may be a submenu and not the list shown.
MRESULT deleteItem(HWND hwnd, MenuState& s, USHORT id, bool deep) {
    // An open pop-up's shown points at the submenu vector inside an item, and erasing shifts or
    // destroys items, so pop-ups must be gone before the list changes. This happens even when the
    // id turns out to be unknown.
    closePopupsOf(hwnd);
    auto found = findItem(*s.shown, id, deep);
    if (!found) {
        return reply(MIT_ERROR);
    }
    found->list->erase(found->list->begin() + static_cast<LONG>(found->position));
    // The highlight counts positions in the shown list only, so a deletion inside a submenu leaves
    // it alone. With 3 highlighted, deleting 1 gives 2 and deleting 3 gives -1.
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
    // A submenu has a window only while it is open, so the handle is found by following the popup
    // links down from this menu until one shows this very vector. The comparison is by address,
    // not by content; a closed submenu reports NULLHANDLE.
    for (HWND at = hwnd; MenuState* open = stateOf<MenuState>(at);) {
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

// cchMax counts the terminating zero, the reply doesn't: "~Open" with cchMax 4 gives "~Op" and 3.
// The mnemonic marker is part of the text returned.
MRESULT queryItemText(MenuState& s, USHORT id, LONG cchMax, PSZ buffer) {
    if (buffer == nullptr || cchMax <= 0) {
        return reply(0);
    }
    // Emptied before the search, so an unknown id leaves a valid empty string in the buffer.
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
    Window* w = windowOf(hwnd);
    // Only the shown list is searched, since an item in a submenu has no place in this window. The
    // position can index the layout directly because layoutItems returns one rectangle for each
    // shown item, in order.
    LONG pos = topLevelPosition(*s.shown, id, false);
    if (w == nullptr || rect == nullptr || pos < 0) {
        return reply(FALSE);
    }
    *rect = layoutItems(*w, s)[static_cast<size_t>(pos)];
    return reply(TRUE);
}

MRESULT handle(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Boils a menu down to what RepaintChanges compares. Ids and the contents of submenus are left
// out, so changing them alone repaints nothing here. A window without menu state gives the default
// looks.
MenuLooks looksOf(HWND hwnd) {
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s == nullptr) {
        return {};
    }
    std::size_t hash = s->shown->size();
    for (const MenuItem& item : *s->shown) {
        hash = hash * 31 + std::hash<std::string>{}(item.text);
        // The style is shifted above the 16 attribute bits so the two don't overlap: attribute
        // 0x4000 with style 0x0010 adds 0x104000.
        hash = hash * 31 + item.attribute + (std::size_t{item.style} << 16);
    }
    return MenuLooks{s->highlighted, s->popup != NULLHANDLE, hash};
}

// Wraps handle so that the handlers need not ask for painting themselves; they change the state
// and the comparison afterwards does the rest. Painting goes around the wrapper, as it is the
// result of such a change.
MRESULT EXPENTRY menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        paintMenu(hwnd);
        return nullptr;
    }
    // The state is attached only during WM_CREATE. A snapshot taken before it would be blank, and
    // any menu made from a template would seem to have changed.
    if (msg == WM_CREATE) {
        return handle(hwnd, msg, mp1, mp2);
    }
    // Its destructor runs after handle has worked out the reply, so it compares the state that the
    // message left behind.
    RepaintChanges repaint(hwnd);
    return handle(hwnd, msg, mp1, mp2);
}

MRESULT handle(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        return onCreate(hwnd, mp1);
    }
    MenuState* s = stateOf<MenuState>(hwnd);
    if (s == nullptr) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    // Decoded up front for the messages that name an item. For the others, such as MM_INSERTITEM
    // with its pointer in mp1, these two values mean nothing and must not be used.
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
            // The id comes from the MENUITEM; of mp1 only the submenu flag counts. Style and
            // attribute are replaced whole, while text, position and submenu stay as they are.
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
            // Read as signed, so 0xFFFF becomes -1 and is turned away by the range check.
            auto pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
            if (pos < 0 || pos >= static_cast<LONG>(s->shown->size())) {
                return reply(MIT_ERROR);
            }
            return reply((*s->shown)[static_cast<size_t>(pos)].id);
        }
        case MM_QUERYITEMATTR: {
            auto found = findItem(*s->shown, id, deep);
            // Gives only the bits asked for in mp2. Zero means either that none of them is set or
            // that there is no such item.
            return reply(found ? found->item().attribute & SHORT1FROMMP(mp2) : 0);
        }
        case MM_SETITEMATTR: {
            auto found = findItem(*s->shown, id, deep);
            if (!found) {
                return reply(FALSE);
            }
            USHORT mask = SHORT1FROMMP(mp2);
            USHORT& attr = found->item().attribute;
            // Bits outside the mask keep their value, whatever the new value holds there:
            // attribute 5, mask 3 and value 6 give 4 | 2 = 6.
            attr = static_cast<USHORT>((attr & ~mask) | (SHORT2FROMMP(mp2) & mask));
            return reply(TRUE);
        }
        case MM_ISITEMVALID: {
            auto found = findItem(*s->shown, id, deep);
            // An enabled item still counts as invalid when a submenu on the way down to it is
            // disabled, since the user couldn't reach it.
            return reply(found && found->enclosingEnabled && isChoosable(found->item()) ? TRUE : FALSE);
        }
        case MM_SELECTITEM: {
            // The id is unsigned, so without the cast 0xFFFF would compare as 65535 and never
            // equal MIT_NONE.
            if (static_cast<SHORT>(id) == MIT_NONE) {
                s->highlighted = -1;
                return reply(TRUE);
            }
            // For an item inside a submenu the highlight goes to the shown item that leads there.
            // Nothing is opened or posted.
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
            // Menu mode is kept in the root's state, so a pop-up that gets this message acts for
            // its root.
            HWND root = rootOf(hwnd);
            startKeyboardMenuMode(root);
            // A nonzero first half of mp1 also opens the submenu of the highlighted item, with its
            // first item highlighted.
            if (MenuState* rs = stateOf<MenuState>(root); rs != nullptr && SHORT1FROMMP(mp1)) {
                LONG hl = rs->highlighted;
                if (hl >= 0 && hasSubmenu((*rs->shown)[static_cast<size_t>(hl)])) {
                    openSubmenu(root, hl, true);
                }
            }
            return reply(TRUE);
        }
        case MM_ENDMENUMODE: {
            HWND root = rootOf(hwnd);
            MenuState* rs = stateOf<MenuState>(root);
            // Taken before endMenuMode, because noteClosingClick needs the item whose pop-up was
            // open when the click came; -1 says none was.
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

RepaintChanges::RepaintChanges(HWND hwnd) {
    // The window itself is recorded first, so it is covered even if the walk from the root doesn't
    // get to it.
    before_.emplace_back(hwnd, looksOf(hwnd));
    // A chain of pop-ups is short; the bound only guards against a loop.
    for (HWND m = rootOf(hwnd); m != NULLHANDLE && before_.size() < 16;) {
        const MenuState* s = stateOf<MenuState>(m);
        if (s == nullptr) {
            break;
        }
        // Already recorded above; a second entry would invalidate it twice.
        if (m != hwnd) {
            before_.emplace_back(m, looksOf(m));
        }
        m = s->popup;
    }
}

RepaintChanges::~RepaintChanges() {
    for (const auto& [menu, looks] : before_) {
        // A menu destroyed in the meantime has no state left and is skipped; its default looks
        // would otherwise pass for a change.
        if (stateOf<MenuState>(menu) != nullptr && looksOf(menu) != looks) {
            WinInvalidateRect(menu, nullptr, FALSE);
        }
    }
}

}  // namespace pm::controls::menu_detail

namespace pm::controls {

using core::Window;
using menu_detail::rootOf;

const MenuState* menuState(HWND menu) {
    return stateOf<MenuState>(menu);
}

std::vector<RECTL> menuItemRects(HWND menu) {
    Window* w = windowOf(menu);
    MenuState* s = stateOf<MenuState>(menu);
    return w == nullptr || s == nullptr ? std::vector<RECTL>{} : layoutItems(*w, *s);
}

// Follows the popup links down from the given menu, which may itself be a pop-up, and stops at a
// link whose window is gone.
HWND openMenuPopup(HWND menu) {
    HWND innermost = NULLHANDLE;
    for (MenuState* s = stateOf<MenuState>(menu); s != nullptr && s->popup != NULLHANDLE;
         s = stateOf<MenuState>(s->popup)) {
        if (windowOf(s->popup) == nullptr) {
            break;
        }
        innermost = s->popup;
    }
    return innermost;
}

bool menuInMenuMode(HWND menu) {
    MenuState* s = stateOf<MenuState>(rootOf(menu));
    // An open pop-up counts as menu mode even when the flag is not set; onChar relies on this to
    // decide whether a key belongs to the menu.
    return s != nullptr && (s->menuMode || s->popup != NULLHANDLE);
}

}  // namespace pm::controls
