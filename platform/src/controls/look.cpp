/*
 * Draws the pieces that the controls' paint routines are built from. A routine calls begin first,
 * because the colours from rgb, foreground and background are RGB values and need the mode it
 * sets, and ends with WinEndPaint itself. Borders, arrows and scroll bars are composed from fill,
 * bevel and outline, with later calls painting over earlier ones. Rectangles exclude their right
 * and top edges, and y grows upwards.
 */
#include "controls/look.h"

#include <algorithm>

#include "paint/colors.h"

namespace pm::controls::look {

HPS begin(HWND hwnd, RECTL& rect, RECTL* update) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, update);
    // Without this the presentation space would take the colours passed to it as colour indexes,
    // not RGB values.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinQueryWindowRect(hwnd, &rect);
    return hps;
}

// The comparisons are strict because the right and top edges are excluded: x 0 to 10 and x 10 to
// 20 share no pixel.
bool overlaps(const RECTL& a, const RECTL& b) {
    return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

LONG rgb(LONG sysclr) {
    return static_cast<LONG>(paint::systemColor(sysclr));
}

LONG foreground(HWND hwnd, LONG sysclr) {
    return static_cast<LONG>(paint::presColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, sysclr));
}

LONG background(HWND hwnd, LONG sysclr) {
    return static_cast<LONG>(paint::presColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, sysclr));
}

LONG disabledForeground(HWND hwnd) {
    return static_cast<LONG>(paint::presColor(hwnd, PP_DISABLEDFOREGROUNDCOLOR, 0, SYSCLR_DISABLEDTEXT));
}

RECTL inset(const RECTL& r, LONG by) {
    return RECTL{r.xLeft + by, r.yBottom + by, r.xRight - by, r.yTop - by};
}

void fill(HPS hps, const RECTL& r, LONG colour) {
    RECTL copy = r;
    WinFillRect(hps, &copy, colour);
}

void bevel(HPS hps, const RECTL& r, LONG width, bool raised) {
    RECTL copy = r;
    WinDrawBorder(hps, &copy, width, width, 0, 0, raised ? DB_RAISED : DB_DEPRESSED);
}

void outline(HPS hps, const RECTL& r, LONG colour) {
    RECTL copy = r;
    WinDrawBorder(hps, &copy, 1, 1, colour, 0, DB_PATCOPY);
}

void fieldBorder(HPS hps, const RECTL& r) {
    bevel(hps, r, 1, false);
    RECTL in = inset(r, 1);
    // Black above and to the left inside the bevel, the face below and to the right.
    fill(hps, RECTL{in.xLeft, in.yTop - 1, in.xRight, in.yTop}, rgb(SYSCLR_WINDOWFRAME));
    fill(hps, RECTL{in.xLeft, in.yBottom, in.xLeft + 1, in.yTop}, rgb(SYSCLR_WINDOWFRAME));
    fill(hps, RECTL{in.xLeft + 1, in.yBottom, in.xRight, in.yBottom + 1}, rgb(SYSCLR_BUTTONMIDDLE));
    // Stops one pixel below the top so the black line keeps its corner. With the bevel this makes
    // the border 2 pixels wide, matching kFieldBorder.
    fill(hps, RECTL{in.xRight - 1, in.yBottom, in.xRight, in.yTop - 1}, rgb(SYSCLR_BUTTONMIDDLE));
}

void focusRect(HPS hps, const RECTL& r) {
    if (r.xRight - r.xLeft < 2 || r.yTop - r.yBottom < 2) {
        return;
    }
    GpiSetColor(hps, rgb(SYSCLR_WINDOWTEXT));
    GpiSetLineType(hps, LINETYPE_DOT);
    POINTL a{r.xLeft, r.yBottom};
    // GpiBox draws through both corner points, so the far one is pulled in by 1 to stay inside r.
    POINTL b{r.xRight - 1, r.yTop - 1};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
    GpiSetLineType(hps, LINETYPE_DEFAULT);
}

