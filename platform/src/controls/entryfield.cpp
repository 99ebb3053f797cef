// The entry field (WC_ENTRYFIELD): one line of editable text.
//
// The field keeps its text itself and answers WM_QUERYWINDOWPARAMS and
// WM_SETWINDOWPARAMS from it. It takes at most its text limit, 32 characters
// until EM_SETTEXTLIMIT says otherwise: a typed character beyond the limit is
// refused (after EN_OVERFLOW has given the owner the chance to raise it), and
// a text set through WinSetWindowText is cut to the limit, as on the real
// platform, so a program that shows longer texts sets the limit first.
//
// Keys it does not use (Tab, Enter, Esc, Up, Down, Alt and Ctrl
// combinations) go on to the owner, which in a dialog is the dialog.
#include "controls/entryfield.h"

#include "controls/control.h"
#include "controls/edit_control.h"
#include "controls/look.h"

#include <algorithm>
#include <cstring>

#include "core/builtin.h"
#include "core/desktop.h"
#include "core/presparams.h"
#include "core/textmetrics.h"
#include "core/windowtext.h"
#include "pmdlg.h"

namespace pm::controls {

// --- EditText ------------------------------------------------------------------

void EditText::setText(std::string_view text) {
    text_.assign(text.substr(0, std::min(text.size(), limit_)));
    anchor_ = 0;
    cursor_ = 0;
}

void EditText::setLimit(size_t limit) {
    limit_ = limit;
    if (text_.size() > limit_) {
        text_.resize(limit_);
        select(anchor_, cursor_);
    }
}

void EditText::select(size_t anchor, size_t cursor) {
    anchor_ = std::min(anchor, text_.size());
    cursor_ = std::min(cursor, text_.size());
}

void EditText::moveCursor(size_t position, bool extend) {
    cursor_ = std::min(position, text_.size());
    if (!extend) {
        anchor_ = cursor_;
    }
}

bool EditText::fits(size_t n) const {
    size_t remaining = text_.size() - (selectionEnd() - selectionStart());
    return remaining + n <= limit_;
}

size_t EditText::replaceSelection(std::string_view text) {
    size_t start = selectionStart();
    size_t remaining = text_.size() - (selectionEnd() - start);
    size_t room = limit_ > remaining ? limit_ - remaining : 0;
    std::string_view taken = text.substr(0, std::min(text.size(), room));
    text_.replace(start, selectionEnd() - start, taken);
    cursor_ = anchor_ = start + taken.size();
    return taken.size();
}

bool EditText::eraseBackward() {
    if (!hasSelection()) {
        if (cursor_ == 0) {
            return false;
        }
        anchor_ = cursor_ - 1;
    }
    replaceSelection({});
    return true;
}

bool EditText::eraseForward() {
    if (!hasSelection()) {
        if (cursor_ >= text_.size()) {
            return false;
        }
        anchor_ = cursor_ + 1;
    }
    replaceSelection({});
    return true;
}

// --- the control ------------------------------------------------------------------

using core::desktop;
using core::Window;

namespace {

MRESULT notifyOwner(HWND hwnd, USHORT code) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || w->owner == NULLHANDLE) {
        return nullptr;
    }
    return WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(hwnd));
}

// Scrolls so that the cursor stays inside the text area: the text before it
// from the first character shown must fit, measured in the field's font.
void keepCursorInView(HWND hwnd, EntryFieldState& s) {
    size_t cursor = s.edit.cursor();
    const std::string& text = s.edit.text();
    RECTL area = entryTextArea(hwnd);
    LONG room = std::max<LONG>(1, area.xRight - area.xLeft);
    std::string font = core::fontNameSize(hwnd);
    if (cursor < s.firstChar) {
        s.firstChar = cursor;
    }
    while (s.firstChar < cursor &&
           core::textWidth(font, std::string_view(text).substr(s.firstChar, cursor - s.firstChar)) >= room) {
        ++s.firstChar;
    }
    s.firstChar = std::min(s.firstChar, text.size());
}

void textChanged(HWND hwnd, EntryFieldState& s) {
    s.changed = true;
    keepCursorInView(hwnd, s);
    notifyOwner(hwnd, EN_CHANGE);
}

