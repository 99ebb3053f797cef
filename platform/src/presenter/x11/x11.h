// The X11 presenter: the desktop on a real X display.
#pragma once

#include <memory>

#include "presenter/presenter.h"

namespace pm::presenter {

// A presenter on the display named (NULL: $DISPLAY); empty, with the reason
// on standard error, when the display cannot be opened.
std::unique_ptr<Presenter> createX11(const char* displayName = nullptr);

}  // namespace pm::presenter
