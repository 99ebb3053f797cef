// What the X11 presenter asks of the core, in one place: the queue's wake-up
// descriptor, keys offered to a window with the hooks' verdict, changes
// applied as the presenter's own, and the host windows.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "core/from_presenter.h"
#include "core/input.h"
#include "presenter/presenter.h"

namespace pm::core {
class MessageQueue;
}

namespace pm::presenter::x11 {

// The descriptor that a post to the queue makes readable, and taking that
// readiness off before the queue is looked at again.
int wakeDescriptorOf(core::MessageQueue& queue);
void drainWake(core::MessageQueue& queue);

// Runs the hooks for a key meant for target: at once for a host window, when
// retrieved for a window of ours (which is then Consumed: the key is ours).
KeyVerdict offerKey(HWND target, const core::KeyEvent& key);
// True while the queue of the window that keys go to now (the focus window,
// or the active one) still holds messages the program has not taken.
bool keyTargetBusy();

// While one is open, what the presenter changes in the core is not told back
// to the presenter.
using AppliedFromHost = core::FromPresenter;

// While one is open, the program acts on the input event of this server
// time; what it asks of the host then and later because of that input
// carries the time (inputTimeNow).
using HandlingInput = core::InputTimeScope;
// The server time of the input that the program acts on, 0 for none.
Time inputTimeNow();

// Host windows, titles in UTF-8 as the host has them.
HWND addHostWindow(const std::string& title, bool visible, PID pid);
void setHostTitle(HWND host, const std::string& title);
void setHostVisible(HWND host, bool visible);
void setHostMinimized(HWND host, bool minimized);
void removeHostWindow(HWND host);
// The user (or the window manager) made this window active; NULLHANDLE when
// the active window is none of the desktop's.
void setActiveFromHost(HWND hwnd);

}  // namespace pm::presenter::x11
