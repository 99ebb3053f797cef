#include "presenter/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/desktop.h"
#include "core/hostwindow.h"
#include "core/input.h"
#include "core/queue.h"

namespace pm::presenter {

ScreenSize Headless::screenFromEnvironment() {
    ScreenSize size{1024, 768};
    if (const char* value = std::getenv("PMLINUX_SCREEN")) {
        long cx = 0;
        long cy = 0;
        // Both numbers must parse and lie within 1 to 32767, as in "800x600"; otherwise the
        // default size stands.
        if (std::sscanf(value, "%ldx%ld", &cx, &cy) == 2 && cx > 0 && cy > 0 && cx <= 32767 && cy <= 32767) {
            size = ScreenSize{static_cast<LONG>(cx), static_cast<LONG>(cy)};
        }
    }
    return size;
}

std::vector<Monitor> Headless::monitors() const {
    return monitors_.empty() ? Presenter::monitors() : monitors_;
}

void Headless::after(ULONG delayMsec, std::function<void()> action) {
    timed_.emplace(now() + delayMsec, std::move(action));
}

void Headless::advanceClock(ULONG msec) {
    ULONG until = now() + msec;
    // Events fire in time order, each with the clock at its own time; an event
    // may schedule more, which fire too when they fall inside the span.
    while (!timed_.empty() && timed_.begin()->first <= until) {
        // The event leaves the schedule before it runs, so its action may add events or clear the
        // schedule.
        auto node = timed_.extract(timed_.begin());
        // An event that is already overdue runs at the current time, so this step never turns the
        // clock back.
        now_.store(std::max(now(), node.key()), std::memory_order_release);
        node.mapped()();
    }
    now_.store(until, std::memory_order_release);
}

// Tries its sources in a fixed order and returns after the first that applies: one idle action,
// the input source, a jump in time, then a real wait for another thread's post. Returning does not
// promise a message, so the caller has to check its queue again.
void Headless::waitForInput(core::MessageQueue& queue, std::optional<ULONG> deadline) {
    if (!idleActions_.empty()) {
        // The action is taken off the list before it runs, since it may itself change the list.
        auto action = std::move(idleActions_.front());
        idleActions_.pop_front();
        action();
        return;
    }
    if (inputSource_ && inputSource_(queue)) {
        return;
    }
    // The clock jumps to what comes first: the next scripted event, or the
    // caller's deadline.
    std::optional<ULONG> next;
    if (!timed_.empty()) {
        next = timed_.begin()->first;
    }
    if (deadline && (!next || *deadline < *next)) {
        next = deadline;
    }
    if (next) {
        // The inner minimum keeps the unsigned difference from wrapping when the time has already
        // passed: now 500 and next 480 advance by 0, which still fires the overdue event.
        advanceClock(*next - std::min(now(), *next));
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
    // WM_QUIT is posted whether or not a handler ran, so the waiting program gets a message that
    // ends its loop.
    QMSG quit{};
    quit.msg = WM_QUIT;
    quit.time = now();
    queue.post(quit);
}

bool Headless::activateHostWindow(HWND host) {
    return core::activateFromPresenter(host);
}

bool Headless::restoreHostWindow(HWND host) {
    return core::setHostWindowMinimized(host, false);
}

bool Headless::minimizeHostWindow(HWND host) {
    return core::setHostWindowMinimized(host, true);
}

// Keeps the key as the WM_CHAR message it would have been, stamped with the simulated time,
// instead of delivering it.
void Headless::replayKey(HWND host, const core::KeyEvent& key) {
    QMSG q{};
    q.hwnd = host;
    q.msg = WM_CHAR;
    q.mp1 = key.mp1();
    q.mp2 = key.mp2();
    q.time = now();
    keysReplayed_[host].push_back(q);
}

std::vector<QMSG> Headless::keysReplayedTo(HWND host) const {
    auto it = keysReplayed_.find(host);
    return it == keysReplayed_.end() ? std::vector<QMSG>{} : it->second;
}

void Headless::programStarted(const core::StartedProgram& started) {
    startedPrograms_.push_back(started);
    for (const AppearRule& rule : appearRules_) {
        bool hit = started.title.find(rule.match) != std::string::npos ||
                   started.source.find(rule.match) != std::string::npos ||
                   started.program.find(rule.match) != std::string::npos;
        if (hit) {
            // The action runs later, when the rule and the started program may be gone, so it
            // captures copies. Each matching rule schedules a window of its own.
            std::string title = rule.title;
            PID pid = static_cast<PID>(started.pid);
            after(rule.delay, [title, pid] { core::createHostWindow(title, true, pid); });
        }
    }
}

void Headless::appearOnStart(std::string match, std::string title, ULONG delay) {
    appearRules_.push_back({std::move(match), std::move(title), delay});
}

void Headless::reset() {
    idleActions_.clear();
    inputSource_ = nullptr;
    timed_.clear();
    stalled_ = false;
    stallHandler_ = nullptr;
    refuseSystemHook_ = false;
    keysReplayed_.clear();
    startedPrograms_.clear();
    appearRules_.clear();
    monitors_.clear();
}

Headless* headless() {
    // Null when the desktop uses another kind of presenter.
    return dynamic_cast<Headless*>(&core::desktop().presenter());
}

}  // namespace pm::presenter
