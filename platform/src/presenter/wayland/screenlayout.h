// The platform's screen and monitors from the compositor's outputs.
//
// Each output stands at its place in the compositor's layout, in logical
// pixels (the ones windows are measured in), y down. The screen is the
// smallest rectangle that holds them all; the platform measures it from its
// lower left corner, y up.
#pragma once

#include <vector>

#include "presenter/presenter.h"

namespace pm::presenter::wayland {

struct OutputRect {
    int x = 0, y = 0;  // the upper left corner in the layout
    int width = 0, height = 0;
};

struct ScreenLayout {
    ScreenSize screen;
    std::vector<Monitor> monitors;  // one per output of some size, a primary among them
};

// Outputs without a size count for nothing; with none left, the screen is
// the fallback and one monitor of that size. The primary is the output at
// the layout's origin (where the compositor puts its first), else the first.
ScreenLayout layoutScreen(const std::vector<OutputRect>& outputs, ScreenSize fallback);

}  // namespace pm::presenter::wayland
