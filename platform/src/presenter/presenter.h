// The presenter is the platform's driver: the one place where the window
// manager core meets what the user sees and the host's input.
//
// The core tells it every change to a top-level window, asks it for the
// screen, time, sleep and the wait for input, and asks it to do what only
// the host can (the system-wide key hook, other applications' windows). Every
// call has a do-nothing default here, so this class is the null presenter:
// the headless presenter derives from it and fills in what it records, the
// X11 presenter fills in the rest.
//
// Each kind of change reaches the presenter from one place in the core. A
// change that the presenter itself reports to the core (a window moved by
// the window manager, the active window changed by the user) is applied
// inside a core::FromPresenter scope and is not sent back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pmwin.h"

#include "core/export.h"

namespace pm::core {
class HookKeySet;
class MessageQueue;
struct KeyEvent;
struct StartedProgram;
}  // namespace pm::core

namespace pm::graphics {
class Framebuffer;
}

namespace pm::presenter {

struct ScreenSize {
    LONG cx = 0;
    LONG cy = 0;
};

// One monitor of the screen, in the platform's coordinates (from the lower
// left of the screen): all of it, and the part that windows may take (less
// the panels and docks that a desktop keeps there).
struct Monitor {
    RECTL area{};
    RECTL workArea{};
    bool primary = false;
};

// What became of a key that was offered to the input hooks for a host
// window: a hook consumed it, or it went on to the application.
enum class KeyVerdict { Consumed, PassedOn };

class PM_PRESENTER_API Presenter {
  public:
    virtual ~Presenter() = default;

    // --- what the core asks ------------------------------------------------------

    virtual ScreenSize screenSize() const { return ScreenSize{1024, 768}; }
    // The monitors, the primary one among them; never empty. By default the
    // screen is one monitor.
    virtual std::vector<Monitor> monitors() const;
    // Milliseconds since the desktop started, as QMSG.time sees it.
    virtual ULONG now() const { return 0; }
    // DosSleep: lets msec pass. A presenter with host input keeps handling it
    // meanwhile, so the keyboard does not freeze while the program sleeps.
    virtual void sleep(ULONG msec);
    // The calling thread's queue has no message. Returns once something may
    // have arrived: host input was handled, the queue was posted to (its
    // wake-up descriptor, MessageQueue::wakeFd(), became readable), or the
    // deadline (a value of now()) passed. A presenter that knows nothing
    // will ever come posts WM_QUIT to the queue, so that loops unwind.
    virtual void waitForInput(core::MessageQueue& queue, std::optional<ULONG> deadline);
    // A non-blocking turn (WinPeekMsg): handles host input that is already
    // there and returns at once.
    virtual void pump() {}

    // --- what the core tells: top-level windows (children of the desktop) --------

    virtual void windowCreated(HWND /*hwnd*/) {}
    virtual void windowDestroyed(HWND /*hwnd*/) {}
    // Move, size, z-order, show, hide, minimise, maximise and restore as one
    // call: swp.fl holds the SWP_ flags that took effect (what one
    // WinSetWindowPos changed comes as one call), swp.x/y/cx/cy the window's
    // placement after the change, swp.hwndInsertBehind the window it now
    // stands behind (HWND_TOP when frontmost). Activation itself comes as
    // activeChanged; the raise that goes with it as SWP_ZORDER.
    virtual void windowPosChanged(HWND /*hwnd*/, const SWP& /*swp*/) {}
    virtual void windowTextChanged(HWND /*hwnd*/, std::string_view /*utf8*/) {}
    // The icon a frame shows (FCF_ICON at creation): a resource of the module
    // it came from (NULLHANDLE: the program), id 0 for none.
    virtual void windowIconChanged(HWND /*hwnd*/, HMODULE /*hmod*/, ULONG /*iconId*/) {}

    // --- what the core tells: any window ------------------------------------------

    virtual void activeChanged(HWND /*oldActive*/, HWND /*newActive*/) {}
    virtual void focusChanged(HWND /*oldFocus*/, HWND /*newFocus*/) {}
    // A region of a window (in its own coordinates) became invalid.
    virtual void invalidated(HWND /*hwnd*/, const RECTL& /*rect*/) {}
    // The mouse is captured by hwnd, or released (NULLHANDLE).
    virtual void captureChanged(HWND /*hwnd*/) {}

    // --- pixels --------------------------------------------------------------------

    // The placement the program gave a top-level window, where the host
    // shows it at another that the host chose itself (a tiling compositor's
    // layout): what the window store keeps, as the user did not choose the
    // host's. Empty when the window stands where the program put it.
    struct OwnPlacement {
        LONG x = 0, y = 0, cx = 0, cy = 0;
    };
    virtual std::optional<OwnPlacement> ownPlacement(HWND /*topLevel*/) const { return std::nullopt; }

    // The framebuffer that a top-level window paints into, sized to the
    // window; NULL when this presenter keeps no pixels (then painting only
    // validates). Owned by the presenter.
    virtual graphics::Framebuffer* framebuffer(HWND /*topLevel*/) { return nullptr; }
    // Painting into the framebuffer of topLevel finished; area (in the
    // top-level window's coordinates) holds new pixels to show.
    virtual void framebufferUpdated(HWND /*topLevel*/, const RECTL& /*area*/) {}

    // --- the host ----------------------------------------------------------------------

    // The first input hook on the system queue is being set: take the
    // system-wide keys. False when they cannot be taken (another program
    // holds them); WinSetHook then fails.
    virtual bool installSystemHook() { return true; }
    // The last input hook on the system queue was released.
    virtual void releaseSystemHook() {}
    // The name of the session whose keys the system hook takes, one per
    // display, for the socket through which a second start of a program asks
    // for a key (host/hotkey_socket.h): "x11-:0", "wayland-wayland-0".
    virtual std::string hotKeySession() const { return "headless"; }
    // The Ctrl+Shift keys that the hooks are offered change to keys, now or
    // for when the hook is set. Until this returns the core offers the keys
    // of the old set and the new alike, so a key that the host handed over
    // under the old set, and that is still on its way, is still offered.
    virtual void hookKeysChanged(const core::HookKeySet& /*keys*/) {}
    // Another application's window (a host window): bring it to the front
    // and give it the focus, restore it from minimised, or minimise it.
    virtual bool activateHostWindow(HWND /*host*/) { return true; }
    virtual bool restoreHostWindow(HWND /*host*/) { return true; }
    virtual bool minimizeHostWindow(HWND /*host*/) { return true; }
    // The user chose Move or Size from a frame's system menu (by the
    // pointer or by keys): hand the move or size to the host's window
    // manager. False where the host has none to take it; the platform then
    // moves or sizes the frame itself, by the keyboard.
    virtual bool moveOrSizeByHost(HWND /*frame*/, bool /*size*/, bool /*byPointer*/) { return false; }
    // A key offered to the hooks for a host window that no hook consumed:
    // hand it on to that application.
    virtual void replayKey(HWND /*host*/, const core::KeyEvent& /*key*/) {}
    // The host services started a program or opened an object (the process
    // is already running).
    virtual void programStarted(const core::StartedProgram& /*started*/) {}
};

}  // namespace pm::presenter
