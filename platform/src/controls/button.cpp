// The button (WC_BUTTON): push buttons, radio buttons and check boxes.
//
// A push button posts WM_COMMAND (its id, CMDSRC_PUSHBUTTON) to its owner
// when it is clicked (button 1 down and up again inside it), pressed with
// Space or Enter while it has the focus, or sent BM_CLICK. Radio buttons and
// check boxes send WM_CONTROL with BN_CLICKED instead; the automatic kinds
// check themselves first, and an automatic radio button unchecks the other
// radio buttons of its WS_GROUP group. BM_SETCHECK changes only the button
// it is sent to, as on the real platform.
#include "controls/button.h"

#include <algorithm>

#include "controls/control.h"
#include "controls/static.h"
#include "core/builtin.h"
#include "core/desktop.h"
#include "dialogs/items.h"
#include "pmdlg.h"

namespace pm::controls {

using core::desktop;
using core::Window;

namespace {

// A window that no longer exists counts as a push button. click then ends in commandOwner, which
// finds no window and posts nothing.
ULONG kindOf(HWND hwnd) {
    Window* w = windowOf(hwnd);
    return w == nullptr ? BS_PUSHBUTTON : buttonKind(w->style);
}

bool isPushKind(ULONG kind) {
    return kind == BS_PUSHBUTTON || kind == BS_USERBUTTON;
}

bool isRadioKind(ULONG kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// Sends rather than posts, so the owner's handler runs to its end before this returns and may
// change or even destroy the button. Callers therefore finish their own state changes first and
// touch no state afterwards.
void notifyOwner(HWND hwnd, USHORT code) {
    Window* w = windowOf(hwnd);
    if (w != nullptr && w->owner != NULLHANDLE) {
        WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(hwnd));
    }
}

void setCheck(HWND hwnd, USHORT state) {
    if (ButtonState* s = stateOf<ButtonState>(hwnd)) {
        s->checked = state;
    }
}

// The others are cleared by message, not by writing their state, so each one passes through its
// own buttonProc and repaints itself. This button is set last and directly; the buttonProc call
// already running for it sees the change.
void checkInGroup(HWND hwnd) {
    for (HWND other : dialogs::groupOf(hwnd)) {
        if (other != hwnd && (dialogs::dialogCode(other) & DLGC_RADIOBUTTON)) {
            WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(0), nullptr);
        }
    }
    setCheck(hwnd, 1);
}

// Posts, unlike notifyOwner, so the button has finished with the click before the owner acts on
// it, for instance by closing the dialog.
void commandOwner(HWND hwnd, bool byPointer) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || w->owner == NULLHANDLE) {
        return;
    }
    // With both bits set, BS_SYSCOMMAND wins over BS_HELP.
    ULONG msg = (w->style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : (w->style & BS_HELP) ? WM_HELP : WM_COMMAND;
    WinPostMsg(w->owner, msg, MPFROMSHORT(w->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, byPointer ? TRUE : FALSE));
}

// What a click does, whichever way it came.
void click(HWND hwnd, bool byPointer) {
    ButtonState* s = stateOf<ButtonState>(hwnd);
    if (s == nullptr) {
        return;
    }
    switch (kindOf(hwnd)) {
        case BS_AUTOCHECKBOX:
            // Any nonzero state, 2 included, goes back to 0. The new state is stored before the
            // owner is told, so an owner that asks with BM_QUERYCHECK while handling BN_CLICKED
            // gets the new value.
            s->checked = s->checked == 0 ? 1 : 0;
            notifyOwner(hwnd, BN_CLICKED);
            return;
        case BS_AUTO3STATE:
            // Cycles 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 gives 0.
            s->checked = static_cast<USHORT>((s->checked + 1) % 3);
            notifyOwner(hwnd, BN_CLICKED);
            return;
        case BS_AUTORADIOBUTTON:
            checkInGroup(hwnd);
            notifyOwner(hwnd, BN_CLICKED);
            return;
        // The kinds that are not automatic leave checked alone; the mark changes only when someone
        // sends BM_SETCHECK.
        case BS_CHECKBOX:
        case BS_3STATE:
        case BS_RADIOBUTTON:
            notifyOwner(hwnd, BN_CLICKED);
            return;
        default:
            commandOwner(hwnd, byPointer);
            return;
    }
}

