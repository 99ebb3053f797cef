// The list box (WC_LISTBOX): rows of text, one or more of them selected.
//
// Replies that are row indexes are signed and sign-extended, so LIT_NONE and
// LIT_ERROR arrive as -1 and -3 however the caller reads the result.
// Notifications go to the owner as WM_CONTROL with the id in the low word and
// the LN_ code in the high word.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/listbox.h"
#include "controls/look.h"
#include "core/builtin.h"
#include "core/desktop.h"
#include "core/presparams.h"
#include "core/textmetrics.h"
#include "pmctl.h"

namespace pm::controls {

using core::desktop;
using core::Window;

namespace {

MRESULT reply(LONG value) {
    return MRFROMLONG(value);
}

// Message words arrive unsigned. The cast to SHORT turns 0xFFFF back into -1, so the LIT_ values
// can share a parameter with row numbers, which reach 32767.
LONG signedShort(MPARAM mp) {
    return static_cast<SHORT>(SHORT1FROMMP(mp));
}

void invalidateAll(HWND hwnd) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// The rows' texts changed: the scroll bar measures them again.
void rowsChanged(HWND hwnd, ListBoxState& s) {
    if (s.widest >= 0) {
        s.widest = -1;
        RECTL bar = rowsArea(hwnd);
        // The strip runs from the window's bottom edge up to where the rows begin: with a border
        // of 2 and a bar of 14, that is y 0 to 16.
        bar.yTop = bar.yBottom;
        bar.yBottom = 0;
        WinInvalidateRect(hwnd, &bar, FALSE);
    }
}

// For a row scrolled out of view, or for cursor -1, rowRect gives an empty rectangle and nothing
// is invalidated, so callers may pass such an index unchecked.
void invalidateRow(HWND hwnd, LONG index) {
    RECTL r = rowRect(hwnd, index);
    if (r.yTop > r.yBottom) {
        WinInvalidateRect(hwnd, &r, FALSE);
    }
}

bool multiple(HWND hwnd) {
    Window* w = windowOf(hwnd);
    return w != nullptr && (w->style & (LS_MULTIPLESEL | LS_EXTENDEDSEL)) != 0;
}

// WinSendMsg returns after the owner has handled the message, and the owner may send messages back
// meanwhile, so callers finish updating rows and cursor first. Without an owner the notification
// is dropped.
void notify(HWND hwnd, USHORT code) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || w->owner == NULLHANDLE) {
        return;
    }
    WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(hwnd));
}

// Counts whole rows: an area 84 pixels high with rows of 16 gives 5. The floor of 1 keeps the page
// keys moving and stops scrollIntoView from scrolling past the wanted row in a tiny window.
LONG visibleRows(HWND hwnd) {
    RECTL area = rowsArea(hwnd);
    LONG height = itemHeight(hwnd);
    return height <= 0 ? 1 : std::max<LONG>(1, (area.yTop - area.yBottom) / height);
}

// Scrolls no further than needed: a row above the top becomes the top, one below becomes the last
// whole row. With 5 visible rows and top 0, row 7 gives top 7 - 5 + 1 = 3.
void scrollIntoView(HWND hwnd, ListBoxState& s, LONG index) {
    LONG rows = visibleRows(hwnd);
    LONG before = s.topIndex;
    if (index < s.topIndex) {
        s.topIndex = index;
    } else if (index >= s.topIndex + rows) {
        s.topIndex = index - rows + 1;
    }
    s.topIndex = std::max<LONG>(0, s.topIndex);
    if (s.topIndex != before) {
        invalidateAll(hwnd);
    }
}

