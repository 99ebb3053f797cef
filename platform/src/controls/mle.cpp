// The multi-line entry field (WC_MLE): editable text of many lines.
//
// It holds up to its text limit, 64 KiB until MLM_SETTEXTLIMIT changes it
// (a negative limit means none). Its text is set and read through the window
// text, line feeds included, and like the entry field it cuts a text set
// longer than the limit.
//
// As on the real platform the field takes Tab as a character unless it has
// MLS_IGNORETAB, in which case Tab goes to the owner and a dialog moves the
// focus on. Shift+Tab always goes to the owner, so the keyboard can leave
// the field backwards. Enter types a new line; Esc and the Alt and Ctrl
// combinations it does not use go to the owner.
#include "controls/mle.h"

#include "controls/control.h"
#include "controls/edit_control.h"
#include "controls/look.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "core/builtin.h"
#include "core/desktop.h"
#include "core/presparams.h"
#include "core/textmetrics.h"
#include "core/windowtext.h"
#include "pmdlg.h"

namespace pm::controls {

using core::desktop;
using core::Window;

namespace {

// The message is sent, not posted, so the owner's handler runs to its end before this returns and
// may read, change or destroy the field. Callers make it their last use of the state. Without an
// owner nothing is sent.
void notifyOwner(HWND hwnd, USHORT code) {
    Window* w = windowOf(hwnd);
    if (w != nullptr && w->owner != NULLHANDLE) {
        WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(hwnd));
    }
}

// --- lines ----------------------------------------------------------------------

size_t lineStart(const std::string& text, size_t pos) {
    // At 0, pos - 1 would wrap round to the largest size_t and the search would cover the whole
    // text.
    if (pos == 0) {
        return 0;
    }
    // The search starts one before pos, so a cursor resting on a line's own feed still belongs to
    // that line. In "ab\ncd", 2 gives 0 and 3 gives 3.
    size_t feed = text.rfind('\n', pos - 1);
    return feed == std::string::npos ? 0 : feed + 1;
}

// The end is the offset of the feed itself, or the text size on the last line, so end - start is
// the line's length without its feed.
size_t lineEnd(const std::string& text, size_t pos) {
    size_t feed = text.find('\n', pos);
    return feed == std::string::npos ? text.size() : feed;
}

// Lines count from 0 and are separated by feeds, whatever the wrapping; pos must not exceed the
// text size.
size_t lineOf(const std::string& text, size_t pos) {
    return static_cast<size_t>(
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

size_t startOfLine(const std::string& text, size_t line) {
    size_t pos = 0;
    for (size_t n = 0; n < line; ++n) {
        size_t feed = text.find('\n', pos);
        if (feed == std::string::npos) {
            return lineStart(text, text.size());
        }
        pos = feed + 1;
    }
    return pos;
}

// --- the view, measured in the field's font ---------------------------------------------

LONG lineHeight(HWND hwnd) {
    // Never below 1, because visibleLines and onButtonDown divide by it.
    return std::max<LONG>(1, core::textMetrics(core::fontNameSize(hwnd)).lineHeight);
}

// Only whole lines count: an area 100 high with lines of 16 gives 6. The minimum of 1 keeps
// keepCursorInView from scrolling past the cursor's line in a very low field.
size_t visibleLines(HWND hwnd) {
    RECTL area = mleTextArea(hwnd);
    return static_cast<size_t>(std::max<LONG>(1, (area.yTop - area.yBottom) / lineHeight(hwnd)));
}

void keepCursorInView(HWND hwnd, MleState& s) {
    size_t line = lineOf(s.edit.text(), s.edit.cursor());
    size_t visible = visibleLines(hwnd);
    if (line < s.firstLine) {
        s.firstLine = line;
    } else if (line >= s.firstLine + visible) {
        s.firstLine = line - visible + 1;
    }
}

// The flag and the view are settled before the owner hears of the change, since its handler may
// query the field at once or destroy it.
void textChanged(HWND hwnd, MleState& s) {
    s.changed = true;
    keepCursorInView(hwnd, s);
    notifyOwner(hwnd, MLN_CHANGE);
}

// --- keys ------------------------------------------------------------------------------

// Up (lines < 0) or Down by whole lines, aiming for the column where the
// first of a row of such moves started.
void moveLines(MleState& s, long lines, bool extend) {
    const std::string& text = s.edit.text();
    size_t pos = s.edit.cursor();
    // The column is taken only at the start of a run, so a short line on the way does not lose it.
    // In "abcdef\nab\nabcdef", Down from 5 stops at 9, the end of "ab", and Down again reaches 15,
    // column 5 once more.
    if (!s.vertical) {
        s.goalColumn = pos - lineStart(text, pos);
    }
    for (; lines < 0; ++lines) {
        size_t start = lineStart(text, pos);
        // Already on the top line: the cursor stays where the moves so far have brought it, so a
        // page move near the edge goes as far as it can.
        if (start == 0) {
            break;
        }
        // start - 1 is the feed that ends the previous line, so start - 1 - previous is that
        // line's length and the cursor cannot land beyond its end.
        size_t previous = lineStart(text, start - 1);
        pos = previous + std::min(s.goalColumn, start - 1 - previous);
    }
    for (; lines > 0; --lines) {
        size_t end = lineEnd(text, pos);
        if (end == text.size()) {
            break;
        }
        size_t next = end + 1;
        pos = next + std::min(s.goalColumn, lineEnd(text, next) - next);
    }
    s.edit.moveCursor(pos, extend);
}

// Typed text goes in whole or not at all; a refusal changes nothing and sends MLN_OVERFLOW. On
// both paths the owner has been called by the time this returns, so the caller must not use s
// afterwards.
void insertText(HWND hwnd, MleState& s, std::string_view text) {
    if (!s.edit.fits(text.size())) {
        notifyOwner(hwnd, MLN_OVERFLOW);
        return;
    }
    s.edit.replaceSelection(text);
    textChanged(hwnd, s);
}

// The cursor and editing keys; false for a key the field leaves to its owner.
bool virtualKey(HWND hwnd, MleState& s, USHORT vk, USHORT flags) {
    bool shift = (flags & KC_SHIFT) != 0;
    bool ctrl = (flags & KC_CTRL) != 0;
    // This refers to the live text, and cursor is a copy taken before the key acts; the cases
    // below use both only before any edit.
    const std::string& text = s.edit.text();
    size_t cursor = s.edit.cursor();
    bool vertical = false;
    // Home and End are the only keys here with a Ctrl meaning; other Ctrl combinations go to the
    // owner.
    if (ctrl && vk != VK_HOME && vk != VK_END) {
        return false;
    }
    switch (vk) {
        case VK_LEFT:
            // Without Shift, a selection collapses to the side of the arrow: with 3 to 7 selected,
            // Left goes to 3 and Right to 7. The test for 0 keeps the unsigned subtraction from
            // wrapping.
            s.edit.moveCursor(s.edit.hasSelection() && !shift ? s.edit.selectionStart()
                              : cursor > 0                    ? cursor - 1
                                                              : 0,
                              shift);
            break;
        case VK_RIGHT:
            s.edit.moveCursor(s.edit.hasSelection() && !shift ? s.edit.selectionEnd() : cursor + 1, shift);
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PAGEUP:
        case VK_PAGEDOWN: {
            long lines = vk == VK_UP || vk == VK_DOWN ? 1 : static_cast<long>(visibleLines(hwnd));
            moveLines(s, vk == VK_UP || vk == VK_PAGEUP ? -lines : lines, shift);
            vertical = true;
            break;
        }
        case VK_HOME:
            s.edit.moveCursor(ctrl ? 0 : lineStart(text, cursor), shift);
            break;
        case VK_END:
            s.edit.moveCursor(ctrl ? text.size() : lineEnd(text, cursor), shift);
            break;
        case VK_BACKSPACE:
        case VK_DELETE:
            // The editing keys return directly instead of reaching the common end of the switch,
            // which would use s after the owner has been notified. They therefore end a run of
            // vertical moves themselves.
            s.vertical = false;
            if (!s.readOnly && (vk == VK_BACKSPACE ? s.edit.eraseBackward() : s.edit.eraseForward())) {
                textChanged(hwnd, s);  // the owner may act on it: nothing of s is used after
            }
            // The key counts as used even when nothing was erased, as in a read-only field, so it
            // does not go on to the owner.
            return true;
        case VK_NEWLINE:
        case VK_ENTER:
            // A read-only field has no use for Enter and leaves it to the owner; Tab below is
            // treated the same way.
            if (s.readOnly) {
                return false;
            }
            s.vertical = false;
            insertText(hwnd, s, "\n");
            return true;
        case VK_TAB: {
            Window* w = windowOf(hwnd);
            if (shift || s.readOnly || w == nullptr || (w->style & MLS_IGNORETAB)) {
                return false;
            }
            s.vertical = false;
            insertText(hwnd, s, "\t");
            return true;
        }
        default:
            return false;
    }
    // Only Up, Down and the page keys leave this set, so after any other cursor key the next
    // vertical move takes a new goal column.
    s.vertical = vertical;
    keepCursorInView(hwnd, s);
    return true;
}

MRESULT onChar(HWND hwnd, MleState& s, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    auto ch = static_cast<unsigned char>(SHORT1FROMMP(mp2));
    if (flags & (KC_KEYUP | KC_ALT)) {
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    // Space comes with a virtual key but is typed as a character, so it passes on to the test
    // below.
    if ((flags & KC_VIRTUALKEY) && vk != VK_SPACE) {
        return virtualKey(hwnd, s, vk, flags) ? MRFROMSHORT(TRUE) : WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    // Control codes and DEL are not typed as text; bytes from 0x80 up are. A read-only field still
    // consumes the character.
    if ((flags & KC_CHAR) && !(flags & KC_CTRL) && ch >= 0x20 && ch != 0x7F) {
        if (!s.readOnly) {
            s.vertical = false;
            char c = static_cast<char>(ch);
            insertText(hwnd, s, std::string_view(&c, 1));
        }
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT onButtonDown(HWND hwnd, MPARAM mp1) {
    if (WinQueryFocus(HWND_DESKTOP) != hwnd) {
        WinSetFocus(HWND_DESKTOP, hwnd);
    }
    // The state is looked up after the focus change, because that sends messages whose handlers
    // could destroy the field.
    MleState* s = stateOf<MleState>(hwnd);
    Window* w = windowOf(hwnd);
    if (s == nullptr || w == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    // The row as it is drawn (wrapped), and the character boundary nearest
    // the click in it.
    RECTL area = mleTextArea(hwnd);
    // The casts to SHORT keep the sign of a coordinate left of or below the window.
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)) - area.xLeft;
    LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    std::vector<MleRow> rows = mleRows(hwnd);
    size_t first = mleFirstRow(hwnd, rows);
    // y grows upwards while rows count downwards, and yTop lies just outside the area. With yTop
    // 100 and lines of 16, y from 99 to 84 is the first row and 83 the second. A click above the
    // area counts as the first row.
    size_t row = first + static_cast<size_t>(std::max<LONG>(0, (area.yTop - 1 - y) / lineHeight(hwnd)));
    // A click below the text goes to the last row; mleRows returns at least one row, so the
    // subtraction cannot wrap.
    row = std::min(row, rows.size() - 1);
    const std::string& text = s->edit.text();
    std::string_view line = std::string_view(text).substr(rows[row].start, rows[row].end - rows[row].start);
    s->edit.moveCursor(rows[row].start + core::boundaryNearest(core::fontNameSize(hwnd), line, x), false);
    s->vertical = false;
    return MRFROMSHORT(TRUE);
}

MRESULT setWindowParams(HWND hwnd, MleState& s, const WNDPARAMS* wp) {
    return setEditWindowParams(s, wp, [&] {
        // The view goes to the top first; textChanged then scrolls down only if the cursor's line
        // would be out of sight.
        s.firstLine = 0;
        s.vertical = false;
        textChanged(hwnd, s);
    });
}

LONG querySelection(const MleState& s, ULONG which) {
    switch (which) {
        case MLFQS_MINSEL:
            return static_cast<LONG>(s.edit.selectionStart());
        case MLFQS_MAXSEL:
            return static_cast<LONG>(s.edit.selectionEnd());
        case MLFQS_ANCHORSEL:
            return static_cast<LONG>(s.edit.anchor());
        case MLFQS_CURSORSEL:
            return static_cast<LONG>(s.edit.cursor());
        default:
            // Both ends in one value, the start in the low half and the end in the high half: 3 to
            // 7 gives 0x00070003.
            return static_cast<LONG>(MAKEULONG(s.edit.selectionStart(), s.edit.selectionEnd()));
    }
}

size_t limitFrom(MPARAM mp1) {
    auto limit = static_cast<LONG>(LONGFROMMP(mp1));
    // The largest LONG stands for no limit, which also lets MLM_QUERYTEXTLIMIT report it without
    // overflow.
    return limit < 0 ? static_cast<size_t>(std::numeric_limits<LONG>::max()) : static_cast<size_t>(limit);
}

MRESULT onMessage(HWND hwnd, MleState& s, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_QUERYWINDOWPARAMS:
            return core::answerTextQuery(s.edit.text(), static_cast<WNDPARAMS*>(mp1));
        case WM_SETWINDOWPARAMS:
            return setWindowParams(hwnd, s, static_cast<const WNDPARAMS*>(mp1));
        case WM_CHAR:
            return onChar(hwnd, s, mp1, mp2);
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK:
            return onButtonDown(hwnd, mp1);
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DLGC_MLE);
        case MLM_SETTEXTLIMIT:
            s.edit.setLimit(limitFrom(mp1));
            return MRFROMSHORT(TRUE);
        case MLM_QUERYTEXTLIMIT:
            return MRFROMLONG(
                static_cast<LONG>(std::min<size_t>(s.edit.limit(), std::numeric_limits<LONG>::max())));
        case MLM_QUERYTEXTLENGTH:
            return MRFROMLONG(static_cast<LONG>(s.edit.text().size()));
        case MLM_SETREADONLY: {
            bool previous = s.readOnly;
            s.readOnly = SHORT1FROMMP(mp1) != 0;
            return MRFROMSHORT(previous ? TRUE : FALSE);
        }
        case MLM_QUERYREADONLY:
            return MRFROMSHORT(s.readOnly ? TRUE : FALSE);
        case MLM_SETSEL:
            s.edit.select(LONGFROMMP(mp1), LONGFROMMP(mp2));
            s.vertical = false;
            keepCursorInView(hwnd, s);
            return MRFROMSHORT(TRUE);
        case MLM_QUERYSEL:
            return MRFROMLONG(querySelection(s, LONGFROMMP(mp1)));
        case MLM_INSERT: {
            auto text = static_cast<PCSZ>(mp1);
            if (text == nullptr || s.readOnly) {
                return MRFROMLONG(0);
            }
            // Unlike typed text, this does not go through insertText: no MLN_OVERFLOW is sent, and
            // the caller learns from the returned count how much went in. The count is held in a
            // local, so s is not needed once the owner has been notified.
            size_t inserted = s.edit.replaceSelection(text);
            s.vertical = false;
            textChanged(hwnd, s);
            return MRFROMLONG(static_cast<LONG>(inserted));
        }
        case MLM_QUERYCHANGED:
            return MRFROMSHORT(s.changed ? TRUE : FALSE);
        case MLM_SETCHANGED: {
            bool previous = s.changed;
            s.changed = SHORT1FROMMP(mp1) != 0;
            return MRFROMSHORT(previous ? TRUE : FALSE);
        }
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// What the field shows: a change of any of it paints the field again.
struct Looks {
    size_t length;
    size_t anchor;
    size_t cursor;
    size_t firstLine;
    // Catches a replacement of equal length that leaves the cursor in place, without keeping a
    // copy of the text for each message.
    std::size_t textHash;
    friend bool operator==(const Looks&, const Looks&) = default;
};

Looks looksOf(const MleState& s) {
    return Looks{s.edit.text().size(), s.edit.anchor(), s.edit.cursor(), s.firstLine,
                 std::hash<std::string>{}(s.edit.text())};
}

MRESULT EXPENTRY mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        return createEditState<MleState>(hwnd, MLS_READONLY);
    }
    MleState* s = stateOf<MleState>(hwnd);
    if (s == nullptr) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (msg == WM_PAINT) {
        paintMle(hwnd);
        return nullptr;
    }
    // Taking the looks before and after the message spares the handlers from asking for a repaint
    // themselves. WM_PAINT is answered above, so painting never starts another round.
    Looks before = looksOf(*s);
    MRESULT result = onMessage(hwnd, *s, msg, mp1, mp2);
    // The state is fetched again because the message may have destroyed the window. WM_SETFOCUS
    // repaints regardless, since focus is not part of Looks.
    if ((s = stateOf<MleState>(hwnd)) != nullptr && (msg == WM_SETFOCUS || looksOf(*s) != before)) {
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    return result;
}

const core::BuiltinClass kMleClass{WC_MLE, mleProc, CS_PARENTCLIP | CS_SYNCPAINT, core::kBuiltinWindowWords};

}  // namespace

const MleState* mleState(HWND hwnd) {
    return stateOf<MleState>(hwnd);
}

RECTL mleTextArea(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return RECTL{0, 0, 0, 0};
    }
    RECTL area{0, 0, w->cx, w->cy};
    if (w->style & MLS_BORDER) {
        area = look::inset(area, look::kFieldBorder);
    }
    if (w->style & MLS_VSCROLL) {
        area.xRight -= look::kScrollBarSize;
    }
    if (w->style & MLS_HSCROLL) {
        // The origin is at the bottom left, so a horizontal scroll bar raises the bottom edge.
        area.yBottom += look::kScrollBarSize;
    }
    area.xLeft += kMleIndent;
    // A field smaller than its border and scroll bars gets an empty area, not one of negative
    // size.
    area.xRight = std::max(area.xRight, area.xLeft);
    area.yTop = std::max(area.yTop, area.yBottom);
    return area;
}

// Rows are half-open ranges of text offsets that leave out the feeds. Each line yields at least
// one row, also an empty one: "ab\n" gives 0 to 2 and 3 to 3. Drawing order is text order, which
// mleFirstRow relies on.
std::vector<MleRow> mleRows(HWND hwnd) {
    std::vector<MleRow> rows;
    Window* w = windowOf(hwnd);
    MleState* s = stateOf<MleState>(hwnd);
    if (w == nullptr || s == nullptr) {
        rows.push_back(MleRow{0, 0});
        return rows;
    }
    const std::string& text = s->edit.text();
    bool wrap = (w->style & MLS_WORDWRAP) != 0;
    RECTL area = mleTextArea(hwnd);
    LONG width = area.xRight - area.xLeft;
    std::string font = core::fontNameSize(hwnd);
    size_t start = 0;
    for (;;) {
        size_t end = lineEnd(text, start);
        if (!wrap) {
            rows.push_back(MleRow{start, end});
        } else {
            // Break after the last blank that fits; a word wider than the
            // field breaks where it runs out of room.
            size_t at = start;
            // The body runs at least once, so an empty line still gets its row.
            do {
                std::vector<LONG> edges = core::textEdges(font, std::string_view(text).substr(at, end - at));
                size_t fits = at;
                // The edge at index n + 1 is the right side of character n, so fits stops at the
                // first character that would cross the width.
                while (fits < end && edges[fits - at + 1] <= width) {
                    ++fits;
                }
                size_t next = end;
                if (fits < end) {
                    // The search includes the character at fits, so a blank just past the edge
                    // stays on this row. With room for 8 equally wide characters, "hello world"
                    // stops at 8, finds the blank at 5 and breaks into 0 to 6 and 6 to 11. A blank
                    // before at belongs to an earlier row and is ignored.
                    size_t blank = text.rfind(' ', fits);
                    next = blank != std::string::npos && blank >= at && blank + 1 > at
                               ? blank + 1
                               : std::max(fits, at + 1);
                }
                rows.push_back(MleRow{at, next});
                at = next;
            } while (at < end);
        }
        if (end >= text.size()) {
            break;
        }
        start = end + 1;
    }
    return rows;
}

size_t mleFirstRow(HWND hwnd, const std::vector<MleRow>& rows) {
    MleState* s = stateOf<MleState>(hwnd);
    if (s == nullptr) {
        return 0;
    }
    size_t start = startOfLine(s->edit.text(), s->firstLine);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].start >= start) {
            return i;
        }
    }
    return rows.empty() ? 0 : rows.size() - 1;
}

}  // namespace pm::controls
