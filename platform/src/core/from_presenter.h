// Changes that the presenter reports to the core (a window moved or closed
// by the window manager, the user activating another window) are applied
// inside a FromPresenter scope: the core updates its model and sends its
// messages as usual, but does not tell the presenter what it already knows.
#pragma once

#include "core/export.h"

namespace pm::core {

class PM_PRESENTER_API FromPresenter {
  public:
    FromPresenter();
    ~FromPresenter();
    FromPresenter(const FromPresenter&) = delete;
    FromPresenter& operator=(const FromPresenter&) = delete;
};

}  // namespace pm::core
