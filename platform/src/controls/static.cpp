// The static control (WC_STATIC): text, group boxes, bitmaps and icons.
//
// A static never takes the focus and is never a tab stop; in a dialog its
// mnemonic moves the focus to the control after it. The text stays as it
// was set (WinQueryWindowText answers it with its tildes); only what is
// drawn depends on DT_MNEMONIC.
#include "controls/static.h"

#include "controls/control.h"

#include <cctype>
#include <charconv>

#include "core/builtin.h"
#include "core/desktop.h"
#include "pmdlg.h"

namespace pm::controls {

using core::desktop;
using core::Window;

namespace {

bool showsImage(ULONG style) {
    ULONG kind = staticKind(style);
    return kind == SS_BITMAP || kind == SS_ICON;
}

// "#510" names resource 510; anything else names none.
ULONG resourceIdOf(const std::string& text) {
    if (text.size() < 2 || text[0] != '#') {
        return 0;
    }
    ULONG id = 0;
    auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), id);
    return ec == std::errc() && end == text.data() + text.size() ? id : 0;
}

// Looks the picture up again after the text changed. A missing resource
// leaves the static empty; it is not an error.
void findImage(Window& w, StaticState& state) {
    state.resourceId = 0;
    state.image = nullptr;
    state.imageSize = 0;
    if (!showsImage(w.style)) {
        return;
    }
    state.resourceId = resourceIdOf(w.text);
    if (state.resourceId == 0) {
        return;
    }
    ULONG type = staticKind(w.style) == SS_BITMAP ? RT_BITMAP : RT_POINTER;
    if (const PMRESOURCE* r = PmFindResource(NULLHANDLE, type, state.resourceId)) {
        state.image = static_cast<const BYTE*>(r->pv);
        state.imageSize = r->cb;
    }
}

MRESULT onCreate(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    auto state = std::make_unique<StaticState>();
    findImage(*w, *state);
    w->control = std::move(state);
    return nullptr;
}

MRESULT onSetWindowParams(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MRESULT result = WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
    Window* w = desktop().find(hwnd);
    StaticState* state = stateOf<StaticState>(hwnd);
    if (w != nullptr && state != nullptr) {
        findImage(*w, *state);
    }
    return result;
}

bool processesMnemonic(ULONG style) {
    ULONG kind = staticKind(style);
    return kind == SS_GROUPBOX || (kind == SS_TEXT && (style & DT_MNEMONIC) != 0);
}

MRESULT EXPENTRY staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            return onCreate(hwnd);
        case WM_SETWINDOWPARAMS:
            return onSetWindowParams(hwnd, mp1, mp2);
        case WM_PAINT:
            paintStatic(hwnd);
            return nullptr;
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DLGC_STATIC);
        case WM_MATCHMNEMONIC: {
            Window* w = desktop().find(hwnd);
            bool match = w != nullptr && processesMnemonic(w->style) &&
                         mnemonicMatches(staticText(hwnd), SHORT1FROMMP(mp1));
            return MRFROMSHORT(match ? TRUE : FALSE);
        }
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_BUTTON1DBLCLK:
            return MRFROMSHORT(TRUE);  // a static takes no focus from the mouse
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

const core::BuiltinClass kStaticClass{WC_STATIC, staticProc, CS_PARENTCLIP | CS_SYNCPAINT,
                                      core::kBuiltinWindowWords};

}  // namespace

ShownText parseMnemonic(std::string_view text) {
    ShownText shown;
    shown.text.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '~') {
            shown.text += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '~') {
            shown.text += '~';
            ++i;
            continue;
        }
        // The first marker counts; later ones are dropped as the platform does.
        if (shown.mnemonic < 0 && i + 1 < text.size()) {
            shown.mnemonic = static_cast<LONG>(shown.text.size());
        }
    }
    return shown;
}

bool mnemonicMatches(const ShownText& shown, USHORT ch) {
    if (shown.mnemonic < 0 || ch == 0 || ch > 0xFF) {
        return false;
    }
    auto fold = [](unsigned char c) { return std::toupper(c); };
    return fold(static_cast<unsigned char>(shown.text[static_cast<size_t>(shown.mnemonic)])) ==
           fold(static_cast<unsigned char>(ch));
}

const StaticState* staticState(HWND hwnd) {
    return stateOf<StaticState>(hwnd);
}

ShownText staticText(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) {
        return {};
    }
    if (processesMnemonic(w->style)) {
        return parseMnemonic(w->text);
    }
    return ShownText{w->text, -1};
}

}  // namespace pm::controls
