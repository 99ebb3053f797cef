// The monitors of the X screen, as RandR lists them, each with the part of
// it that the window manager leaves to windows (_NET_WORKAREA, which panels
// and docks make smaller).
//
// Asked for whenever the desktop needs them, which is seldom (a restored
// window, a new dialog): the answer is then always the screen of the
// moment, with no events to follow.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "presenter/presenter.h"
#include "presenter/x11/scale.h"

namespace pm::presenter::x11 {

class Connection;

// A monitor's rectangle as X gives it: from the screen's top left, y down.
struct XRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The platform's monitors for these X rectangles on a screen of this
// (logical) height: the work area is the manager's intersected with each
// monitor (the monitor itself where none is given or it misses the
// monitor). The primary is the one RandR names, else the first.
std::vector<Monitor> toMonitors(const std::vector<XRect>& monitors, int primary, const XRect* workArea,
                                Scale scale, LONG screenHeight);

class Monitors {
  public:
    Monitors(Connection& connection, Scale scale);

    // The whole screen as one monitor where RandR lists none; the manager's
    // work area only while one runs.
    std::vector<Monitor> query(bool windowManagerRunning, LONG screenHeight) const;

  private:
    Connection& connection_;
    Scale scale_;
    bool randr_ = false;  // RandR 1.5, which lists monitors
    Atom netWorkArea_ = None;
};

}  // namespace pm::presenter::x11