bool inside(HWND hwnd, MPARAM mp1) {
    Window* w = windowOf(hwnd);
    // The halves are read as signed, so a release left of or below the button, say 0xFFFF, becomes
    // -1 and fails the test. The upper bounds are exclusive: a width of 80 accepts x from 0 to 79.
    auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    return w != nullptr && x >= 0 && y >= 0 && x < w->cx && y < w->cy;
}

MRESULT onButtonDown(HWND hwnd) {
    Window* w = windowOf(hwnd);
    ButtonState* s = stateOf<ButtonState>(hwnd);
    if (w == nullptr || s == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    if (!(w->style & BS_NOPOINTERFOCUS) && WinQueryFocus(HWND_DESKTOP) != hwnd) {
        WinSetFocus(HWND_DESKTOP, hwnd);
    }
    // Looked up again because moving the focus runs other window procedures, which may have
    // destroyed the button and its state.
    if ((s = stateOf<ButtonState>(hwnd)) != nullptr) {
        s->tracking = true;
        s->highlighted = true;
    }
    return MRFROMSHORT(TRUE);
}

MRESULT onButtonUp(HWND hwnd, MPARAM mp1) {
    ButtonState* s = stateOf<ButtonState>(hwnd);
    if (s == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    // The press is ended before click runs, since click may call into the owner and s must not be
    // used after that. A release without an earlier press here only clears the flags.
    bool wasTracking = s->tracking;
    s->tracking = false;
    s->highlighted = false;
    if (wasTracking && inside(hwnd, mp1)) {
        click(hwnd, true);
    }
    return MRFROMSHORT(TRUE);
}

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2);
    USHORT vk = SHORT2FROMMP(mp2);
    if (!(flags & (KC_KEYUP | KC_CTRL | KC_ALT))) {
        bool virtualKey = (flags & KC_VIRTUALKEY) != 0;
        // When the key carries a virtual key, that alone decides; the character is looked at only
        // without one.
        bool space = virtualKey ? vk == VK_SPACE : (flags & KC_CHAR) && ch == ' ';
        bool enter = virtualKey && (vk == VK_NEWLINE || vk == VK_ENTER);
        if (space || (enter && isPushKind(kindOf(hwnd)))) {
            click(hwnd, false);
            return MRFROMSHORT(TRUE);
        }
    }
    // Everything else is the dialog's: Tab, the arrows, Esc, mnemonics, and
    // Enter on a radio button or check box, which presses the default button.
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// checkInGroup picks the buttons to clear by the DLGC_RADIOBUTTON bit, so both radio kinds must
// report it. A kind not named here answers as a push button.
ULONG dialogCodeOf(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return 0;
    }
    ULONG kind = buttonKind(w->style);
    if (isRadioKind(kind)) {
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    }
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE) {
        return DLGC_BUTTON | DLGC_CHECKBOX;
    }
    return DLGC_BUTTON | DLGC_PUSHBUTTON | ((w->style & BS_DEFAULT) ? DLGC_DEFAULT : 0);
}

