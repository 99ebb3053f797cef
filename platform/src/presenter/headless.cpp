#include "presenter/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/desktop.h"
#include "core/queue.h"

namespace pm::presenter {

ScreenSize Headless::screenFromEnvironment() {
    ScreenSize size{1024, 768};
    if (const char* value = std::getenv("PMLINUX_SCREEN")) {
        long cx = 0;
        long cy = 0;
        if (std::sscanf(value, "%ldx%ld", &cx, &cy) == 2 && cx > 0 && cy > 0 && cx <= 32767 && cy <= 32767) {
            size = ScreenSize{static_cast<LONG>(cx), static_cast<LONG>(cy)};
        }
    }
    return size;
}

void Headless::after(ULONG delayMsec, std::function<void()> action) {
    timed_.emplace(now_ + delayMsec, std::move(action));
}

void Headless::advanceClock(ULONG msec) {
    ULONG until = now_ + msec;
    // Events fire in time order, each with the clock at its own time; an event
    // may schedule more, which fire too when they fall inside the span.
    while (!timed_.empty() && timed_.begin()->first <= until) {
        auto node = timed_.extract(timed_.begin());
        now_ = std::max(now_, node.key());
        node.mapped()();
    }
    now_ = until;
}

void Headless::waitForInput(core::MessageQueue& queue, std::optional<ULONG> /*deadline*/) {
    if (!idleActions_.empty()) {
        auto action = std::move(idleActions_.front());
        idleActions_.pop_front();
        action();
        return;
    }
    if (inputSource_ && inputSource_(queue)) {
        return;
    }
    if (!timed_.empty()) {
        advanceClock(timed_.begin()->first - std::min(now_, timed_.begin()->first));
        return;
    }
    if (queue.waitForPost(stallGrace_)) {
        return;
    }
    stalled_ = true;
    if (stallHandler_) {
        stallHandler_();
    } else {
        std::fputs("pm: the program waits for input and none is scripted; ending it\n", stderr);
    }
    QMSG quit{};
    quit.msg = WM_QUIT;
    quit.time = now_;
    queue.post(quit);
}

void Headless::reset() {
    idleActions_.clear();
    inputSource_ = nullptr;
    timed_.clear();
    stalled_ = false;
    stallHandler_ = nullptr;
    refuseSystemHook_ = false;
}

Headless* headless() {
    return dynamic_cast<Headless*>(&core::desktop().presenter());
}

}  // namespace pm::presenter