// Selects one row, or with LIT_NONE none; in a single-selection list box the
// others are deselected. Notifies the owner when anything changed.
bool select(HWND hwnd, LONG index, bool on) {
    ListBoxState* s = stateOf<ListBoxState>(hwnd);
    if (s == nullptr) {
        return false;
    }
    auto count = static_cast<LONG>(s->items.size());
    if (index != LIT_NONE && (index < 0 || index >= count)) {
        return false;
    }
    bool changed = false;
    // Touches just the rows whose state differs. Selecting row 3 where row 1 was selected
    // invalidates two rows; selecting row 3 again leaves changed false, so the owner hears
    // nothing.
    auto set = [&](LONG i, bool value) {
        ListBoxItem& item = s->items[static_cast<size_t>(i)];
        if (item.selected != value) {
            item.selected = value;
            changed = true;
            invalidateRow(hwnd, i);
        }
    };
    if (index == LIT_NONE) {
        for (LONG i = 0; i < count; ++i) {
            set(i, false);
        }
    } else {
        if (on && !multiple(hwnd)) {
            for (LONG i = 0; i < count; ++i) {
                set(i, i == index);
            }
        } else {
            set(index, on);
        }
        // The focus rectangle moves with the cursor even when the selection stays the same, so
        // both rows need painting. This must precede the assignment, which loses the old cursor.
        if (s->cursor != index) {
            invalidateRow(hwnd, s->cursor);
            invalidateRow(hwnd, index);
        }
        s->cursor = index;
        scrollIntoView(hwnd, *s, index);
    }
    // One notification covers the whole change. It comes last because the owner may query or alter
    // the list while handling it; s is not used afterwards.
    if (changed) {
        notify(hwnd, LN_SELECT);
    }
    return true;
}

// Returns the new row's index, or LIT_ERROR when where is neither a special value nor within 0 to
// count. A null text becomes an empty row.
LONG insertItem(HWND hwnd, ListBoxState& s, LONG where, PCSZ text) {
    std::string value = text != nullptr ? text : "";
    auto count = static_cast<LONG>(s.items.size());
    LONG index;
    if (where == LIT_END) {
        index = count;
    } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
        bool ascending = where == LIT_SORTASCENDING;
        // Finds the first row that sorts strictly after the new text, so equal texts keep their
        // order of insertion: b into a, b, c goes to index 2. No match means the end. This expects
        // the rows to be in that order already.
        auto it = std::find_if(s.items.begin(), s.items.end(), [&](const ListBoxItem& item) {
            return ascending ? value < item.text : value > item.text;
        });
        index = static_cast<LONG>(it - s.items.begin());
    } else if (where >= 0 && where <= count) {
        index = where;
    } else {
        return LIT_ERROR;
    }
    s.items.insert(s.items.begin() + index, ListBoxItem{std::move(value), 0, false});
    // The cursor follows its row: from row 2, an insertion at 1 or 2 moves it to 3. A cursor of -1
    // stays, as index is at least 0.
    if (s.cursor >= index && s.cursor < count) {
        ++s.cursor;
    }
    (void)hwnd;
    return index;
}

LONG deleteItem(ListBoxState& s, LONG index) {
    auto count = static_cast<LONG>(s.items.size());
    if (index < 0 || index >= count) {
        return LIT_ERROR;
    }
    s.items.erase(s.items.begin() + index);
    // A cursor below the deleted row moves up with its row. A cursor on the deleted row keeps its
    // index, now the next row, unless that was the last; then it steps back, reaching -1 when the
    // list is empty.
    if (s.cursor > index || s.cursor >= static_cast<LONG>(s.items.size())) {
        s.cursor = std::max<LONG>(-1, s.cursor - 1);
    }
    // Keeps the top on an existing row: with 5 rows and top 4, deleting one gives min(4, 3) = 3.
    // An empty list gives 0.
    s.topIndex = std::min<LONG>(s.topIndex, std::max<LONG>(0, static_cast<LONG>(s.items.size()) - 1));
    return static_cast<LONG>(s.items.size());
}

// The search starts behind the given row, so a caller can walk a multiple selection by passing
// each answer back in until LIT_NONE comes.
LONG querySelection(const ListBoxState& s, LONG after) {
    LONG start = after == LIT_FIRST ? 0 : after + 1;
    for (LONG i = std::max<LONG>(0, start); i < static_cast<LONG>(s.items.size()); ++i) {
        if (s.items[static_cast<size_t>(i)].selected) {
            return i;
        }
    }
    return LIT_NONE;
}

// Leaves room for the terminating zero: 5 characters with cchMax 4 store 3 and return 3. A bad
// index, null buffer or zero size returns 0 and writes nothing.
LONG queryItemText(const ListBoxState& s, LONG index, LONG cchMax, PSZ buffer) {
    if (index < 0 || index >= static_cast<LONG>(s.items.size()) || buffer == nullptr || cchMax <= 0) {
        return 0;
    }
    const std::string& text = s.items[static_cast<size_t>(index)].text;
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<LONG>(n);
}