MRESULT setWindowParams(HWND hwnd, EntryFieldState& s, const WNDPARAMS* wp) {
    return setEditWindowParams(s, wp, [&] {
        s.firstChar = 0;
        textChanged(hwnd, s);
    });
}

// Types one character at the cursor, in place of the selection or, when
// overtyping, of the character under the cursor.
void typeChar(HWND hwnd, EntryFieldState& s, char ch) {
    if (!s.insertMode && !s.edit.hasSelection() && s.edit.cursor() < s.edit.text().size()) {
        s.edit.select(s.edit.cursor(), s.edit.cursor() + 1);
    }
    if (!s.edit.fits(1)) {
        // The owner may raise the limit and answer TRUE to have the key tried again.
        bool retry = notifyOwner(hwnd, EN_OVERFLOW) != nullptr;
        if (!retry || stateOf<EntryFieldState>(hwnd) != &s || !s.edit.fits(1)) {
            return;
        }
    }
    s.edit.replaceSelection(std::string_view(&ch, 1));
    textChanged(hwnd, s);
}

// The editing and cursor keys; false for a key that the field leaves alone.
bool editKey(HWND hwnd, EntryFieldState& s, USHORT vk, bool shift) {
    const size_t length = s.edit.text().size();
    switch (vk) {
        case VK_LEFT:
            if (s.edit.hasSelection() && !shift) {
                s.edit.moveCursor(s.edit.selectionStart(), false);
            } else if (s.edit.cursor() > 0) {
                s.edit.moveCursor(s.edit.cursor() - 1, shift);
            }
            break;
        case VK_RIGHT:
            if (s.edit.hasSelection() && !shift) {
                s.edit.moveCursor(s.edit.selectionEnd(), false);
            } else {
                s.edit.moveCursor(s.edit.cursor() + 1, shift);
            }
            break;
        case VK_HOME:
            s.edit.moveCursor(0, shift);
            break;
        case VK_END:
            s.edit.moveCursor(length, shift);
            break;
        case VK_BACKSPACE:
            if (!s.readOnly && s.edit.eraseBackward()) {
                textChanged(hwnd, s);  // the owner may act on it: nothing of s is used after
            }
            return true;
        case VK_DELETE:
            if (!s.readOnly && s.edit.eraseForward()) {
                textChanged(hwnd, s);
            }
            return true;
        case VK_INSERT:
            if (!shift) {
                s.insertMode = !s.insertMode;
            }
            break;
        default:
            return false;
    }
    keepCursorInView(hwnd, s);
    return true;
}

