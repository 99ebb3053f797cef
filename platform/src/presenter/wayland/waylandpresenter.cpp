#include "presenter/wayland/waylandpresenter.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <utility>

#include "core/codepage.h"
#include "core/desktop.h"
#include "core/from_presenter.h"
#include "core/hook_keys.h"
#include "core/hostwindow.h"
#include "core/metrics.h"
#include "core/queue.h"
#include "host/end_signals.h"
#include "host/spawn.h"
#include "pmctl.h"
#include "presenter/keys/keyevent.h"
#include "presenter/wayland/wayland.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace pm::presenter {

bool waylandAnswers(const char* displayName) {
    wl_display* display = wl_display_connect(displayName);
    if (display == nullptr) {
        return false;
    }
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answered;
}

std::unique_ptr<Presenter> createWayland(const char* displayName, std::string* why) {
    auto connection = wayland::Connection::open(displayName, why);
    if (!connection) {
        return nullptr;
    }
    return std::make_unique<wayland::WaylandPresenter>(std::move(connection));
}

}  // namespace pm::presenter

namespace pm::presenter::wayland {

namespace {

// The screen while the compositor has no output (none plugged in yet).
constexpr ScreenSize kNoOutputScreen{1024, 768};

core::Window* coreWindow(HWND hwnd) {
    return core::desktop().find(hwnd);
}

}  // namespace

WaylandPresenter::WaylandPresenter(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), started_(std::chrono::steady_clock::now()) {
    surfaces_ = std::make_unique<Surfaces>(*connection_, kAppId);
    surfaces_->setSizeListener([this](Surface& s, LONG cx, LONG cy) {
        // The top edge stays where it was, as when a frame is sized from its top.
        Placement at{s.placed.x, s.placed.y + s.placed.cy - cy, cx, cy};
        surfaces_->place(s, at);
        core::FromPresenter scope;
        WinSetWindowPos(s.hwnd, NULLHANDLE, at.x, at.y, at.cx, at.cy, SWP_SIZE | SWP_MOVE);
    });
    surfaces_->setCloseListener([](Surface& s) {
        if (s.kind == SurfaceKind::Popup) {
            // The compositor dismissed the menu (a click where no window of
            // ours is, another client's grab, a grab it refused): the menu
            // ends as Esc ends it, whether or not the activation moves.
            WinPostMsg(s.hwnd, MM_ENDMENUMODE, MPFROM2SHORT(TRUE, 0), nullptr);
            return;
        }
        // The compositor's close, as the system menu's Close: to the client
        // when there is one, and the window decides.
        HWND client = WinWindowFromID(s.hwnd, FID_CLIENT);
        WinPostMsg(client != NULLHANDLE ? client : s.hwnd, WM_CLOSE, nullptr, nullptr);
    });
    connection_->setSeatListener([this](std::uint32_t caps) { onCapabilities(caps); });
    cursorTheme_ = wl_cursor_theme_load(nullptr, 24, connection_->shm());
    cursorSurface_ = wl_compositor_create_surface(connection_->compositor());
    backend_ = chooseBackend(*connection_);
    backend_->setListener(DesktopBackend::Listener{
        .changed = [this](const ListedWindow& w) { onHostWindow(w); },
        .removed = [this](std::uint64_t id) { onHostRemoved(id); },
        .keyPressed = [this](const keys::HotCombination& c) { onHotKey(c); },
        .bindingChanged = [this] { hookKeysChanged(hookKeys_); },
    });
    // The launcher that started us (the shell's app grid, a menu) passed a
    // token that lets our first window come up in front. It is ours alone:
    // programs we start get fresh ones, and must not inherit a used one.
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        if (const char* token = std::getenv(variable);
            token != nullptr && *token != '\0' && launchToken_.empty()) {
            launchToken_ = token;
        }
        ::unsetenv(variable);
    }
    // Programs we start carry an activation token, so that the compositor
    // lets their first window come up in front.
    if (connection_->activation() != nullptr) {
        host::setStartupIdSource([this] { return activationToken(); }, "XDG_ACTIVATION_TOKEN");
    }
    connection_->roundtrip();
}