LONG searchString(const ListBoxState& s, USHORT flags, LONG start, PCSZ text) {
    if (text == nullptr) {
        return LIT_ERROR;
    }
    auto count = static_cast<LONG>(s.items.size());
    std::string needle = text;
    bool caseSensitive = (flags & LSS_CASESENSITIVE) != 0;
    auto fold = [&](std::string v) {
        if (!caseSensitive) {
            // The parameter is unsigned char because tolower is undefined for negative values
            // other than EOF, which a signed char can hold.
            std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
        }
        return v;
    };
    needle = fold(needle);
    LONG first = start == LIT_FIRST ? 0 : start + 1;
    // Begins behind start and wraps, so the start row comes last: with 5 rows and start 2 the
    // order is 3, 4, 0, 1, 2. An empty list skips the loop, and with it the modulo by 0.
    for (LONG n = 0; n < count; ++n) {
        LONG i = (first + n) % count;
        std::string hay = fold(s.items[static_cast<size_t>(i)].text);
        bool hit = (flags & LSS_SUBSTRING) ? hay.find(needle) != std::string::npos
                   : (flags & LSS_PREFIX)  ? hay.rfind(needle, 0) == 0
                                           : hay == needle;
        if (hit) {
            return i;
        }
    }
    return LIT_NONE;
}

// The inverse of rowRect. y grows upwards and yTop lies just outside the area, hence the - 1: with
// yTop 100, height 16 and top row 0, y 84 gives 15 / 16 = row 0 and y 83 gives row 1.
LONG rowAt(HWND hwnd, const ListBoxState& s, LONG y) {
    RECTL area = rowsArea(hwnd);
    LONG height = itemHeight(hwnd);
    if (height <= 0 || y < area.yBottom || y >= area.yTop) {
        return LIT_NONE;
    }
    LONG row = s.topIndex + (area.yTop - 1 - y) / height;
    return row < static_cast<LONG>(s.items.size()) ? row : LIT_NONE;
}

