// What the X11 presenter asks of the core, in one place: the queue's wake-up
// descriptor, keys offered to a window with the hooks' verdict, changes
// applied as the presenter's own, host windows, and the desktop's code page.
#pragma once

#include <string>
#include <string_view>

#include "core/input.h"
#include "presenter/presenter.h"

namespace pm::core {
class MessageQueue;
}

namespace pm::presenter::x11 {

// The descriptor that a post to the queue makes readable; -1 when the queue
// has none (then the wait looks at the queue now and then).
int wakeDescriptorOf(core::MessageQueue& queue);

// Runs the hooks for a key meant for target: at once for a host window, when
// retrieved for a window of ours (which is then Consumed: the key is ours).
KeyVerdict offerKey(HWND target, const core::KeyEvent& key);

// While one is open, what the presenter changes in the core is not told back
// to the presenter.
class AppliedFromHost {
  public:
    AppliedFromHost();
    ~AppliedFromHost();
    AppliedFromHost(const AppliedFromHost&) = delete;
    AppliedFromHost& operator=(const AppliedFromHost&) = delete;
};

HWND addHostWindow(const std::string& cp850Title, bool visible, PID pid);
void setHostTitle(HWND host, const std::string& cp850Title);
void setHostVisible(HWND host, bool visible);
void setHostMinimized(HWND host, bool minimized);
void removeHostWindow(HWND host);
// The user (or the window manager) made this window active; NULLHANDLE when
// the active window is none of the desktop's.
void setActiveFromHost(HWND hwnd);

}  // namespace pm::presenter::x11