MRESULT onChar(HWND hwnd, EntryFieldState& s, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    auto ch = static_cast<unsigned char>(SHORT1FROMMP(mp2));
    if (flags & (KC_KEYUP | KC_CTRL | KC_ALT)) {
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    if ((flags & KC_VIRTUALKEY) && vk != VK_SPACE) {
        if (editKey(hwnd, s, vk, (flags & KC_SHIFT) != 0)) {
            return MRFROMSHORT(TRUE);
        }
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    if ((flags & KC_CHAR) && ch >= 0x20 && ch != 0x7F) {
        if (!s.readOnly) {
            typeChar(hwnd, s, static_cast<char>(ch));
        }
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT onButtonDown(HWND hwnd, MPARAM mp1) {
    if (WinQueryFocus(HWND_DESKTOP) != hwnd) {
        WinSetFocus(HWND_DESKTOP, hwnd);
    }
    EntryFieldState* s = stateOf<EntryFieldState>(hwnd);
    if (s == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    // The cursor goes to the character boundary nearest the click, in the
    // text as it is drawn.
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)) - entryTextLeft(hwnd);
    std::string_view shown = std::string_view(s->edit.text()).substr(s->firstChar);
    s->edit.moveCursor(s->firstChar + core::boundaryNearest(core::fontNameSize(hwnd), shown, x), false);
    return MRFROMSHORT(TRUE);
}

MRESULT onMessage(HWND hwnd, EntryFieldState& s, ULONG msg, MPARAM mp1, MPARAM mp2) {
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
        case WM_SETFOCUS:
            notifyOwner(hwnd, SHORT1FROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS);
            return nullptr;
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DLGC_ENTRYFIELD);
        case EM_SETTEXTLIMIT:
            s.edit.setLimit(SHORT1FROMMP(mp1));
            keepCursorInView(hwnd, s);
            return MRFROMSHORT(TRUE);
        case EM_QUERYSEL:
            return MRFROM2SHORT(s.edit.selectionStart(), s.edit.selectionEnd());
        case EM_SETSEL:
            s.edit.select(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
            keepCursorInView(hwnd, s);
            return MRFROMSHORT(TRUE);
        case EM_QUERYCHANGED: {
            bool changed = s.changed;
            s.changed = false;
            return MRFROMSHORT(changed ? TRUE : FALSE);
        }
        case EM_CLEAR:
            if (!s.readOnly && s.edit.hasSelection()) {
                s.edit.eraseForward();
                textChanged(hwnd, s);
            }
            return MRFROMSHORT(TRUE);
        case EM_QUERYREADONLY:
            return MRFROMSHORT(s.readOnly ? TRUE : FALSE);
        case EM_SETREADONLY: {
            bool previous = s.readOnly;
            s.readOnly = SHORT1FROMMP(mp1) != 0;
            return MRFROMSHORT(previous ? TRUE : FALSE);
        }
        case EM_QUERYFIRSTCHAR:
            return MRFROMSHORT(s.firstChar);
        case EM_SETFIRSTCHAR:
            s.firstChar = std::min<size_t>(SHORT1FROMMP(mp1), s.edit.text().size());
            return MRFROMSHORT(TRUE);
        case EM_SETINSERTMODE: {
            bool previous = s.insertMode;
            s.insertMode = SHORT1FROMMP(mp1) != 0;
            return MRFROMSHORT(previous ? TRUE : FALSE);
        }
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// What a field shows: a change of any of it paints the field again.
struct Looks {
    std::string text;
    size_t anchor;
    size_t cursor;
    size_t firstChar;
    friend bool operator==(const Looks&, const Looks&) = default;
};

Looks looksOf(const EntryFieldState& s) {
    return Looks{s.edit.text(), s.edit.anchor(), s.edit.cursor(), s.firstChar};
}

MRESULT EXPENTRY entryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        return createEditState<EntryFieldState>(hwnd, ES_READONLY);
    }
    EntryFieldState* s = stateOf<EntryFieldState>(hwnd);
    if (s == nullptr) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (msg == WM_PAINT) {
        paintEntryField(hwnd);
        return nullptr;
    }
    Looks before = looksOf(*s);
    MRESULT result = onMessage(hwnd, *s, msg, mp1, mp2);
    if ((s = stateOf<EntryFieldState>(hwnd)) != nullptr && (msg == WM_SETFOCUS || looksOf(*s) != before)) {
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    return result;
}

const core::BuiltinClass kEntryFieldClass{WC_ENTRYFIELD, entryFieldProc, CS_PARENTCLIP | CS_SYNCPAINT,
                                          core::kBuiltinWindowWords};

}  // namespace

const EntryFieldState* entryFieldState(HWND hwnd) {
    return stateOf<EntryFieldState>(hwnd);
}

RECTL entryTextArea(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return RECTL{0, 0, 0, 0};
    }
    RECTL area{0, 0, w->cx, w->cy};
    if (w->style & ES_MARGIN) {
        // The sunken border, and a pixel of room on either side of the text.
        area = look::inset(area, look::kFieldBorder);
        area.xLeft += 1;
        area.xRight -= 1;
    }
    area.xRight = std::max(area.xRight, area.xLeft);
    area.yTop = std::max(area.yTop, area.yBottom);
    return area;
}

LONG entryTextLeft(HWND hwnd) {
    Window* w = windowOf(hwnd);
    EntryFieldState* s = stateOf<EntryFieldState>(hwnd);
    RECTL area = entryTextArea(hwnd);
    if (w == nullptr || s == nullptr || (w->style & (ES_CENTER | ES_RIGHT)) == 0) {
        return area.xLeft;
    }
    // Centred and right-aligned texts stand so while they fit.
    LONG width =
        core::textWidth(core::fontNameSize(hwnd), std::string_view(s->edit.text()).substr(s->firstChar));
    LONG room = area.xRight - area.xLeft;
    if (width >= room) {
        return area.xLeft;
    }
    return (w->style & ES_CENTER) ? area.xLeft + (room - width) / 2 : area.xRight - width;
}

}  // namespace pm::controls