// Moves the cursor by a key; answers whether the key was one of ours.
bool navigate(HWND hwnd, ListBoxState& s, USHORT vk) {
    auto count = static_cast<LONG>(s.items.size());
    LONG from = s.cursor;
    LONG page = visibleRows(hwnd);
    LONG to;
    switch (vk) {
        case VK_UP:
            to = from < 0 ? 0 : from - 1;
            break;
        case VK_DOWN:
            to = from < 0 ? 0 : from + 1;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = count - 1;
            break;
        case VK_PAGEUP:
            to = from < 0 ? 0 : from - page;
            break;
        case VK_PAGEDOWN:
            to = from < 0 ? 0 : from + page;
            break;
        default:
            return false;
    }
    // An empty list still consumes the key. This must come before the clamp, whose upper bound
    // would be -1, below its lower one.
    if (count == 0) {
        return true;
    }
    to = std::clamp<LONG>(to, 0, count - 1);
    // With multiple selection these keys move the cursor alone, and the space bar does the
    // selecting. Otherwise the selection follows the cursor, and select notifies the owner.
    if (multiple(hwnd)) {
        invalidateRow(hwnd, s.cursor);
        invalidateRow(hwnd, to);
        s.cursor = to;
        scrollIntoView(hwnd, s, to);
    } else {
        select(hwnd, to, true);
    }
    return true;
}

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    ListBoxState* s = stateOf<ListBoxState>(hwnd);
    USHORT flags = SHORT1FROMMP(mp1);
    if (s == nullptr || (flags & KC_KEYUP)) {
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    USHORT vk = SHORT2FROMMP(mp2);
    if ((flags & KC_VIRTUALKEY) && !(flags & (KC_CTRL | KC_ALT))) {
        if (vk == VK_NEWLINE || vk == VK_ENTER) {
            notify(hwnd, LN_ENTER);
            return MRFROMSHORT(TRUE);
        }
        if (vk == VK_SPACE && multiple(hwnd) && s->cursor >= 0) {
            select(hwnd, s->cursor, !s->items[static_cast<size_t>(s->cursor)].selected);
            return MRFROMSHORT(TRUE);
        }
        if (navigate(hwnd, *s, vk)) {
            return MRFROMSHORT(TRUE);
        }
    }
    // A printable character selects the next row that begins with it.
    if ((flags & KC_CHAR) && !(flags & (KC_CTRL | KC_ALT | KC_VIRTUALKEY))) {
        char text[2] = {static_cast<char>(SHORT1FROMMP(mp2)), '\0'};
        // Searching from the cursor makes repeated presses of a letter step through the matching
        // rows and wrap around. Case is ignored. With cursor -1 the search begins at row 0.
        LONG found = searchString(*s, LSS_PREFIX, s->cursor, text);
        if (found >= 0) {
            select(hwnd, found, true);
        }
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT onButton(HWND hwnd, ULONG msg, MPARAM mp1) {
    ListBoxState* s = stateOf<ListBoxState>(hwnd);
    if (s == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    if (WinQueryFocus(HWND_DESKTOP) != hwnd) {
        WinSetFocus(HWND_DESKTOP, hwnd);
    }
    LONG row = rowAt(hwnd, *s, static_cast<SHORT>(SHORT2FROMMP(mp1)));
    if (row < 0) {
        return MRFROMSHORT(TRUE);
    }
    // With multiple selection a single press toggles the row. The second press of a double click
    // selects it instead, so it is selected when LN_ENTER goes out, even if the first press
    // deselected it.
    if (multiple(hwnd) && msg == WM_BUTTON1DOWN) {
        select(hwnd, row, !s->items[static_cast<size_t>(row)].selected);
    } else {
        select(hwnd, row, true);
    }
    if (msg == WM_BUTTON1DBLCLK) {
        notify(hwnd, LN_ENTER);
    }
    return MRFROMSHORT(TRUE);
}

// The list box has no use for button 2: its owner gets the press, in the
// owner's coordinates, so that a window filled by a list box still hears it.
MRESULT passToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (owner == NULLHANDLE) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(hwnd, owner, &p, 1);
    return WinSendMsg(owner, msg, MPFROM2SHORT(p.x, p.y), mp2);
}

MRESULT EXPENTRY listBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        if (Window* w = windowOf(hwnd)) {
            w->control = std::make_unique<ListBoxState>();
        }
        return nullptr;
    }
    ListBoxState* s = stateOf<ListBoxState>(hwnd);
    if (s == nullptr) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    switch (msg) {
        case WM_PAINT:
            paintListBox(hwnd);
            return nullptr;
        case WM_PRESPARAMCHANGED:
            rowsChanged(hwnd, *s);  // a new font measures differently
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        case LM_QUERYITEMCOUNT:
            return reply(static_cast<LONG>(s->items.size()));
        case LM_INSERTITEM:
            invalidateAll(hwnd);
            rowsChanged(hwnd, *s);
            return reply(insertItem(hwnd, *s, signedShort(mp1), static_cast<PCSZ>(mp2)));
        case LM_DELETEITEM:
            invalidateAll(hwnd);
            rowsChanged(hwnd, *s);
            return reply(deleteItem(*s, signedShort(mp1)));
        case LM_DELETEALL:
            invalidateAll(hwnd);
            rowsChanged(hwnd, *s);
            s->items.clear();
            s->topIndex = 0;
            s->cursor = -1;
            return reply(TRUE);
        case LM_SELECTITEM:
            return reply(select(hwnd, signedShort(mp1), mp2 != nullptr) ? TRUE : FALSE);
        case LM_QUERYSELECTION:
            return reply(querySelection(*s, signedShort(mp1)));
        case LM_SETITEMTEXT: {
            LONG index = signedShort(mp1);
            if (index < 0 || index >= static_cast<LONG>(s->items.size())) {
                return reply(FALSE);
            }
            auto text = static_cast<PCSZ>(mp2);
            std::string& row = s->items[static_cast<size_t>(index)].text;
            // Measured while row still holds the old text. With widest 120, changing a row from 60
            // to 90 pixels keeps the measurement; shrinking a 120 row, or growing one to 130,
            // discards it.
            if (s->widest >= 0) {
                // Only a row that was the widest can make the widest narrower.
                std::string font = core::fontNameSize(hwnd);
                LONG before = core::textWidth(font, row);
                LONG after = core::textWidth(font, text != nullptr ? text : "");
                if (before >= s->widest || after > s->widest) {
                    rowsChanged(hwnd, *s);
                }
            }
            row = text != nullptr ? text : "";
            invalidateRow(hwnd, index);
            return reply(TRUE);
        }
        case LM_QUERYITEMTEXTLENGTH: {
            LONG index = signedShort(mp1);
            if (index < 0 || index >= static_cast<LONG>(s->items.size())) {
                return reply(LIT_ERROR);
            }
            return reply(static_cast<LONG>(s->items[static_cast<size_t>(index)].text.size()));
        }
        case LM_QUERYITEMTEXT:
            return reply(queryItemText(*s, static_cast<SHORT>(SHORT1FROMMP(mp1)), SHORT2FROMMP(mp1),
                                       static_cast<PSZ>(mp2)));
        case LM_SETITEMHANDLE: {
            LONG index = signedShort(mp1);
            if (index < 0 || index >= static_cast<LONG>(s->items.size())) {
                return reply(FALSE);
            }
            s->items[static_cast<size_t>(index)].handle = LONGFROMMP(mp2);
            return reply(TRUE);
        }
        case LM_QUERYITEMHANDLE: {
            LONG index = signedShort(mp1);
            if (index < 0 || index >= static_cast<LONG>(s->items.size())) {
                return reply(0);
            }
            // The handle is unsigned, so it skips reply, which would make it a signed LONG first.
            // A handle of 0 reads the same as a bad index.
            return MRFROMLONG(s->items[static_cast<size_t>(index)].handle);
        }
        case LM_SEARCHSTRING:
            return reply(searchString(*s, SHORT1FROMMP(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                                      static_cast<PCSZ>(mp2)));
        case LM_SETTOPINDEX: {
            LONG index = signedShort(mp1);
            // The floor of 1 lets index 0 succeed on an empty list. The cursor stays where it is,
            // even if that row scrolls out of view.
            if (index < 0 || index >= std::max<LONG>(1, static_cast<LONG>(s->items.size()))) {
                return reply(FALSE);
            }
            if (s->topIndex != index) {
                s->topIndex = index;
                invalidateAll(hwnd);
            }
            return reply(TRUE);
        }
        case LM_QUERYTOPINDEX:
            return reply(s->items.empty() ? LIT_NONE : s->topIndex);
        case LM_SETITEMHEIGHT:
            s->itemHeight = static_cast<LONG>(LONGFROMMP(mp1));
            invalidateAll(hwnd);
            return reply(TRUE);
        case WM_CHAR:
            return onChar(hwnd, mp1, mp2);
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK:
            return onButton(hwnd, msg, mp1);
        case WM_BUTTON2DOWN:
            return passToOwner(hwnd, msg, mp1, mp2);
        case WM_SETFOCUS:
            invalidateRow(hwnd, s->cursor);  // the cursor row shows the focus
            notify(hwnd, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
            return nullptr;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

const core::BuiltinClass kListBoxClass{WC_LISTBOX, listBoxProc, CS_PARENTCLIP | CS_SYNCPAINT,
                                       core::kBuiltinWindowWords};

}  // namespace

LONG itemHeight(HWND hwnd) {
    ListBoxState* s = stateOf<ListBoxState>(hwnd);
    if (s != nullptr && s->itemHeight > 0) {
        return s->itemHeight;
    }
    return core::textMetrics(core::fontNameSize(hwnd)).lineHeight;
}

RECTL rowsArea(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return RECTL{0, 0, 0, 0};
    }
    RECTL area = look::inset(RECTL{0, 0, w->cx, w->cy}, look::kFieldBorder);
    if (w->style & LS_HORZSCROLL) {
        area.yBottom += look::kScrollBarSize;
    }
    // In a window too small for border and bar the edges would cross; this leaves an empty area
    // instead. Height 10 with a scroll bar gives yBottom 16 and yTop 8, which is raised to 16.
    area.yTop = std::max(area.yTop, area.yBottom);
    area.xRight = std::max(area.xRight, area.xLeft);
    return area;
}

RECTL rowRect(HWND hwnd, LONG index) {
    ListBoxState* s = stateOf<ListBoxState>(hwnd);
    RECTL area = rowsArea(hwnd);
    LONG height = itemHeight(hwnd);
    if (s == nullptr || index < s->topIndex || index < 0) {
        return RECTL{0, 0, 0, 0};
    }
    LONG top = area.yTop - (index - s->topIndex) * height;
    if (top <= area.yBottom) {
        return RECTL{0, 0, 0, 0};
    }
    // The lowest row may be cut off: with the area from y 16 to 100, height 16 and top row 0, row
    // 5 has its top at 20 and its bottom raised from 4 to 16. Rows further down are empty, which
    // ends paintListBox's loop.
    return RECTL{area.xLeft, std::max(area.yBottom, top - height), area.xRight, top};
}

const ListBoxState* listBoxState(HWND hwnd) {
    return stateOf<ListBoxState>(hwnd);
}

}  // namespace pm::controls