void etchedFrame(HPS hps, const RECTL& r) {
    // Leaves r's bottom row and right column free for the outer white line.
    outline(hps, RECTL{r.xLeft, r.yBottom + 1, r.xRight - 1, r.yTop}, rgb(SYSCLR_BUTTONDARK));
    // The white line runs beside the grey one, inside on the top and left, outside on the bottom and right.
    fill(hps, RECTL{r.xLeft + 1, r.yTop - 2, r.xRight - 2, r.yTop - 1}, rgb(SYSCLR_BUTTONLIGHT));
    fill(hps, RECTL{r.xLeft + 1, r.yBottom + 2, r.xLeft + 2, r.yTop - 2}, rgb(SYSCLR_BUTTONLIGHT));
    fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, rgb(SYSCLR_BUTTONLIGHT));
    fill(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, rgb(SYSCLR_BUTTONLIGHT));
}

namespace {

// A solid triangle pointing the arrow's way, centred in r.
void arrowGlyph(HPS hps, const RECTL& r, Arrow arrow, LONG colour) {
    LONG cx = (r.xLeft + r.xRight) / 2;
    LONG cy = (r.yBottom + r.yTop) / 2;
    const LONG n = 4;  // rows of the triangle
    // Each pass adds a strip 2i + 1 pixels long, so the triangle grows 1, 3, 5, 7 from its tip.
    // Pointing up with cy 10, the tip is at y 11 and the base at y 8.
    for (LONG i = 0; i < n; ++i) {
        switch (arrow) {
            case Arrow::Up:
                fill(hps, RECTL{cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i}, colour);
                break;
            case Arrow::Down:
                fill(hps, RECTL{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, colour);
                break;
            case Arrow::Left:
                fill(hps, RECTL{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, colour);
                break;
            case Arrow::Right:
                fill(hps, RECTL{cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1}, colour);
                break;
        }
    }
}

void button(HPS hps, const RECTL& r, Arrow arrow) {
    fill(hps, r, rgb(SYSCLR_BUTTONMIDDLE));
    bevel(hps, r, 1, true);
    arrowGlyph(hps, r, arrow, rgb(SYSCLR_WINDOWTEXT));
}

}  // namespace

void scrollBar(HPS hps, const RECTL& r, bool horizontal, LONG first, LONG shown, LONG total) {
    LONG length = horizontal ? r.xRight - r.xLeft : r.yTop - r.yBottom;
    LONG thick = horizontal ? r.yTop - r.yBottom : r.xRight - r.xLeft;
    // On a bar shorter than two square buttons, each gets half the length so they don't overlap:
    // thickness 14 and length 20 give 10 each.
    LONG buttonLength = std::min(thick, length / 2);
    RECTL trough = r;
    if (horizontal) {
        button(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + buttonLength, r.yTop}, Arrow::Left);
        button(hps, RECTL{r.xRight - buttonLength, r.yBottom, r.xRight, r.yTop}, Arrow::Right);
        trough.xLeft += buttonLength;
        trough.xRight -= buttonLength;
    } else {
        button(hps, RECTL{r.xLeft, r.yTop - buttonLength, r.xRight, r.yTop}, Arrow::Up);
        button(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + buttonLength}, Arrow::Down);
        trough.yTop -= buttonLength;
        trough.yBottom += buttonLength;
    }
    fill(hps, trough, rgb(SYSCLR_SCROLLBAR));
    LONG room = horizontal ? trough.xRight - trough.xLeft : trough.yTop - trough.yBottom;
    if (total <= 0 || shown >= total || room < 8) {
        return;  // everything is in view: no thumb
    }
    // The thumb's share of the trough equals the visible share: room 100, shown 50 of 200 gives
    // 25. Showing 5 of 200 would give 2, which is raised to 8.
    LONG size = std::max<LONG>(8, room * shown / total);
    // Scales first over the range it can scroll: with size 25, first 75 of 150 gives 75 * 75 / 150
    // = 37, and first 150 gives 75, the far end. A vertical thumb measures this down from the top.
    LONG offset =
        (room - size) * std::clamp<LONG>(first, 0, total - shown) / std::max<LONG>(1, total - shown);
    RECTL thumb =
        horizontal ? RECTL{trough.xLeft + offset, trough.yBottom, trough.xLeft + offset + size, trough.yTop}
                   : RECTL{trough.xLeft, trough.yTop - offset - size, trough.xRight, trough.yTop - offset};
    fill(hps, thumb, rgb(SYSCLR_BUTTONMIDDLE));
    bevel(hps, thumb, 1, true);
}

}  // namespace pm::controls::look