ScreenSize WaylandPresenter::screenSize() const {
    return layoutScreen(connection_->outputRects(), kNoOutputScreen).screen;
}

std::vector<Monitor> WaylandPresenter::monitors() const {
    return layoutScreen(connection_->outputRects(), kNoOutputScreen).monitors;
}

WaylandPresenter::~WaylandPresenter() {
    host::setStartupIdSource(nullptr);
    backend_.reset();
    surfaces_.reset();
    if (wlKeyboard_ != nullptr) {
        wl_keyboard_destroy(wlKeyboard_);
    }
    if (wlPointer_ != nullptr) {
        wl_pointer_destroy(wlPointer_);
    }
    if (cursorSurface_ != nullptr) {
        wl_surface_destroy(cursorSurface_);
    }
    if (cursorTheme_ != nullptr) {
        wl_cursor_theme_destroy(cursorTheme_);
    }
}

void WaylandPresenter::ensureStarted() {
    // Not in the constructor: host windows are windows of the desktop, which
    // makes its presenter first.
    if (startedOnce_) {
        return;
    }
    startedOnce_ = true;
    for (const ListedWindow& w : std::exchange(notYetListed_, {})) {
        onHostWindow(w);
    }
    if (!backend_->listsWindows() && !saidNoList_) {
        saidNoList_ = true;
        std::fprintf(stderr,
                     "pm: this Wayland compositor does not list other programs' windows "
                     "(no zwlr_foreign_toplevel_management_v1): switching to them needs a desktop "
                     "backend; programs are still started\n");
    }
    handlePending();
}

ULONG WaylandPresenter::now() const {
    return static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_)
            .count());
}

// --- the wait ------------------------------------------------------------------------------

bool WaylandPresenter::handlePending() {
    deliverTypedAhead();
    if (!connection_->dispatchPending()) {
        connectionLost();
        return false;
    }
    if (backend_->fd() >= 0) {
        pollfd p{backend_->fd(), POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            ++events_;
            backend_->dispatch();
        }
    }
    applyKeyboardFocus();
    repeatDue();
    deliverTypedAhead();
    surfaces_->drawPending();
    useLaunchToken();
    return connection_->flush();
}

void WaylandPresenter::useLaunchToken() {
    if (launchToken_.empty() || connection_->activation() == nullptr) {
        return;
    }
    // Once the window is mapped: a compositor weighs the token against the
    // window it sees, and an unmapped surface is no window yet.
    Surface* s = surfaces_->find(core::desktop().active());
    if (s == nullptr || s->toplevel == nullptr || !s->drawn) {
        return;
    }
    xdg_activation_v1_activate(connection_->activation(), launchToken_.c_str(), s->surface);
    launchToken_.clear();
}

void WaylandPresenter::pump() {
    ensureStarted();
    handlePending();
}

