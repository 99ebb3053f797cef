/*
 * Passes the X11 presenter's requests straight on to the core, so that callers need only the small
 * interface of the header and not the desktop, queue and host window headers. Only keyTargetBusy
 * adds logic of its own.
 */
#include "presenter/x11/corelink.h"

#include "core/desktop.h"
#include "core/hostwindow.h"
#include "core/queue.h"

namespace pm::presenter::x11 {

int wakeDescriptorOf(core::MessageQueue& queue) {
    return queue.wakeFd();
}

void drainWake(core::MessageQueue& queue) {
    queue.drainWake();
}

KeyVerdict offerKey(HWND target, const core::KeyEvent& key) {
    return core::deliverKeyTo(target, key);
}

bool keyTargetBusy() {
    core::Desktop& d = core::desktop();
    // Focus comes first, and the active window stands in when nothing has it.
    core::Window* w = d.find(d.focus() != NULLHANDLE ? d.focus() : d.active());
    // No target, or a host window, is never busy: keys for a host window do not wait in a
    // program's queue here.
    if (w == nullptr || core::isHostWindow(*w)) {
        return false;
    }
    core::MessageQueue* queue = d.queue(w->hmq);
    return queue != nullptr && !queue->empty();
}

Time inputTimeNow() {
    return core::currentInputTime();
}

HWND addHostWindow(const std::string& title, bool visible, PID pid) {
    return core::createHostWindow(title, visible, pid);
}

void setHostTitle(HWND host, const std::string& title) {
    core::setHostWindowTitle(host, title);
}

void setHostVisible(HWND host, bool visible) {
    core::setHostWindowVisible(host, visible);
}

void setHostMinimized(HWND host, bool minimized) {
    core::setHostWindowMinimized(host, minimized);
}

void removeHostWindow(HWND host) {
    core::destroyHostWindow(host);
}

void setActiveFromHost(HWND hwnd) {
    core::activateFromPresenter(hwnd);
}

}  // namespace pm::presenter::x11
