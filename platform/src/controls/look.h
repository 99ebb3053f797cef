// The platform's look, as the controls paint it: light grey faces with white
// and dark grey bevels, sunken fields, dotted focus rectangles and scroll
// bars. Each control paints itself in its own procedure; these are the
// pieces they share, drawn through the platform's drawing calls on a
// presentation space in RGB mode (look::begin).
#pragma once

#include <string>

#include "graphics/framebuffer.h"
#include "pmgpi.h"

namespace pm::controls::look {

// WinBeginPaint in RGB mode; the window's rectangle in rect, and what needs
// painting in update when asked.
HPS begin(HWND hwnd, RECTL& rect, RECTL* update = nullptr);
// True when the two rectangles share a pixel.
bool overlaps(const RECTL& a, const RECTL& b);

LONG rgb(LONG sysclr);  // a system colour as RGB
// The window's colours from its presentation parameters, or the system colour.
LONG foreground(HWND hwnd, LONG sysclr);
LONG background(HWND hwnd, LONG sysclr);
LONG disabledForeground(HWND hwnd);

inline constexpr LONG kFieldBorder = 2;  // the sunken border of entry fields, list boxes, the MLE
inline constexpr LONG kScrollBarSize = 14;

RECTL inset(const RECTL& r, LONG by);
void fill(HPS hps, const RECTL& r, LONG colour);
// A bevel `width` pixels wide just inside r.
void bevel(HPS hps, const RECTL& r, LONG width, bool raised);
// A field's sunken border: dark grey and black above and to the left, white
// and grey below and to the right.
void fieldBorder(HPS hps, const RECTL& r);
// A one-pixel outline just inside r.
void outline(HPS hps, const RECTL& r, LONG colour);
// The dotted rectangle that shows the keyboard focus.
void focusRect(HPS hps, const RECTL& r);
// An etched line (dark grey, then white beside it).
void etchedFrame(HPS hps, const RECTL& r);

enum class Arrow { Left, Right, Up, Down };
// A scroll bar in r: two arrow buttons and the trough with its thumb, which
// shows [first, first + shown) of total.
void scrollBar(HPS hps, const RECTL& r, bool horizontal, LONG first, LONG shown, LONG total);

}  // namespace pm::controls::look
