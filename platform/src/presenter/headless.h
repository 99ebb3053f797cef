// The headless presenter: a desktop in memory only. Input comes from a test or
// a script, time is a virtual clock that runs only when asked (DosSleep, or a
// test letting it run), and nothing waits on the wall clock except a short
// grace period for messages posted from other threads.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/program_start.h"
#include "graphics/framebuffer.h"
#include "presenter/presenter.h"

namespace pm::presenter {

class Headless : public Presenter {
  public:
    explicit Headless(ScreenSize screen) : screen_(screen) {}

    // PMLINUX_SCREEN=WIDTHxHEIGHT, or 1024 x 768.
    static ScreenSize screenFromEnvironment();

    ScreenSize screenSize() const override { return screen_; }
    // One monitor of the screen's size, unless a test set others.
    std::vector<Monitor> monitors() const override;
    void setMonitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }
    ULONG now() const override { return now_.load(std::memory_order_acquire); }
    void sleep(ULONG msec) override { advanceClock(msec); }
    void waitForInput(core::MessageQueue& queue, std::optional<ULONG> deadline) override;

    // The host's side, kept in memory: switching to a host window activates
    // it at once, keys passed on to one are recorded, and a started program
    // is recorded (and may make a host window appear, see appearOnStart).
    bool activateHostWindow(HWND host) override;
    bool restoreHostWindow(HWND host) override;
    bool minimizeHostWindow(HWND host) override;
    void replayKey(HWND host, const core::KeyEvent& key) override;
    void programStarted(const core::StartedProgram& started) override;

    // The WM_CHAR messages that reached the application behind a host
    // window, in order.
    std::vector<QMSG> keysReplayedTo(HWND host) const;
    const std::vector<core::StartedProgram>& startedPrograms() const { return startedPrograms_; }
    // Makes a host window with this title appear when a started program's
    // title, source or program contains match, delay milliseconds later.
    void appearOnStart(std::string match, std::string title, ULONG delay);

    // Something to do the next time the program waits for input (in its
    // message loop or in a modal loop), in order.
    void whenIdle(std::function<void()> action) { idleActions_.push_back(std::move(action)); }
    size_t pendingIdleActions() const { return idleActions_.size(); }
    void clearIdleActions() { idleActions_.clear(); }

    // Asked at every wait once no idle action is left: something that feeds
    // the program as it waits (a script). Answers true when it gave the
    // program something to handle.
    void setInputSource(std::function<bool(core::MessageQueue&)> source) { inputSource_ = std::move(source); }

    // Something to happen when the virtual clock reaches now() + delay.
    void after(ULONG delayMsec, std::function<void()> action);
    void advanceClock(ULONG msec);

    // How long a waiting thread gives other threads to post before the
    // program is declared stalled.
    void setStallGrace(std::chrono::milliseconds grace) { stallGrace_ = grace; }
    // Called when the program waits for input that nothing will give it; the
    // presenter then posts WM_QUIT so that every loop unwinds.
    void setStallHandler(std::function<void()> handler) { stallHandler_ = std::move(handler); }
    bool stalled() const { return stalled_; }
    void clearStalled() { stalled_ = false; }

    // Whether the system-wide keys can be taken: a test refuses them as a
    // display refuses a second program that asks for the same keys.
    bool installSystemHook() override { return !refuseSystemHook_; }
    void setRefuseSystemHook(bool refuse) { refuseSystemHook_ = refuse; }

    void reset();

    // One framebuffer per top-level window, sized to it (headless_pixels.cpp).
    graphics::Framebuffer* framebuffer(HWND topLevel) override;
    // A top-level window that goes (or stops being one) takes its pixels along.
    void windowDestroyed(HWND hwnd) override { pixels_.erase(hwnd); }

  private:
    struct AppearRule {
        std::string match;
        std::string title;
        ULONG delay = 0;
    };

    std::map<HWND, graphics::Framebuffer> pixels_;
    ScreenSize screen_;
    std::vector<Monitor> monitors_;  // empty: the screen
    // Read by threads that post (a message's time), written by the desktop's.
    std::atomic<ULONG> now_{0};
    std::deque<std::function<void()>> idleActions_;
    std::function<bool(core::MessageQueue&)> inputSource_;
    std::multimap<ULONG, std::function<void()>> timed_;
    std::chrono::milliseconds stallGrace_{1000};
    std::function<void()> stallHandler_;
    bool stalled_ = false;
    bool refuseSystemHook_ = false;

    // The records of what happened on the host's side.
    std::map<HWND, std::vector<QMSG>> keysReplayed_;
    std::vector<core::StartedProgram> startedPrograms_;
    std::vector<AppearRule> appearRules_;
};

Headless* headless();  // the desktop's presenter when it is the headless one

}  // namespace pm::presenter
