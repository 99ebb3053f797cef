// The X11 presenter: the desktop on a real X display.
#pragma once

#include <memory>

#include "presenter/presenter.h"

namespace pm::presenter {

// A presenter on the display named (NULL: $DISPLAY); empty when the display
// cannot be opened, which the caller reports.
std::unique_ptr<Presenter> createX11(const char* displayName);

}  // namespace pm::presenter
