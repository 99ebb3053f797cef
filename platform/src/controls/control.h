// What every built-in control needs to find itself: its window record and
// the state it keeps in it.
#pragma once

#include "core/desktop.h"

namespace pm::controls {

inline core::Window* windowOf(HWND hwnd) {
    return core::desktop().find(hwnd);
}

// The control's own state, NULL before WM_CREATE made it (or for a window of
// another class).
template <class State>
State* stateOf(HWND hwnd) {
    core::Window* w = windowOf(hwnd);
    return w == nullptr ? nullptr : w->controlAs<State>();
}

}  // namespace pm::controls
