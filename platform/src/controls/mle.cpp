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

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/builtin.h"
#include "core/desktop.h"
#include "core/fonts.h"
#include "core/presparams.h"
#include "core/windowtext.h"
#include "pmdlg.h"

namespace pm::controls {

using core::desktop;
using core::Window;

namespace {

Window* self(HWND hwnd) {
    return desktop().find(hwnd);
}

MleState* stateOf(HWND hwnd) {
    Window* w = self(hwnd);
    return w == nullptr ? nullptr : w->controlAs<MleState>();
}

void notifyOwner(HWND hwnd, USHORT code) {
    Window* w = self(hwnd);
    if (w != nullptr && w->owner != NULLHANDLE) {
        WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(hwnd));
    }
}

// --- lines ----------------------------------------------------------------------

size_t lineStart(const std::string& text, size_t pos) {
    if (pos == 0) {
        return 0;
    }
    size_t feed = text.rfind('\n', pos - 1);
    return feed == std::string::npos ? 0 : feed + 1;
}

size_t lineEnd(const std::string& text, size_t pos) {
    size_t feed = text.find('\n', pos);
    return feed == std::string::npos ? text.size() : feed;
}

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

// --- view estimates ----------------------------------------------------------------
// The renderer measures the real text; these keep the cursor in view until then.

core::FontSpec fontOf(HWND hwnd) {
    return core::parseFontNameSize(core::fontNameSize(hwnd));
}

LONG lineHeight(HWND hwnd) {
    return std::max<LONG>(1, core::fontPixelHeight(fontOf(hwnd)));
}

LONG charWidth(HWND hwnd) {
    return std::max<LONG>(1, core::fontAverageWidth(fontOf(hwnd)));
}

size_t visibleLines(HWND hwnd) {
    Window* w = self(hwnd);
    return w == nullptr ? 1 : static_cast<size_t>(std::max<LONG>(1, w->cy / lineHeight(hwnd)));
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
    if (!s.vertical) {
        s.goalColumn = pos - lineStart(text, pos);
    }
    for (; lines < 0; ++lines) {
        size_t start = lineStart(text, pos);
        if (start == 0) {
            break;
        }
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
    const std::string& text = s.edit.text();
    size_t cursor = s.edit.cursor();
    bool vertical = false;
    if (ctrl && vk != VK_HOME && vk != VK_END) {
        return false;
    }
    switch (vk) {
        case VK_LEFT:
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
            s.vertical = false;
            if (!s.readOnly && (vk == VK_BACKSPACE ? s.edit.eraseBackward() : s.edit.eraseForward())) {
                textChanged(hwnd, s);  // the owner may act on it: nothing of s is used after
            }
            return true;
        case VK_NEWLINE:
        case VK_ENTER:
            if (s.readOnly) {
                return false;
            }
            s.vertical = false;
            insertText(hwnd, s, "\n");
            return true;
        case VK_TAB: {
            Window* w = self(hwnd);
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
    if ((flags & KC_VIRTUALKEY) && vk != VK_SPACE) {
        return virtualKey(hwnd, s, vk, flags) ? MRFROMSHORT(TRUE) : WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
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
    MleState* s = stateOf(hwnd);
    Window* w = self(hwnd);
    if (s == nullptr || w == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    size_t row = static_cast<size_t>(std::max<LONG>(0, (w->cy - 1 - y) / lineHeight(hwnd)));
    size_t column = static_cast<size_t>(std::max<LONG>(0, (x + charWidth(hwnd) / 2) / charWidth(hwnd)));
    const std::string& text = s->edit.text();
    size_t start = startOfLine(text, s->firstLine + row);
    s->edit.moveCursor(start + std::min(column, lineEnd(text, start) - start), false);
    s->vertical = false;
    return MRFROMSHORT(TRUE);
}

MRESULT onCreate(HWND hwnd) {
    Window* w = self(hwnd);
    if (w == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    auto state = std::make_unique<MleState>();
    state->readOnly = (w->style & MLS_READONLY) != 0;
    state->edit.setText(w->text);
    w->text.clear();  // the field's own copy is the one that counts
    w->control = std::move(state);
    return nullptr;
}

MRESULT setWindowParams(HWND hwnd, MleState& s, const WNDPARAMS* wp) {
    if (wp == nullptr) {
        return MRFROMSHORT(FALSE);
    }
    if (wp->fsStatus & WPM_TEXT) {
        s.edit.setText(core::textOf(*wp));
        s.firstLine = 0;
        s.vertical = false;
        textChanged(hwnd, s);
    }
    return MRFROMSHORT(TRUE);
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
            return static_cast<LONG>(MAKEULONG(s.edit.selectionStart(), s.edit.selectionEnd()));
    }
}

size_t limitFrom(MPARAM mp1) {
    auto limit = static_cast<LONG>(LONGFROMMP(mp1));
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

MRESULT EXPENTRY mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        return onCreate(hwnd);
    }
    MleState* s = stateOf(hwnd);
    if (s == nullptr) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    return onMessage(hwnd, *s, msg, mp1, mp2);
}

const core::BuiltinClass kMleClass{WC_MLE, mleProc, CS_PARENTCLIP | CS_SYNCPAINT, core::kBuiltinWindowWords};

}  // namespace

const MleState* mleState(HWND hwnd) {
    return stateOf(hwnd);
}

}  // namespace pm::controls
