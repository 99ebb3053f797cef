#include "presenter/x11/corelink.h"

#include "core/desktop.h"
#include "core/hostwindow.h"
#include "core/lifecycle.h"
#include "core/queue.h"
#include "pmshapi.h"

namespace pm::presenter::x11 {

int wakeDescriptorOf(core::MessageQueue& /*queue*/) {
    return -1;
}

KeyVerdict offerKey(HWND target, const core::KeyEvent& key) {
    core::Desktop& d = core::desktop();
    core::Window* w = d.find(target);
    if (w == nullptr) {
        return KeyVerdict::PassedOn;
    }
    QMSG q{};
    q.hwnd = target;
    q.msg = WM_CHAR;
    q.mp1 = key.mp1();
    q.mp2 = key.mp2();
    q.time = d.presenter().now();
    if (core::isHostWindow(*w)) {
        return d.runInputHooks(d.foreignHab(), q) ? KeyVerdict::Consumed : KeyVerdict::PassedOn;
    }
    if (core::MessageQueue* queue = d.queue(w->hmq)) {
        queue->post(q);
    }
    return KeyVerdict::Consumed;
}

AppliedFromHost::AppliedFromHost() = default;
AppliedFromHost::~AppliedFromHost() = default;

HWND addHostWindow(const std::string& cp850Title, bool visible, PID pid) {
    return core::createHostWindow(cp850Title, visible, pid);
}

namespace {

core::SwitchItem* itemOf(HWND host) {
    HSWITCH h = WinQuerySwitchHandle(host, 0);
    return h == NULLHANDLE ? nullptr : core::desktop().switchItem(h);
}

}  // namespace

void setHostTitle(HWND host, const std::string& cp850Title) {
    if (core::Window* w = core::desktop().find(host)) {
        w->text = cp850Title;
    }
    if (core::SwitchItem* item = itemOf(host)) {
        item->title = cp850Title.substr(0, MAXNAMEL);
    }
}

void setHostVisible(HWND host, bool visible) {
    if (core::Window* w = core::desktop().find(host)) {
        w->style = visible ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    }
    if (core::SwitchItem* item = itemOf(host)) {
        item->visibility = visible ? SWL_VISIBLE : SWL_INVISIBLE;
    }
}

void setHostMinimized(HWND host, bool minimized) {
    if (core::Window* w = core::desktop().find(host)) {
        w->style = minimized ? (w->style | WS_MINIMIZED) : (w->style & ~WS_MINIMIZED);
    }
}

void removeHostWindow(HWND host) {
    core::desktop().removeSwitchItemsOf(host);
    core::destroyWindow(host);
}

void setActiveFromHost(HWND hwnd) {
    core::Desktop& d = core::desktop();
    if (hwnd != NULLHANDLE) {
        d.activate(hwnd);
    } else if (d.active() != NULLHANDLE) {
        d.deactivate(d.active());
    }
}

}  // namespace pm::presenter::x11
