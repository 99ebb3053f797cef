// Host windows: the windows of other applications on the desktop, as the
// window manager sees them. The headless presenter keeps the ones a test or a
// script creates; the X11 presenter mirrors the real ones. Keys pressed in a
// host window run the input hooks as if that application's queue had
// retrieved them, and what no hook consumes goes on to the application
// through the presenter.
//
// Every call here reports what the host did, so each is applied as a change
// from the presenter (the presenter is not told back), and each keeps the
// window's switch-list item in step. Titles come in UTF-8, as the host has
// them, and are kept in the program's code page.
#pragma once

#include <string>

#include "core/export.h"
#include "core/window.h"

namespace pm::core {

inline constexpr const char* kHostWindowClass = "#host";

struct HostWindowState : WindowExtension {
    PID pid = 0;
};

bool isHostWindow(const Window& window);
PM_PRESENTER_API bool isHostWindow(HWND hwnd);
HostWindowState* hostState(HWND hwnd);

// Creates a top-level host window with its own switch-list item.
PM_PRESENTER_API HWND createHostWindow(const std::string& titleUtf8, bool visible, PID pid);
PM_PRESENTER_API bool setHostWindowTitle(HWND hwnd, const std::string& titleUtf8);
PM_PRESENTER_API bool setHostWindowVisible(HWND hwnd, bool visible);
PM_PRESENTER_API bool setHostWindowMinimized(HWND hwnd, bool minimized);
PM_PRESENTER_API bool destroyHostWindow(HWND hwnd);

// The user activated a window through the host: a host window or one of our
// own top-level windows, or NULLHANDLE for a window the desktop does not
// know (then no window of the desktop is active).
PM_PRESENTER_API bool activateFromPresenter(HWND hwnd);

void registerHostWindowClass();

}  // namespace pm::core
