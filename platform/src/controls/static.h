// The static control's state, and the text that statics and buttons show,
// for the presenters that draw them and the dialogs that match mnemonics.
#pragma once

#include <string>
#include <string_view>

#include "core/window.h"

namespace pm::controls {

// A text as a control draws it: a tilde marks the next character as the
// mnemonic, which is underlined, and is itself not shown; "~~" shows one
// tilde.
struct ShownText {
    std::string text;
    LONG mnemonic = -1;  // index into text of the underlined character, -1 for none
};

ShownText parseMnemonic(std::string_view text);
// True when ch is the text's mnemonic, compared without regard to case.
bool mnemonicMatches(const ShownText& shown, USHORT ch);

// SS_BITMAP and SS_ICON show a resource named by the text ("#510").
struct StaticState : core::WindowExtension {
    ULONG resourceId = 0;         // 0 when the text names none
    const BYTE* image = nullptr;  // the resource's bytes (a BMP file); null when it was not found
    ULONG imageSize = 0;
};

const StaticState* staticState(HWND hwnd);

// The kind of static (SS_TEXT, SS_GROUPBOX, SS_BITMAP, ...) from its style.
inline ULONG staticKind(ULONG style) {
    return style & 0x000FUL;
}

// What a static draws as text: with DT_MNEMONIC (and for a group box's
// caption) the tilde is taken as the mnemonic marker; otherwise the text is
// shown exactly as it was set.
ShownText staticText(HWND hwnd);

// Paints the static where it is invalid (static_paint.cpp).
void paintStatic(HWND hwnd);

}  // namespace pm::controls
