// The X11 presenter.
//
// One connection to the X server, on the thread that owns the desktop. The
// program's thread waits in waitForInput on the connection and its queue's
// wake-up descriptor together, so X events and posts from other threads both
// wake it; nothing else blocks. X events are turned into the desktop's
// changes and input as they are read (keys for our own windows, one at a
// time, as the program takes them):
//
//   our X windows     keys, mouse, exposure, moves by the window manager,
//                     focus, the close button
//   the root          the system-wide Ctrl+Shift keys while the hook is set,
//                     and the host's windows (see HostMirror)
//
// A grabbed key freezes the keyboard until it is consumed or replayed, so
// its path (translate, run the hooks, decide) never waits for anything.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "presenter/presenter.h"
#include "presenter/x11/connection.h"
#include "presenter/x11/grabs.h"
#include "presenter/x11/hostmirror.h"
#include "presenter/x11/keymap.h"
#include "presenter/x11/monitors.h"
#include "presenter/x11/scale.h"
#include "presenter/x11/serverkeyboard.h"
#include "presenter/x11/startupnotice.h"
#include "presenter/x11/toplevels.h"

namespace pm::presenter::x11 {

class X11Presenter : public Presenter {
  public:
    explicit X11Presenter(std::unique_ptr<Connection> connection);
    ~X11Presenter() override;

    ScreenSize screenSize() const override { return screen_; }
    std::vector<Monitor> monitors() const override;
    ULONG now() const override;
    void sleep(ULONG msec) override;
    void waitForInput(core::MessageQueue& queue, std::optional<ULONG> deadline) override;
    void pump() override;

    void windowCreated(HWND hwnd) override;
    void windowDestroyed(HWND hwnd) override;
    void windowPosChanged(HWND hwnd, const SWP& swp) override;
    void windowTextChanged(HWND hwnd, std::string_view utf8) override;
    void windowIconChanged(HWND hwnd, HMODULE hmod, ULONG iconId) override;
    void activeChanged(HWND oldActive, HWND newActive) override;

    graphics::Framebuffer* framebuffer(HWND topLevel) override;
    void framebufferUpdated(HWND topLevel, const RECTL& area) override;

    bool installSystemHook() override;
    void releaseSystemHook() override;
    std::string hotKeySession() const override;
    void hookKeysChanged(const core::HookKeySet& keys) override;
    bool activateHostWindow(HWND host) override;
    bool restoreHostWindow(HWND host) override;
    bool minimizeHostWindow(HWND host) override;
    void replayKey(HWND host, const core::KeyEvent& key) override;
    // moveresize.cpp
    bool moveOrSizeByHost(HWND hwnd, bool size, bool byPointer) override;

  private:
    // A drag of the title bar or the size border without a window manager.
    struct Drag {
        bool active = false;
        HWND hwnd = NULLHANDLE;
        long direction = 0;  // as _NET_WM_MOVERESIZE numbers them
        int startX = 0;
        int startY = 0;
        Placement from;
    };

    void ensureStarted();
    // Reads and handles every event that has arrived, counting them in
    // handled; false once the connection is lost.
    bool handlePending(int* handled = nullptr);
    void handle(XEvent& event);
    void onGrabbedKey(const XKeyEvent& event);
    void noteLockState(unsigned state);
    void onKey(const XKeyEvent& event, bool release);
    // Hands on the keys typed ahead, each once the program has dealt with
    // the one before.
    void deliverTypedAhead();
    void onButton(const XButtonEvent& event, bool release);
    void onMotion(const XMotionEvent& event);
    void onConfigure(const XConfigureEvent& event);
    void onFrameConfigure(TopLevel& top, const XConfigureEvent& event);
    void onReparent(const XReparentEvent& event);
    // The window stands at this place on the screen (X's way, from the top
    // left): the desktop hears of it when that is news.
    void placedByHost(TopLevel& top, int x, int yFromTop, int width, int height);
    void onClientMessage(const XClientMessageEvent& event);
    void onMapChange(::Window window, bool mapped);
    void onActiveWindow(::Window window);
    // Maps a top-level window that is to show, or waits until it has a size.
    void map(TopLevel& top);
    bool startMoveResize(TopLevel& top, HWND target, const XButtonEvent& event);
    void allowFrozen(int mode);
    // Tells the user once of hot keys that another client took from us.
    static void reportLost(const std::vector<std::string>& keys);
    void connectionLost();

    HWND focusTargetFor(::Window focused);
    ::Window focusedClient();
    void sendNetMessage(::Window window, Atom type, long l0, long l1, long l2, long l3 = 0);
    // A root window's y (X's pixels, from the top) as the desktop's.
    LONG screenY(int rootY) const { return screen_.cy - 1 - scale_.fromX(rootY); }
    // The server time that a request to the host made now carries.
    Time requestTime() const;
    // The manager made a window active; for one of the host's, since when
    // the user is in it.
    void noteHostActivation(::Window window);
    // Whether input of this time came before the user went to the host
    // window that is active now: a request for it is late.
    bool isLate(Time cause) const;

    std::unique_ptr<Connection> connection_;
    Scale scale_;
    ScreenSize screen_;
    std::chrono::steady_clock::time_point started_;
    std::unique_ptr<TopLevels> tops_;
    std::unique_ptr<Monitors> monitors_;
    std::unique_ptr<HostMirror> hosts_;
    std::unique_ptr<ServerKeyboard> keyboard_;
    std::unique_ptr<KeyGrabs> grabs_;
    HeldKeys held_;
    int xiOpcode_ = -1;
    Time lastUserTime_ = CurrentTime;

    // Keys for our windows that came while the program was still busy with
    // an earlier one, in the order typed: each goes to the window that has
    // the focus when the program is ready for it, as a keyboard's queue
    // does, so that Alt+F and then N typed quickly chooses from the menu
    // that Alt+F opened.
    std::deque<XKeyEvent> typedAhead_;

    // When the manager last changed the active window, and since when the
    // user is in the host window active now (a server time, CurrentTime
    // for none known). The host window asked for last, with the time of the
    // input that asked for it.
    Time activeChangedAt_ = CurrentTime;
    Time hostActivatedAt_ = CurrentTime;
    ::Window requestedHost_ = None;
    Time requestedCause_ = CurrentTime;
    // A request of ours came late and was not made: the desktop goes back to
    // the manager's active window.
    bool resyncActive_ = false;

    // A grabbed press that still freezes the keyboard.
    bool frozen_ = false;
    Time frozenTime_ = CurrentTime;

    // The last button 1 press, for double clicks.
    Time lastClickTime_ = 0;
    int lastClickX_ = -1000;
    int lastClickY_ = -1000;
    bool lastWasDoubleClick_ = false;
    Drag dragging_;
    bool mirrorStarted_ = false;
    bool lostHandled_ = false;
    unsigned startupCount_ = 0;
    // The launch that started us, ended when our first window is mapped.
    StartupNotice launch_ = StartupNotice::fromEnvironment();
    ::Window launchWindow_ = None;
};

}  // namespace pm::presenter::x11
