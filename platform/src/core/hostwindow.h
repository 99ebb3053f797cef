// Host windows: the windows of other applications on the desktop, as the
// window manager sees them. The headless presenter keeps the ones a test or a
// script creates; the X11 presenter mirrors the real ones. Keys pressed in a
// host window run the input hooks as if that application's queue had
// retrieved them, and what no hook consumes goes on to the application.
#pragma once

#include <string>
#include <vector>

#include "core/window.h"

namespace pm::core {

inline constexpr const char* kHostWindowClass = "#host";

struct HostWindowState : WindowExtension {
    PID pid = 0;
    // The WM_CHAR messages that reached the application, in order.
    std::vector<QMSG> receivedKeys;
};

bool isHostWindow(const Window& window);
HostWindowState* hostState(HWND hwnd);

// Creates a top-level host window with its own switch-list item.
HWND createHostWindow(const std::string& title, bool visible, PID pid);

void registerHostWindowClass();

}  // namespace pm::core