MRESULT handle(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// What a button shows: a change of any of it paints the button again.
struct Looks {
    // ButtonState::tracking is left out because nothing is drawn from it.
    USHORT checked;
    bool highlighted;
    ULONG style;
    // Compares every member, so a field added here takes part in the repaint test without further
    // code.
    friend bool operator==(const Looks&, const Looks&) = default;
};

// Missing state reads as unchecked and not highlighted, the same as a new ButtonState, so
// WM_CREATE by itself causes no repaint.
Looks looksOf(HWND hwnd) {
    const ButtonState* s = stateOf<ButtonState>(hwnd);
    const Window* w = windowOf(hwnd);
    return Looks{s != nullptr ? s->checked : USHORT{0}, s != nullptr && s->highlighted,
                 w != nullptr ? w->style : 0};
}

MRESULT EXPENTRY buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        paintButton(hwnd);
        return nullptr;
    }
    // The looks are compared around the whole message, so the handlers just change state or style
    // and need not invalidate anything.
    Looks before = looksOf(hwnd);
    MRESULT result = handle(hwnd, msg, mp1, mp2);
    // The focus is not part of Looks, as the painter asks for it afresh, so a focus change has to
    // repaint explicitly.
    if (msg == WM_SETFOCUS || looksOf(hwnd) != before) {
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    return result;
}

MRESULT handle(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        if (Window* w = windowOf(hwnd)) {
            // The window owns the state. Until this has run, the check below passes other messages
            // to the default procedure.
            w->control = std::make_unique<ButtonState>();
        }
        return nullptr;
    }
    ButtonState* s = stateOf<ButtonState>(hwnd);
    if (s == nullptr) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    switch (msg) {
        case WM_BUTTON1DOWN:
        // The second press of a double click counts as an ordinary press, so two quick clicks act
        // twice.
        case WM_BUTTON1DBLCLK:
            return onButtonDown(hwnd);
        case WM_BUTTON1UP:
            return onButtonUp(hwnd, mp1);
        case WM_CHAR:
            return onChar(hwnd, mp1, mp2);
        case BM_CLICK:
            click(hwnd, false);
            return MRFROMSHORT(TRUE);
        case BM_QUERYCHECK:
            return MRFROMSHORT(s->checked);
        case BM_SETCHECK: {
            USHORT previous = s->checked;
            // Values above 2 are stored as 2, so 5 becomes 2; the answer is the state before the
            // change.
            s->checked = std::min<USHORT>(SHORT1FROMMP(mp1), 2);
            return MRFROMSHORT(previous);
        }
        case BM_QUERYHILITE:
            return MRFROMSHORT(s->highlighted ? TRUE : FALSE);
        case BM_SETHILITE: {
            bool previous = s->highlighted;
            s->highlighted = SHORT1FROMMP(mp1) != 0;
            return MRFROMSHORT(previous ? TRUE : FALSE);
        }
        case BM_SETDEFAULT:
            if (Window* w = windowOf(hwnd)) {
                w->style = SHORT1FROMMP(mp1) ? (w->style | BS_DEFAULT) : (w->style & ~BS_DEFAULT);
            }
            return MRFROMSHORT(TRUE);
        case WM_QUERYDLGCODE:
            return MRFROMLONG(dialogCodeOf(hwnd));
        case WM_MATCHMNEMONIC: {
            Window* w = windowOf(hwnd);
            // Only reports whether the character matches; it does not click the button.
            bool match = w != nullptr && mnemonicMatches(parseMnemonic(w->text), SHORT1FROMMP(mp1));
            return MRFROMSHORT(match ? TRUE : FALSE);
        }
        case WM_ENABLE:
            // Disabling drops a press in progress, so the button 1 release that follows is not
            // taken as a click.
            if (!SHORT1FROMMP(mp1)) {
                s->tracking = false;
                s->highlighted = false;
            }
            return nullptr;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

const core::BuiltinClass kButtonClass{WC_BUTTON, buttonProc, CS_PARENTCLIP | CS_SYNCPAINT,
                                      core::kBuiltinWindowWords};

}  // namespace

// Null until WM_CREATE has attached the state, so callers must check, as paintButton does with its
// own lookup.
const ButtonState* buttonState(HWND hwnd) {
    return stateOf<ButtonState>(hwnd);
}

}  // namespace pm::controls
