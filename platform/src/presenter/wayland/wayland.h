// The Wayland presenter: the desktop as a native client of a Wayland
// compositor.
#pragma once

#include <memory>
#include <string>

#include "presenter/presenter.h"

namespace pm::presenter {

// Whether a compositor answers at the display named (NULL: $WAYLAND_DISPLAY).
bool waylandAnswers(const char* displayName);
// A presenter on that compositor; empty with why set when there is none or
// it cannot show our windows (no xdg_wm_base or wl_shm).
std::unique_ptr<Presenter> createWayland(const char* displayName, std::string* why);

}  // namespace pm::presenter
