// Where top-level windows may stand: on the monitors that the presenter
// reports, inside each one's work area.
//
// Two placements are fitted to them: a restored window position, which may
// name a monitor that has gone or a size that no monitor holds, and a new
// dialog, which the program places relative to the whole screen and which
// belongs on its owner's monitor.
#pragma once

#include <vector>

#include "presenter/presenter.h"

namespace pm::core {

struct Window;

struct WindowSize {
    LONG cx = 0;
    LONG cy = 0;
};

// The monitor that holds most of r; when none holds any of it, the primary.
const presenter::Monitor& monitorOf(const RECTL& r, const std::vector<presenter::Monitor>& monitors);

// A restored placement on the monitor it was on (else the primary): no
// larger than that monitor's work area and no smaller than minimum, and
// moved into the work area.
// Any values, however large or negative, give a placement on a monitor.
RECTL fitRestored(LONG x, LONG y, LONG cx, LONG cy, const std::vector<presenter::Monitor>& monitors,
                  WindowSize minimum);

// A dialog placed at r on a screen of this size, put on its owner's monitor.
// A dialog that touches no other monitor stays where the program put it,
// even where it overhangs the screen's edge (a dialog larger than the
// screen is centred so). One that reaches onto another monitor (centred on
// a screen of two, it stands across the seam) is moved to the same place on
// the owner's monitor as the program chose on the whole screen (centred on
// the screen, it is centred on the monitor), and kept inside that monitor's
// work area; one larger than the work area is centred on it. On a screen of
// one monitor nothing changes.
POINTL placeOnMonitor(const RECTL& r, const presenter::Monitor& monitor,
                      const std::vector<presenter::Monitor>& monitors, presenter::ScreenSize screen);

// The smallest size a frame can take and still show its borders, title bar
// and menu bar.
WindowSize frameMinimumSize(const Window& frame);

// The monitors of the desktop's presenter.
std::vector<presenter::Monitor> monitors();

}  // namespace pm::core
