// The colours of the platform's look: the system colours (SYSCLR_), the
// default colour table (CLR_), and the colours a window's presentation
// parameters give it.
#pragma once

#include "graphics/framebuffer.h"
#include "pmgpi.h"

namespace pm::paint {

bool isSystemColor(LONG clr);
// The RGB value of a system colour; black for a value that names none.
graphics::Pixel systemColor(LONG clr);
// The default colour table: CLR_FALSE to CLR_PALEGRAY; black outside it.
graphics::Pixel indexColor(LONG clr);

// A window's colour from its presentation parameters (the RGB one or the
// index one, its own or inherited), or the system colour given as fallback.
graphics::Pixel presColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysclrFallback);

}  // namespace pm::paint