int WaylandPresenter::msUntilRepeat() const {
    if (!repeat_) {
        return -1;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(repeat_->next -
                                                                      std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

void WaylandPresenter::sleep(ULONG msec) {
    ensureStarted();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        if (!handlePending()) {
            std::this_thread::sleep_for(left);
            return;
        }
        pollfd fds[2] = {{connection_->fd(), POLLIN, 0}, {backend_->fd(), POLLIN, 0}};
        int timeout = static_cast<int>(left.count());
        if (int r = msUntilRepeat(); r >= 0) {
            timeout = std::min(timeout, r);
        }
        ::poll(fds, backend_->fd() >= 0 ? 2 : 1, timeout);
    }
}

void WaylandPresenter::waitForInput(core::MessageQueue& queue, std::optional<ULONG> deadline) {
    ensureStarted();
    queue.drainWake();
    events_ = 0;
    if (!handlePending()) {
        // The compositor is gone: let every loop unwind as at a normal end.
        QMSG quit{};
        quit.msg = WM_QUIT;
        quit.time = now();
        queue.post(quit);
        return;
    }
    if (!queue.empty() || events_ > 0) {
        // What was handled may have left work that is no message (a window
        // to repaint or activate): the caller looks before we wait.
        return;
    }
    int timeout = -1;
    if (deadline) {
        ULONG t = now();
        timeout = *deadline > t ? static_cast<int>(*deadline - t) : 0;
    }
    if (int r = msUntilRepeat(); r >= 0) {
        timeout = timeout < 0 ? r : std::min(timeout, r);
    }
    // The compositor, the queue's posts, the backend, and a signal that asks
    // the program to end (poll passes over a descriptor of -1).
    pollfd fds[4] = {{connection_->fd(), POLLIN, 0},
                     {queue.wakeFd(), POLLIN, 0},
                     {backend_->fd(), POLLIN, 0},
                     {host::EndSignals::descriptor(), POLLIN, 0}};
    if (fds[1].fd < 0) {
        // A queue without a wake-up descriptor is looked at now and then.
        timeout = timeout < 0 ? 10 : std::min(timeout, 10);
    }
    ::poll(fds, 4, timeout);
    handlePending();
}

void WaylandPresenter::connectionLost() {
    if (lostHandled_) {
        return;
    }
    lostHandled_ = true;
    typedAhead_.clear();
    repeat_.reset();
    // The other clients' windows went with the compositor; the desktop's own
    // windows stay until the program ends them.
    for (auto& [id, hwnd] : hosts_) {
        core::destroyHostWindow(hwnd);
    }
    hosts_.clear();
    core::Desktop& d = core::desktop();
    for (HWND hwnd : d.allWindows()) {
        core::Window* w = d.find(hwnd);
        if (w != nullptr && w->parent == HWND_DESKTOP && !core::isHostWindow(*w)) {
            WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
            break;
        }
    }
}
// --- the desktop's top-level windows ------------------------------------------------------

void WaylandPresenter::windowCreated(HWND hwnd) {
    core::Window* w = coreWindow(hwnd);
    if (connection_->lost() || w == nullptr || core::isHostWindow(*w) || surfaces_->find(hwnd) != nullptr) {
        return;
    }
    SurfaceKind kind = SurfaceKind::Normal;
    HWND parent = NULLHANDLE;
    if (w->owner != NULLHANDLE && w->owner != HWND_DESKTOP) {
        parent = core::desktop().topLevelOf(w->owner);
        kind = w->isClass(WC_MENU) ? SurfaceKind::Popup : SurfaceKind::Dialog;
    }
    Surface& s = surfaces_->create(hwnd, kind, parent, Placement{w->x, w->y, w->cx, w->cy});
    if (!w->text.empty()) {
        surfaces_->setTitle(s, core::cp850ToUtf8(w->text));
    }
    if (w->hasStyle(WS_VISIBLE) && !w->hasStyle(WS_MINIMIZED)) {
        surfaces_->show(s, lastPressSerial_);
    }
    connection_->flush();
}

void WaylandPresenter::windowDestroyed(HWND hwnd) {
    surfaces_->destroy(hwnd);
    connection_->flush();
}

void WaylandPresenter::windowPosChanged(HWND hwnd, const SWP& swp) {
    Surface* s = surfaces_->find(hwnd);
    if (s == nullptr || connection_->lost()) {
        return;
    }
    if (swp.fl & (SWP_MOVE | SWP_SIZE)) {
        Placement at{swp.x, swp.y, swp.cx, swp.cy};
        if (!(swp.fl & SWP_MOVE)) {
            at.x = s->placed.x;
            at.y = s->placed.y;
        }
        if (!(swp.fl & SWP_SIZE)) {
            at.cx = s->placed.cx;
            at.cy = s->placed.cy;
        }
        if (s->own) {
            *s->own = at;  // the program's wish, which the layout overrides again
        }
        surfaces_->place(*s, at);
    }
    if (swp.fl & SWP_HIDE) {
        surfaces_->hide(*s);
    }
    if ((swp.fl & SWP_MINIMIZE) && s->toplevel != nullptr) {
        xdg_toplevel_set_minimized(s->toplevel);
    }
    if ((swp.fl & (SWP_SHOW | SWP_RESTORE)) && !(swp.fl & (SWP_HIDE | SWP_MINIMIZE))) {
        surfaces_->show(*s, lastPressSerial_);
    } else if (s->shown && s->xdg == nullptr) {
        surfaces_->show(*s, lastPressSerial_);  // shown while it had no size
    }
    connection_->flush();
}

void WaylandPresenter::windowTextChanged(HWND hwnd, std::string_view utf8) {
    if (Surface* s = surfaces_->find(hwnd); s != nullptr && !connection_->lost()) {
        surfaces_->setTitle(*s, utf8);
        connection_->flush();
    }
}

void WaylandPresenter::activeChanged(HWND /*oldActive*/, HWND newActive) {
    if (connection_->lost()) {
        return;
    }
    Surface* s = surfaces_->find(newActive);
    if (s != nullptr && keyboardFocus_ == s->surface) {
        activationWanted_ = NULLHANDLE;
        return;
    }
    // A client cannot take the keyboard itself: the compositor is asked,
    // through the list it keeps of every window, ours too.
    if (s != nullptr) {
        if (auto id = ownListedId(*s)) {
            activationWanted_ = NULLHANDLE;
            backend_->activate(*id);
            connection_->flush();
            return;
        }
    }
    // Not listed yet (a new window, maybe without its surface yet): asked
    // again once it is, since not every compositor honours a token without a
    // recent input of ours, nor makes a new window active by itself.
    activationWanted_ = newActive;
    if (s != nullptr && s->toplevel != nullptr && connection_->activation() != nullptr) {
        std::string token = activationToken();
        if (!token.empty()) {
            xdg_activation_v1_activate(connection_->activation(), token.c_str(), s->surface);
        }
    }
    connection_->flush();
}

std::optional<Presenter::OwnPlacement> WaylandPresenter::ownPlacement(HWND topLevel) const {
    const Surface* s = surfaces_->find(topLevel);
    if (s == nullptr || !s->own) {
        return std::nullopt;
    }
    return OwnPlacement{s->own->x, s->own->y, s->own->cx, s->own->cy};
}

graphics::Framebuffer* WaylandPresenter::framebuffer(HWND topLevel) {
    Surface* s = surfaces_->find(topLevel);
    return s == nullptr ? nullptr : &s->pixels;
}

void WaylandPresenter::framebufferUpdated(HWND topLevel, const RECTL& area) {
    if (Surface* s = surfaces_->find(topLevel); s != nullptr && !connection_->lost()) {
        surfaces_->update(*s, area);
        connection_->flush();
    }
}

// --- other clients' windows ------------------------------------------------------------------

void WaylandPresenter::onHostWindow(const ListedWindow& window) {
    ++events_;
    if (!startedOnce_) {
        // The desktop that host windows belong to is not there yet: the
        // list as it stands when it is.
        auto same = std::find_if(notYetListed_.begin(), notYetListed_.end(),
                                 [&](const ListedWindow& w) { return w.id == window.id; });
        if (same != notYetListed_.end()) {
            *same = window;
        } else {
            notYetListed_.push_back(window);
        }
        return;
    }
    if (window.appId == kAppId) {
        own_[window.id] = window;
        focusChangePending_ = true;
        if (Surface* wanted = surfaces_->find(activationWanted_);
            wanted != nullptr && wanted->title == window.title) {
            activationWanted_ = NULLHANDLE;
            if (!window.activated && core::desktop().active() == wanted->hwnd) {
                backend_->activate(window.id);
            }
        }
        return;
    }
    auto it = hosts_.find(window.id);
    if (it == hosts_.end()) {
        core::FromPresenter scope;
        HWND hwnd = core::createHostWindow(window.title, true, window.pid);
        it = hosts_.emplace(window.id, hwnd).first;
    } else {
        core::FromPresenter scope;
        core::setHostWindowTitle(it->second, window.title);
    }
    {
        core::FromPresenter scope;
        core::setHostWindowMinimized(it->second, window.minimized);
    }
    if (window.activated) {
        activeHost_ = window.id;
        focusChangePending_ = true;
    } else if (activeHost_ == window.id) {
        activeHost_ = 0;
        focusChangePending_ = true;
    }
}

void WaylandPresenter::onHostRemoved(std::uint64_t id) {
    ++events_;
    std::erase_if(notYetListed_, [id](const ListedWindow& w) { return w.id == id; });
    own_.erase(id);
    if (auto it = hosts_.find(id); it != hosts_.end()) {
        core::FromPresenter scope;
        core::destroyHostWindow(it->second);
        hosts_.erase(it);
    }
    if (activeHost_ == id) {
        activeHost_ = 0;
        focusChangePending_ = true;
    }
}

std::optional<std::uint64_t> WaylandPresenter::listedIdOf(HWND host) const {
    for (const auto& [id, hwnd] : hosts_) {
        if (hwnd == host) {
            return id;
        }
    }
    return std::nullopt;
}

Surface* WaylandPresenter::activeOwnSurface() {
    for (const auto& [id, w] : own_) {
        if (w.activated) {
            for (HWND hwnd : core::desktop().allWindows()) {
                if (Surface* s = surfaces_->find(hwnd);
                    s != nullptr && s->toplevel != nullptr && s->title == w.title) {
                    return s;
                }
            }
        }
    }
    return nullptr;
}

std::optional<std::uint64_t> WaylandPresenter::ownListedId(const Surface& s) const {
    // The list names no client: our window is the one with our app id and
    // its title (only one program of ours holds the desktop's keys).
    for (const auto& [id, w] : own_) {
        if (w.title == s.title) {
            return id;
        }
    }
    return std::nullopt;
}

bool WaylandPresenter::activateHostWindow(HWND host) {
    auto id = listedIdOf(host);
    return id && backend_->activate(*id);
}

bool WaylandPresenter::restoreHostWindow(HWND host) {
    auto id = listedIdOf(host);
    return id && backend_->restore(*id);
}

bool WaylandPresenter::minimizeHostWindow(HWND host) {
    auto id = listedIdOf(host);
    return id && backend_->minimize(*id);
}

// --- the desktop's keys ---------------------------------------------------------------------

bool WaylandPresenter::installSystemHook() {
    if (connection_->lost()) {
        return false;
    }
    // One program holds the session's keys: a second one is refused, as on
    // X11 it finds the keys grabbed, whether or not the desktop binds keys.
    if (!sessionLock_) {
        sessionLock_ = SessionLock::take(std::getenv("XDG_RUNTIME_DIR"), std::getenv("WAYLAND_DISPLAY"));
        if (!sessionLock_) {
            return false;
        }
    }
    if (!backend_->bindsKeys()) {
        // Keys typed in our own windows still pass the hooks; the desktop's
        // shortcut settings can run the program for the others.
        ensureStarted();
        hookSet_ = true;
        return true;
    }
    hotKeys_ = wantedKeys();
    // Bound before anything else is handled: a window of ours shows once it
    // is configured, and whoever sees it may type a hot key at once.
    hookSet_ = backend_->bindKeys(hotKeys_);
    if (!hookSet_) {
        sessionLock_.reset();
    }
    ensureStarted();
    return hookSet_;
}

std::string WaylandPresenter::hotKeySession() const {
    // The compositor's name as $WAYLAND_DISPLAY gives it to a second start
    // (hkl --hotkey), which this presenter was opened by.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return std::string("wayland-") + (name != nullptr ? name : "");
}

std::vector<keys::HotCombination> WaylandPresenter::wantedKeys() const {
    // The layout the environment names, and the keyboard's own map besides:
    // the compositor binds symbols, and a virtual keyboard's map may hold
    // only the few keys it typed last. Of those, the ones the hooks are offered.
    std::vector<keys::HotCombination> out;
    std::set<std::string> names;
    auto add = [&](const keys::XkbKeyboard& map) {
        for (keys::HotCombination& c : map.ctrlShiftCombinations()) {
            if (keys::offersKey(hookKeys_, c.press) && names.insert(c.symName).second) {
                out.push_back(std::move(c));
            }
        }
    };
    if (auto defaults = keys::XkbKeyboard::fromDefaults()) {
        add(*defaults);
    }
    if (keyboard_) {
        add(*keyboard_);
    }
    return out;
}

void WaylandPresenter::hookKeysChanged(const core::HookKeySet& keys) {
    hookKeys_ = keys;
    if (hookSet_ && backend_->bindsKeys() && !connection_->lost()) {
        hotKeys_ = wantedKeys();
        backend_->bindKeys(hotKeys_);
    }
}

void WaylandPresenter::releaseSystemHook() {
    if (hookSet_) {
        backend_->unbindKeys();
        hookSet_ = false;
    }
    sessionLock_.reset();
}

void WaylandPresenter::onHotKey(const keys::HotCombination& combination) {
    ++events_;
    if (!hookSet_) {
        return;
    }
    // The key went to the compositor, not to a client: it is offered to the
    // hooks for the window the user is in, as if its queue had it.
    core::Desktop& d = core::desktop();
    HWND target = NULLHANDLE;
    // The compositor binds keys regardless of Caps Lock and says nothing of
    // it; only while our own window has the keyboard do we see the lock.
    bool capsLock = false;
    if (surfaces_->findSurface(keyboardFocus_) != nullptr || activeOwnSurface() != nullptr) {
        target = d.focus() != NULLHANDLE ? d.focus() : d.active();
        capsLock = keyboardFocus_ != nullptr && keyboard_ && keyboard_->capsLocked();
    } else if (auto it = hosts_.find(activeHost_); it != hosts_.end()) {
        target = it->second;
    } else {
        target = d.active();
    }
    if (target == NULLHANDLE) {
        return;
    }
    core::InputTimeScope input(now());
    d.setCapsLock(capsLock);
    core::deliverKeyTo(target, capsLock ? combination.capsPress : combination.press);
}

std::string WaylandPresenter::activationToken() {
    xdg_activation_v1* activation = connection_->activation();
    if (activation == nullptr || connection_->lost()) {
        return {};
    }
    // Asked on a queue of its own, so that waiting for the answer handles
    // nothing else meanwhile.
    wl_event_queue* queue = wl_display_create_queue(connection_->display());
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(token), queue);
    struct Answer {
        std::string token;
        bool done = false;
    } answer;
    static const xdg_activation_token_v1_listener listener{
        .done =
            [](void* data, xdg_activation_token_v1*, const char* name) {
                auto* a = static_cast<Answer*>(data);
                a->token = name != nullptr ? name : "";
                a->done = true;
            },
    };
    xdg_activation_token_v1_add_listener(token, &listener, &answer);
    if (lastInputSerial_ != 0 && connection_->seat() != nullptr) {
        xdg_activation_token_v1_set_serial(token, lastInputSerial_, connection_->seat());
    }
    if (Surface* s = surfaces_->findSurface(keyboardFocus_)) {
        xdg_activation_token_v1_set_surface(token, s->surface);
    }
    xdg_activation_token_v1_commit(token);
    for (int i = 0; i < 3 && !answer.done; ++i) {
        if (wl_display_roundtrip_queue(connection_->display(), queue) < 0) {
            break;
        }
    }
    xdg_activation_token_v1_destroy(token);
    wl_event_queue_destroy(queue);
    return answer.token;
}

}  // namespace pm::presenter::wayland
