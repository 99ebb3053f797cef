// How a button looks: a push button as a bevelled face with its text (the
// default button with a heavier black border, a pressed one sunk in), a
// radio button as a round mark beside its text, a check box as a square one.
// Disabled buttons grey their text; the focus shows as a dotted rectangle
// around the text.
#include <cmath>

#include "controls/button.h"
#include "controls/control.h"
#include "controls/look.h"

namespace pm::controls {

namespace {

constexpr LONG kMarkSize = 12;  // the round or square mark of radio buttons and check boxes
constexpr LONG kMarkGap = 5;    // between the mark and the text

ULONG textFlags(const core::Window& w) {
    return DT_MNEMONIC | (w.hasStyle(WS_DISABLED) ? DT_HALFTONE : 0);
}

void drawText(HPS hps, HWND hwnd, const core::Window& w, RECTL box, ULONG align, bool focused) {
    LONG colour = look::foreground(hwnd, SYSCLR_WINDOWTEXT);
    std::string text = w.text;
    WinDrawText(hps, -1, text.c_str(), &box, colour, 0, align | textFlags(w));
    if (focused) {
        RECTL extent = box;
        WinDrawText(hps, -1, text.c_str(), &extent, 0, 0, align | DT_MNEMONIC | DT_QUERYEXTENT);
        RECTL around{extent.xLeft - 2, extent.yBottom - 1, extent.xRight + 2, extent.yTop + 1};
        look::focusRect(hps, around);
    }
}

void paintPush(HPS hps, HWND hwnd, const core::Window& w, const ButtonState& s, const RECTL& r,
               bool focused) {
    look::fill(hps, r, look::background(hwnd, SYSCLR_BUTTONMIDDLE));
    LONG edge = (w.style & BS_DEFAULT) ? 2 : 1;
    if (!(w.style & BS_NOBORDER)) {
        RECTL copy = r;
        WinDrawBorder(hps, &copy, edge, edge, look::rgb(SYSCLR_BUTTONDEFAULT), 0, DB_PATCOPY);
    }
    RECTL face = look::inset(r, edge);
    look::bevel(hps, face, 2, !s.highlighted);
    RECTL box = look::inset(face, 2);
    if (s.highlighted) {
        box.xLeft += 1;
        box.xRight += 1;
        box.yBottom -= 1;
        box.yTop -= 1;
    }
    drawText(hps, hwnd, w, box, DT_CENTER | DT_VCENTER, focused);
}

// A round mark, drawn pixel by pixel from the distance to its centre: a grey
// and white outer ring, a black and face-coloured inner ring, and a white
// (or, disabled, grey) middle with a black dot when checked.
void radioMark(HPS hps, LONG left, LONG bottom, bool checked, bool enabled) {
    const double c = (kMarkSize - 1) / 2.0;
    for (LONG row = 0; row < kMarkSize; ++row) {
        for (LONG col = 0; col < kMarkSize; ++col) {
            double d = std::hypot(col - c, row - c);
            bool upperLeft = col + (kMarkSize - 1 - row) < kMarkSize - 1;  // rows count upwards
            LONG colour;
            if (d > 6.0) {
                continue;
            } else if (d > 5.0) {
                colour = look::rgb(upperLeft ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT);
            } else if (d > 4.0) {
                colour = look::rgb(upperLeft ? SYSCLR_WINDOWFRAME : SYSCLR_BUTTONMIDDLE);
            } else if (checked && d <= 2.0) {
                colour = look::rgb(SYSCLR_WINDOWTEXT);
            } else {
                colour = look::rgb(enabled ? SYSCLR_WINDOW : SYSCLR_BUTTONMIDDLE);
            }
            look::fill(hps, RECTL{left + col, bottom + row, left + col + 1, bottom + row + 1}, colour);
        }
    }
}

void checkMark(HPS hps, LONG left, LONG bottom, USHORT checked, bool enabled) {
    RECTL box{left, bottom, left + kMarkSize, bottom + kMarkSize};
    look::fieldBorder(hps, box);
    RECTL in = look::inset(box, 2);
    look::fill(hps, in, look::rgb(enabled && checked != 2 ? SYSCLR_WINDOW : SYSCLR_BUTTONMIDDLE));
    if (checked == 0) {
        return;
    }
    // A tick: down to the right from the left edge, then up to the top right.
    LONG colour = look::rgb(SYSCLR_WINDOWTEXT);
    for (LONG i = 0; i < 3; ++i) {
        look::fill(hps, RECTL{in.xLeft + 1 + i, in.yBottom + 4 - i, in.xLeft + 2 + i, in.yBottom + 6 - i},
                   colour);
    }
    for (LONG i = 0; i < 5; ++i) {
        look::fill(hps, RECTL{in.xLeft + 4 + i, in.yBottom + 2 + i, in.xLeft + 5 + i, in.yBottom + 4 + i},
                   colour);
    }
}

void paintMarked(HPS hps, HWND hwnd, const core::Window& w, const ButtonState& s, const RECTL& r,
                 bool focused) {
    look::fill(hps, r, look::background(hwnd, SYSCLR_DIALOGBACKGROUND));
    LONG bottom = (r.yTop - r.yBottom - kMarkSize) / 2;
    bool enabled = !w.hasStyle(WS_DISABLED);
    ULONG kind = buttonKind(w.style);
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
        radioMark(hps, r.xLeft, bottom, s.checked != 0, enabled);
    } else {
        checkMark(hps, r.xLeft, bottom, s.checked, enabled);
    }
    RECTL box{r.xLeft + kMarkSize + kMarkGap, r.yBottom, r.xRight, r.yTop};
    drawText(hps, hwnd, w, box, DT_LEFT | DT_VCENTER, focused);
}

}  // namespace

void paintButton(HWND hwnd) {
    RECTL r;
    HPS hps = look::begin(hwnd, r);
    core::Window* w = windowOf(hwnd);
    const ButtonState* s = stateOf<ButtonState>(hwnd);
    if (w != nullptr && s != nullptr) {
        bool focused = WinQueryFocus(HWND_DESKTOP) == hwnd;
        ULONG kind = buttonKind(w->style);
        if (kind == BS_PUSHBUTTON || kind == BS_USERBUTTON) {
            paintPush(hps, hwnd, *w, *s, r, focused);
        } else {
            paintMarked(hps, hwnd, *w, *s, r, focused);
        }
    }
    WinEndPaint(hps);
}

}  // namespace pm::controls
