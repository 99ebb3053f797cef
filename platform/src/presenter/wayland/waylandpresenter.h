// The Wayland presenter.
//
// One connection to the compositor, on the thread that owns the desktop,
// waited on together with the queue's wake-up descriptor and the desktop
// backend's, so that events and posts from other threads both wake it.
// Events become the desktop's changes and input as they are read:
//
//   our surfaces      keys (with our own repeat, at the compositor's rate),
//                     the pointer, configures, the close request
//   the backend       the other clients' windows and the desktop's keys
//                     while the hook is set (see DesktopBackend)
//
// Wayland gives no global positions: the desktop's placement of a window is
// its own, and only a size the compositor chooses comes back to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "core/hook_keys.h"
#include "core/input.h"
#include "presenter/keys/xkbkeyboard.h"
#include "presenter/presenter.h"
#include "presenter/wayland/backend.h"
#include "presenter/wayland/connection.h"
#include "presenter/wayland/sessionlock.h"
#include "presenter/wayland/surfaces.h"

struct wl_cursor_theme;
struct wl_keyboard;
struct wl_pointer;
struct wl_surface;

namespace pm::presenter::wayland {

// The app id our windows carry: the id of the program's desktop file, so
// the compositor shows its name and icon.
inline constexpr const char* kAppId = "hkl";

class WaylandPresenter : public Presenter {
  public:
    explicit WaylandPresenter(std::unique_ptr<Connection> connection);
    ~WaylandPresenter() override;

    ScreenSize screenSize() const override;
    std::vector<Monitor> monitors() const override;
    ULONG now() const override;
    void sleep(ULONG msec) override;
    void waitForInput(core::MessageQueue& queue, std::optional<ULONG> deadline) override;
    void pump() override;

    void windowCreated(HWND hwnd) override;
    void windowDestroyed(HWND hwnd) override;
    void windowPosChanged(HWND hwnd, const SWP& swp) override;
    void windowTextChanged(HWND hwnd, std::string_view utf8) override;
    void activeChanged(HWND oldActive, HWND newActive) override;

    std::optional<OwnPlacement> ownPlacement(HWND topLevel) const override;
    graphics::Framebuffer* framebuffer(HWND topLevel) override;
    void framebufferUpdated(HWND topLevel, const RECTL& area) override;

    bool installSystemHook() override;
    void releaseSystemHook() override;
    std::string hotKeySession() const override;
    void hookKeysChanged(const core::HookKeySet& keys) override;
    bool activateHostWindow(HWND host) override;
    bool restoreHostWindow(HWND host) override;
    bool minimizeHostWindow(HWND host) override;
    void replayKey(HWND /*host*/, const core::KeyEvent& /*key*/) override {}

    // The seat's listeners (wayland.cpp's tables call these).
    void onCapabilities(std::uint32_t caps);
    void onKeymap(int fd, std::uint32_t size);
    void onKeyboardEnter(std::uint32_t serial, wl_surface* surface);
    void onKeyboardLeave(wl_surface* surface);
    void onKey(std::uint32_t serial, std::uint32_t time, std::uint32_t key, bool pressed);
    void onModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t group);
    void onRepeatInfo(std::int32_t rate, std::int32_t delay);
    void onPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y);
    void onPointerLeave(wl_surface* surface);
    void onPointerMotion(std::uint32_t time, double x, double y);
    void onButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed);

  private:
    struct TypedKey {
        core::KeyEvent key;
        std::uint32_t time = 0;
    };
    struct Repeat {
        std::uint32_t keycode = 0;
        std::chrono::steady_clock::time_point next;
    };

    void ensureStarted();
    // Handles what arrived; false once the compositor is gone.
    bool handlePending();
    void deliverTypedAhead();
    void repeatDue();
    int msUntilRepeat() const;
    void connectionLost();
    void applyKeyboardFocus();
    // The screen point of a point on a surface (logical pixels, y down).
    POINTL screenPoint(const Surface& s, double x, double y) const;
    bool startMoveResize(Surface& s, HWND target, std::uint32_t serial);
    void onHostWindow(const ListedWindow& window);
    void onHostRemoved(std::uint64_t id);
    void onHotKey(const keys::HotCombination& combination);
    std::string activationToken();
    // Hands the launcher's token to the compositor once our first window is
    // on the screen.
    void useLaunchToken();
    // The Ctrl+Shift combinations to bind: the hooks' set, as keys.
    std::vector<keys::HotCombination> wantedKeys() const;
    std::optional<std::uint64_t> listedIdOf(HWND host) const;
    std::optional<std::uint64_t> ownListedId(const Surface& s) const;
    // The window of ours the compositor's list says is active.
    Surface* activeOwnSurface();

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Surfaces> surfaces_;
    std::unique_ptr<DesktopBackend> backend_;
    std::chrono::steady_clock::time_point started_;
    std::optional<keys::XkbKeyboard> keyboard_;
    wl_keyboard* wlKeyboard_ = nullptr;
    wl_pointer* wlPointer_ = nullptr;
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    int events_ = 0;  // counted as handled, so that the wait returns after them

    // Keys for our windows that came while the program was still busy with
    // an earlier one, each delivered once it is ready for it.
    std::deque<TypedKey> typedAhead_;
    std::map<std::uint32_t, bool> held_;
    std::int32_t repeatRate_ = 25;
    std::int32_t repeatDelay_ = 600;
    std::optional<Repeat> repeat_;

    wl_surface* keyboardFocus_ = nullptr;
    bool focusChangePending_ = false;
    wl_surface* pointerFocus_ = nullptr;
    double pointerX_ = 0;
    double pointerY_ = 0;
    std::uint32_t pointerEnterSerial_ = 0;
    std::uint32_t lastInputSerial_ = 0;
    // A pop-up's grab must name a press: the last key or button pressed.
    std::uint32_t lastPressSerial_ = 0;
    std::uint32_t lastInputTime_ = 0;

    // The last button 1 press, for double clicks.
    std::uint32_t lastClickTime_ = 0;
    LONG lastClickX_ = -1000;
    LONG lastClickY_ = -1000;
    bool lastWasDoubleClick_ = false;
    bool movingByCompositor_ = false;

    // The other clients' windows, as the backend lists them, and ours.
    std::map<std::uint64_t, HWND> hosts_;
    std::map<std::uint64_t, ListedWindow> own_;
    std::uint64_t activeHost_ = 0;
    HWND activationWanted_ = NULLHANDLE;      // made active before the compositor listed it
    std::string launchToken_;                 // the launcher's, until our first window shows
    std::vector<ListedWindow> notYetListed_;  // listed before the desktop was there
    std::vector<keys::HotCombination> hotKeys_;
    core::HookKeySet hookKeys_ = core::HookKeySet::all();
    bool hookSet_ = false;
    std::optional<SessionLock> sessionLock_;
    bool startedOnce_ = false;
    bool lostHandled_ = false;
    bool saidNoList_ = false;
};

}  // namespace pm::presenter::wayland
