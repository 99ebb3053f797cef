/*
 * Turns a WM_CHAR into a focus move, a click or a cancel command for the dialog. dialogKey sorts
 * the key by its flags; the helpers take the focused item as their starting point, use stepFrom
 * for the walks that wrap, and act through focusItem or BM_CLICK. No state is kept, so the current
 * focus alone decides where the next walk begins. The result says whether the key was used up,
 * which can be true although nothing moved.
 */
#include "dialogs/keys.h"

#include <algorithm>
#include <vector>

#include "dialogs/items.h"
#include "pmdlg.h"

namespace pm::dialogs {

namespace {

enum class Direction { Forward, Backward };

// The position of the focused control among items, or -1.
long focusIndex(HWND dlg, const std::vector<HWND>& items) {
    HWND item = itemContaining(dlg, WinQueryFocus(HWND_DESKTOP));
    auto at = std::find(items.begin(), items.end(), item);
    return at == items.end() ? -1 : static_cast<long>(at - items.begin());
}

// The n-th item from position from in the direction, wrapping; from -1
// starts before the first (forward) or after the last (backward).
HWND stepFrom(const std::vector<HWND>& items, long from, long n, Direction direction) {
    // The list must not be empty, as size is a divisor below; the callers' loops do not run for an
    // empty one.
    auto size = static_cast<long>(items.size());
    if (from < 0) {
        from = direction == Direction::Forward ? -1 : size;
    }
    long index = direction == Direction::Forward ? from + n : from - n;
    // The remainder of a negative number is negative in C++, hence the added size: one step back
    // from 0 among 5 items gives -1, then 4.
    index = ((index % size) + size) % size;
    return items[static_cast<size_t>(index)];
}

bool isTabStop(HWND item) {
    return (WinQueryWindowULong(item, QWL_STYLE) & WS_TABSTOP) != 0;
}

bool moveTab(HWND dlg, Direction direction) {
    std::vector<HWND> items = itemsOf(dlg);
    long from = focusIndex(dlg, items);
    // Counting up to the full size brings the walk back to the focused control last, so a lone tab
    // stop is given the focus again. Tab is used up even when no item qualifies.
    for (long n = 1; n <= static_cast<long>(items.size()); ++n) {
        HWND item = stepFrom(items, from, n, direction);
        if (isTabStop(item) && canTakeFocus(item)) {
            focusItem(item);
            return true;
        }
    }
    return true;
}

bool moveInGroup(HWND dlg, Direction direction) {
    HWND current = itemContaining(dlg, WinQueryFocus(HWND_DESKTOP));
    if (current == NULLHANDLE) {
        return false;
    }
    std::vector<HWND> group = groupOf(current);
    long from = static_cast<long>(std::find(group.begin(), group.end(), current) - group.begin());
    // Stops one short of the full circle, so the current control is not focused or clicked again;
    // a group of one leaves everything as it is.
    for (long n = 1; n < static_cast<long>(group.size()); ++n) {
        HWND item = stepFrom(group, from, n, direction);
        ULONG code = dialogCode(item);
        if ((code & DLGC_STATIC) || !canTakeFocus(item)) {
            continue;
        }
        focusItem(item);
        // Moving onto a radio button selects it, unless it asks not to be.
        if ((code & DLGC_RADIOBUTTON) && !(WinQueryWindowULong(item, QWL_STYLE) & BS_NOCURSORSELECT)) {
            WinSendMsg(item, BM_CLICK, nullptr, nullptr);
        }
        return true;
    }
    return true;
}

bool pressEnter(HWND dlg) {
    HWND focused = itemContaining(dlg, WinQueryFocus(HWND_DESKTOP));
    // A focused push button wins over the default one. If it is disabled or hidden, the search
    // below goes on to the default button.
    if (focused != NULLHANDLE && (dialogCode(focused) & DLGC_PUSHBUTTON) && canTakeFocus(focused)) {
        WinSendMsg(focused, BM_CLICK, nullptr, nullptr);
        return true;
    }
    for (HWND item : itemsOf(dlg)) {
        if ((dialogCode(item) & DLGC_DEFAULT) && canTakeFocus(item)) {
            WinSendMsg(item, BM_CLICK, nullptr, nullptr);
            return true;
        }
    }
    return false;
}

// What a mnemonic does to the control that has it.
void actOnMnemonic(const std::vector<HWND>& items, size_t index) {
    HWND item = items[index];
    ULONG code = dialogCode(item);
    if (code & DLGC_STATIC) {
        // A label: the control after it takes the focus.
        for (size_t n = 1; n < items.size(); ++n) {
            HWND next = items[(index + n) % items.size()];
            if (!(dialogCode(next) & DLGC_STATIC) && canTakeFocus(next)) {
                focusItem(next);
                return;
            }
        }
        return;
    }
    // A push button is clicked without being given the focus here; other buttons get the focus
    // first and then the click, and the remaining controls only the focus.
    if (code & DLGC_PUSHBUTTON) {
        WinSendMsg(item, BM_CLICK, nullptr, nullptr);
        return;
    }
    focusItem(item);
    if (code & DLGC_BUTTON) {
        WinSendMsg(item, BM_CLICK, nullptr, nullptr);
    }
}

bool matchMnemonic(HWND dlg, USHORT ch) {
    std::vector<HWND> items = itemsOf(dlg);
    long from = focusIndex(dlg, items);
    // Start after the focus, so that a letter shared by several controls
    // moves through them in turn.
    for (long n = 1; n <= static_cast<long>(items.size()); ++n) {
        HWND item = stepFrom(items, from, n, Direction::Forward);
        // Any answer but null counts as a match. Labels pass canTakeFocus too, since it tests only
        // for visible and enabled, and so they can match for the control after them.
        if (!canTakeFocus(item) || WinSendMsg(item, WM_MATCHMNEMONIC, MPFROMSHORT(ch), nullptr) == nullptr) {
            continue;
        }
        auto index = static_cast<size_t>(std::find(items.begin(), items.end(), item) - items.begin());
        actOnMnemonic(items, index);
        return true;
    }
    return false;
}

}  // namespace

bool dialogKey(HWND dlg, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2);
    USHORT vk = SHORT2FROMMP(mp2);
    // Only the press acts; acting on the release as well would do everything twice.
    if (flags & KC_KEYUP) {
        return false;
    }
    // With Ctrl or Alt held, a virtual key skips the switch, and the character test below refuses
    // it too, so it is left unused.
    bool modified = (flags & (KC_CTRL | KC_ALT)) != 0;
    if ((flags & KC_VIRTUALKEY) && !modified) {
        switch (vk) {
            case VK_TAB:
                return moveTab(dlg, (flags & KC_SHIFT) ? Direction::Backward : Direction::Forward);
            case VK_BACKTAB:
                return moveTab(dlg, Direction::Backward);
            case VK_LEFT:
            case VK_UP:
                return moveInGroup(dlg, Direction::Backward);
            case VK_RIGHT:
            case VK_DOWN:
                return moveInGroup(dlg, Direction::Forward);
            case VK_NEWLINE:
            case VK_ENTER:
                return pressEnter(dlg);
            case VK_ESC:
                // Posted and not sent, so the command is handled after this key's processing has
                // returned.
                WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
                return true;
            default:
                break;
        }
    }
    // Alt is let through and Ctrl is not. Blanks and control codes are no mnemonics, and codes
    // above 0xFF are left out.
    bool character = (flags & KC_CHAR) && !(flags & (KC_VIRTUALKEY | KC_CTRL)) && ch > ' ' && ch <= 0xFF;
    if (character) {
        return matchMnemonic(dlg, ch);
    }
    return false;
}

}  // namespace pm::dialogs
