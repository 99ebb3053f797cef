#include "presenter/x11/x11presenter.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/codepage.h"
#include "core/desktop.h"
#include "core/hostwindow.h"
#include "core/input.h"
#include "core/metrics.h"
#include "core/queue.h"
#include "graphics/bmp.h"
#include "host/end_signals.h"
#include "host/spawn.h"
#include "pmdlg.h"
#include "presenter/x11/corelink.h"
#include "presenter/x11/properties.h"
#include "presenter/x11/x11.h"

namespace pm::presenter {

std::unique_ptr<Presenter> createX11(const char* displayName) {
    auto connection = x11::Connection::open(displayName);
    if (!connection) {
        return nullptr;
    }
    return std::make_unique<x11::X11Presenter>(std::move(connection));
}

}  // namespace pm::presenter

namespace pm::presenter::x11 {

namespace {

// _NET_WM_MOVERESIZE directions.
constexpr long kSizeTopLeft = 0;
constexpr long kSizeMove = 8;
// From the pager or the user's own tool: the window manager honours it.
constexpr long kSourcePager = 2;

core::Window* coreWindow(HWND hwnd) {
    return core::desktop().find(hwnd);
}

// A menu pop-up opened from this top-level window, or from a pop-up of it.
bool isMenuOpenedFrom(HWND menu, HWND top) {
    for (int depth = 0; depth < 16; ++depth) {
        core::Window* w = coreWindow(menu);
        if (w == nullptr || !w->isClass(WC_MENU) || w->parent != HWND_DESKTOP) {
            return false;
        }
        menu = core::desktop().topLevelOf(w->owner);
        if (menu == top) {
            return true;
        }
    }
    return false;
}

// _NET_WM_ICON of a BMP resource: width, height, then ARGB pixels.
std::vector<unsigned long> iconProperty(HMODULE hmod, ULONG iconId) {
    PCPMRESOURCE resource = PmFindResource(hmod, RT_POINTER, iconId);
    if (resource == nullptr || resource->pv == nullptr) {
        return {};
    }
    auto bitmap = graphics::decodeBmp(
        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(resource->pv), resource->cb));
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) {
        return {};
    }
    std::vector<unsigned long> out;
    out.reserve(2 + bitmap->pixels.size());
    out.push_back(static_cast<unsigned long>(bitmap->width));
    out.push_back(static_cast<unsigned long>(bitmap->height));
    for (const graphics::Rgba& p : bitmap->pixels) {
        out.push_back((static_cast<unsigned long>(p.a) << 24) | (static_cast<unsigned long>(p.r) << 16) |
                      (static_cast<unsigned long>(p.g) << 8) | p.b);
    }
    return out;
}

}  // namespace

X11Presenter::X11Presenter(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), started_(std::chrono::steady_clock::now()) {
    ::Display* d = connection_->display();
    // On a scaled desktop the screen is that many times smaller in the
    // desktop's own pixels.
    scale_ = desktopScale(d);
    screen_ = ScreenSize{scale_.fromX(DisplayWidth(d, connection_->screen())),
                         scale_.fromX(DisplayHeight(d, connection_->screen()))};
    // Held keys repeat as presses without releases, so that a repeat is
    // known as one.
    XkbSetDetectableAutoRepeat(d, True, nullptr);
    // Releases anywhere on the desktop, whoever has the focus: a consumed
    // hot key's release goes to the focused client, and without it a later
    // press would look like a repeat.
    int event = 0;
    int error = 0;
    if (XQueryExtension(d, "XInputExtension", &xiOpcode_, &event, &error)) {
        int major = 2;
        int minor = 0;
        if (XIQueryVersion(d, &major, &minor) == Success) {
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_RawKeyRelease);
            XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
            XISelectEvents(d, connection_->root(), &mask, 1);
        } else {
            xiOpcode_ = -1;
        }
    } else {
        xiOpcode_ = -1;
    }
    XSelectInput(d, connection_->root(), PropertyChangeMask | SubstructureNotifyMask);
    tops_ = std::make_unique<TopLevels>(*connection_, scale_);
    monitors_ = std::make_unique<Monitors>(*connection_, scale_);
    hosts_ = std::make_unique<HostMirror>(*connection_, [this](::Window w) { return tops_->isOurs(w); });
    hosts_->setActiveListener([this](::Window w) {
        noteHostActivation(w);
        onActiveWindow(w);
    });
    keyboard_ = std::make_unique<ServerKeyboard>(d);
    grabs_ = std::make_unique<KeyGrabs>(d, connection_->root(), *keyboard_);
    // Programs we start carry a startup id with the time of the key that
    // started them, so that the manager lets their first window come up in
    // front.
    host::setStartupIdSource([this] {
        return "HKL" + std::to_string(::getpid()) + "-" + std::to_string(++startupCount_) + "_TIME" +
               std::to_string(requestTime());
    });
}

X11Presenter::~X11Presenter() {
    host::setStartupIdSource(nullptr);
    if (!connection_->lost()) {
        grabs_->release();
        XFlush(connection_->display());
    }
}

void X11Presenter::ensureStarted() {
    // Not in the constructor: the host windows are windows of the desktop,
    // which makes its presenter first.
    if (mirrorStarted_ || connection_->lost()) {
        return;
    }
    mirrorStarted_ = true;
    hosts_->start();
}

Time X11Presenter::requestTime() const {
    // The time of the input that led to the request, not of the latest: a
    // request that comes late, after the user went on elsewhere, is then
    // older than what the user did since, and the manager lets that stand.
    Time cause = inputTimeNow();
    return cause != CurrentTime ? cause : lastUserTime_;
}

std::vector<Monitor> X11Presenter::monitors() const {
    if (connection_->lost()) {
        return Presenter::monitors();
    }
    return monitors_->query(hosts_->windowManagerRunning(), screen_.cy);
}

ULONG X11Presenter::now() const {
    return static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_)
            .count());
}

bool X11Presenter::handlePending(int* handled) {
    ::Display* d = connection_->display();
    if (resyncActive_ && !connection_->lost()) {
        // A late request of ours was not made: the desktop goes back to the
        // window the user went to.
        resyncActive_ = false;
        onActiveWindow(hosts_->activeWindow());
    }
    deliverTypedAhead();
    while (!connection_->lost() && XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        handle(event);
        if (handled != nullptr) {
            ++*handled;
        }
    }
    deliverTypedAhead();
    if (connection_->lost()) {
        connectionLost();
        return false;
    }
    XFlush(d);
    return !connection_->lost();
}

void X11Presenter::pump() {
    ensureStarted();
    handlePending();
}

void X11Presenter::sleep(ULONG msec) {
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
        pollfd fd{connection_->fd(), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

void X11Presenter::waitForInput(core::MessageQueue& queue, std::optional<ULONG> deadline) {
    ensureStarted();
    drainWake(queue);
    int handled = 0;
    if (!handlePending(&handled)) {
        // The display is gone: let every loop unwind as at a normal end.
        QMSG quit{};
        quit.msg = WM_QUIT;
        quit.time = now();
        queue.post(quit);
        return;
    }
    if (!queue.empty() || handled > 0) {
        // What was handled may have left work that is no message (a window
        // to repaint, activated or exposed): the caller looks before we wait.
        return;
    }
    int timeout = -1;
    if (deadline) {
        ULONG t = now();
        timeout = *deadline > t ? static_cast<int>(*deadline - t) : 0;
    }
    // The host, the queue's posts, and a signal that asks the program to end.
    pollfd fds[3] = {{connection_->fd(), POLLIN, 0}};
    nfds_t count = 1;
    for (int fd : {wakeDescriptorOf(queue), host::EndSignals::descriptor()}) {
        if (fd >= 0) {
            fds[count++] = pollfd{fd, POLLIN, 0};
        }
    }
    if (wakeDescriptorOf(queue) < 0) {
        // A queue without a wake-up descriptor is looked at now and then.
        timeout = timeout < 0 ? 10 : std::min(timeout, 10);
    }
    ::poll(fds, count, timeout);
    handlePending();
}

void X11Presenter::connectionLost() {
    if (lostHandled_) {
        return;
    }
    lostHandled_ = true;
    frozen_ = false;
    // The host's windows went with the server; the desktop's own windows
    // stay until the program ends them.
    hosts_->clear();
    // The program's loop hears of it through its first top-level window's
    // queue; a wait on any queue posts WM_QUIT too (waitForInput).
    core::Desktop& d = core::desktop();
    for (HWND hwnd : d.allWindows()) {
        core::Window* w = d.find(hwnd);
        if (w != nullptr && w->parent == HWND_DESKTOP && !core::isHostWindow(*w)) {
            WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
            break;
        }
    }
}

// --- events ----------------------------------------------------------------------------

void X11Presenter::handle(XEvent& event) {
    if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
        if (XGetEventData(connection_->display(), &event.xcookie)) {
            if (event.xcookie.evtype == XI_RawKeyRelease) {
                held_.release(static_cast<unsigned>(static_cast<XIRawEvent*>(event.xcookie.data)->detail));
            }
            XFreeEventData(connection_->display(), &event.xcookie);
        }
        return;
    }
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
            if (event.xkey.window == connection_->root()) {
                if (event.type == KeyPress) {
                    onGrabbedKey(event.xkey);
                }
            } else if (tops_->findWindow(event.xkey.window) != nullptr) {
                typedAhead_.push_back(event.xkey);
                deliverTypedAhead();
            }
            return;
        case ButtonPress:
        case ButtonRelease:
            onButton(event.xbutton, event.type == ButtonRelease);
            return;
        case MotionNotify:
            onMotion(event.xmotion);
            return;
        case Expose:
            if (TopLevel* top = tops_->findWindow(event.xexpose.window)) {
                tops_->show(*top, tops_->areaFromX(*top, event.xexpose.x, event.xexpose.y,
                                                   event.xexpose.width, event.xexpose.height));
            }
            return;
        case ConfigureNotify:
            if (tops_->findWindow(event.xconfigure.window) != nullptr) {
                onConfigure(event.xconfigure);
                return;
            }
            if (TopLevel* top = tops_->findByFrame(event.xconfigure.window)) {
                onFrameConfigure(*top, event.xconfigure);
                return;
            }
            break;
        case MapNotify:
            if (tops_->findWindow(event.xmap.window) != nullptr) {
                onMapChange(event.xmap.window, true);
                return;
            }
            break;
        case UnmapNotify:
            if (tops_->findWindow(event.xunmap.window) != nullptr) {
                onMapChange(event.xunmap.window, false);
                return;
            }
            break;
        case ClientMessage:
            onClientMessage(event.xclient);
            return;
        case ReparentNotify:
            if (tops_->findWindow(event.xreparent.window) != nullptr) {
                onReparent(event.xreparent);
                return;
            }
            break;
        case FocusIn:
            if (TopLevel* top = tops_->findWindow(event.xfocus.window);
                top != nullptr && !hosts_->windowManagerRunning() && event.xfocus.mode == NotifyNormal) {
                onActiveWindow(top->window);
            }
            return;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
                // The keys and the grabs follow the new map: a key code may
                // now be a modifier, or Num Lock another modifier, or type
                // another character. The server announces a map at a
                // keyboard's first key too, with nothing changed: then the
                // grabs stay as they are.
                keyboard_->refresh();
                reportLost(grabs_->refresh());
            }
            return;
        default:
            break;
    }
    if (event.type == PropertyNotify && event.xproperty.window == connection_->root() &&
        event.xproperty.atom == connection_->atoms().netActiveWindow) {
        activeChangedAt_ = event.xproperty.time;
    }
    hosts_->handle(event);
}

void X11Presenter::noteHostActivation(::Window window) {
    if (hosts_->findWindow(window) == nullptr) {
        return;
    }
    // Since when the user is in that application: since the input that we
    // asked for it with, or else since the manager made it active.
    hostActivatedAt_ =
        window == requestedHost_ && requestedCause_ != CurrentTime ? requestedCause_ : activeChangedAt_;
}

bool X11Presenter::isLate(Time cause) const {
    // Server times wrap around; the difference tells which came first.
    return cause != CurrentTime && hostActivatedAt_ != CurrentTime &&
           static_cast<std::int32_t>(static_cast<std::uint32_t>(cause) -
                                     static_cast<std::uint32_t>(hostActivatedAt_)) < 0;
}

::Window X11Presenter::focusedClient() {
    if (hosts_->windowManagerRunning() && hosts_->activeWindow() != None) {
        return hosts_->activeWindow();
    }
    // Without a manager the focus is wherever a client put it, and a manager
    // names no active window while it moves the focus: find the child of
    // the root (or the managed client) that holds it.
    ::Display* d = connection_->display();
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    ErrorTrap trap(d);
    for (int depth = 0; focus != None && focus != PointerRoot && depth < 8; ++depth) {
        if (tops_->isOurs(focus) || hosts_->findWindow(focus) != nullptr) {
            return focus;
        }
        ::Window root = None;
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, focus, &root, &parent, &children, &count) == 0) {
            return None;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return focus;
        }
        focus = parent;
    }
    return None;
}

HWND X11Presenter::focusTargetFor(::Window focused) {
    if (tops_->isOurs(focused)) {
        core::Desktop& d = core::desktop();
        return d.focus() != NULLHANDLE ? d.focus() : d.active();
    }
    if (const HostClient* client = hosts_->findWindow(focused)) {
        return client->hwnd;
    }
    return NULLHANDLE;
}

void X11Presenter::allowFrozen(int mode) {
    if (!frozen_) {
        return;
    }
    frozen_ = false;
    if (mode == AsyncKeyboard) {
        // Consumed: end the grab at once rather than at the key's release,
        // and without thawing it for ourselves first. Ending it releases
        // what the freeze held back (the releases of the key, of Ctrl and
        // of Shift, typed while we decided) to the focused application,
        // which would otherwise believe them still held.
        XUngrabKeyboard(connection_->display(), frozenTime_);
    } else {
        XAllowEvents(connection_->display(), mode, frozenTime_);
    }
    XFlush(connection_->display());
}

void X11Presenter::noteLockState(unsigned state) {
    // The server's Lock modifier is the Caps Lock light as the key found it,
    // which WinGetKeyState answers with.
    core::desktop().setCapsLock((state & LockMask) != 0);
}

void X11Presenter::onGrabbedKey(const XKeyEvent& event) {
    lastUserTime_ = event.time;
    frozen_ = true;
    frozenTime_ = event.time;
    HandlingInput input(static_cast<ULONG>(event.time));
    const bool repeat = held_.press(event.keycode);
    noteLockState(event.state);
    core::KeyEvent key = keyboard_->key(event.keycode, event.state, false, repeat);
    ::Window fc = focusedClient();
    if (hosts_->findWindow(fc) != nullptr) {
        // The key went to that application, whatever the desktop believes:
        // a request of ours to bring a window of ours forward that the
        // manager refused would otherwise leave ours active for good, and
        // the next request for it would change nothing to ask for.
        onActiveWindow(fc);
    }
    HWND target = focusTargetFor(fc);
    if (target == NULLHANDLE) {
        allowFrozen(ReplayKeyboard);  // no window of the desktop has the focus
        return;
    }
    // A host window's key runs the hooks now and comes back through
    // replayKey when none takes it; a key for our own window is ours in any
    // case and waits in our queue.
    KeyVerdict verdict = offerKey(target, key);
    allowFrozen(verdict == KeyVerdict::Consumed ? AsyncKeyboard : ReplayKeyboard);
}

void X11Presenter::replayKey(HWND /*host*/, const core::KeyEvent& /*key*/) {
    if (!connection_->lost()) {
        allowFrozen(ReplayKeyboard);
    }
}

void X11Presenter::deliverTypedAhead() {
    while (!typedAhead_.empty() && !keyTargetBusy()) {
        const XKeyEvent event = typedAhead_.front();
        typedAhead_.pop_front();
        onKey(event, event.type == KeyRelease);
    }
}

void X11Presenter::onKey(const XKeyEvent& event, bool release) {
    if (tops_->findWindow(event.window) == nullptr) {
        return;  // the window went while the key waited
    }
    lastUserTime_ = event.time;
    HandlingInput input(static_cast<ULONG>(event.time));
    bool repeat = false;
    if (release) {
        held_.release(event.keycode);
    } else {
        repeat = held_.press(event.keycode);
    }
    noteLockState(event.state);
    core::KeyEvent key = keyboard_->key(event.keycode, event.state, release, repeat);
    core::deliverKey(key);
}

void X11Presenter::onButton(const XButtonEvent& event, bool release) {
    TopLevel* top = tops_->findWindow(event.window);
    if (top == nullptr || (event.button != Button1 && event.button != Button3)) {
        return;
    }
    lastUserTime_ = event.time;
    HandlingInput input(static_cast<ULONG>(event.time));
    const LONG x = scale_.fromX(event.x_root);
    const LONG y = screenY(event.y_root);
    const USHORT flags = modifierFlags(event.state);
    if (dragging_.active) {
        if (release && event.button == Button1) {
            dragging_.active = false;
        }
        return;
    }
    core::MouseAction action;
    if (event.button == Button1) {
        if (release) {
            action = core::MouseAction::Button1Up;
        } else {
            const auto limit = static_cast<Time>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
            const int near = scale_.toX(WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK));
            bool twice = !lastWasDoubleClick_ && event.time - lastClickTime_ <= limit &&
                         std::abs(event.x_root - lastClickX_) <= near &&
                         std::abs(event.y_root - lastClickY_) <= near;
            action = twice ? core::MouseAction::Button1DoubleClick : core::MouseAction::Button1Down;
            lastWasDoubleClick_ = twice;
            lastClickTime_ = event.time;
            lastClickX_ = event.x_root;
            lastClickY_ = event.y_root;
        }
    } else {
        action = release ? core::MouseAction::Button2Up : core::MouseAction::Button2Down;
    }
    HWND target = core::windowAtPoint(x, y);
    core::deliverMouse(action, x, y, flags);
    if (action == core::MouseAction::Button1Down && target != NULLHANDLE) {
        startMoveResize(*top, target, event);
    }
}

bool X11Presenter::startMoveResize(TopLevel& top, HWND target, const XButtonEvent& event) {
    core::Window* w = coreWindow(target);
    core::Window* frame = coreWindow(top.hwnd);
    if (w == nullptr || frame == nullptr || !core::acceptsInput(target)) {
        return false;
    }
    long direction = -1;
    if (w->isClass(WC_TITLEBAR)) {
        direction = kSizeMove;
    } else if (target == top.hwnd && frame->hasStyle(FS_SIZEBORDER)) {
        // Which edge or corner of the size border, from the X window's own
        // coordinates (y down).
        const int border = static_cast<int>(core::kSizeBorder) + 4;
        const LONG x = scale_.fromX(event.x);
        const LONG y = scale_.fromX(event.y);
        const bool left = x < border;
        const bool right = x >= frame->cx - border;
        const bool topEdge = y < border;
        const bool bottom = y >= frame->cy - border;
        static constexpr long kDirections[3][3] = {
            {kSizeTopLeft, 1, 2},  // top row: top left, top, top right
            {7, -1, 3},            // middle: left, -, right
            {6, 5, 4},             // bottom: bottom left, bottom, bottom right
        };
        direction = kDirections[topEdge ? 0 : bottom ? 2 : 1][left ? 0 : right ? 2 : 1];
    }
    if (direction < 0) {
        return false;
    }
    if (hosts_->windowManagerRunning()) {
        // The manager moves and sizes it; it needs the pointer for that.
        ::Display* d = connection_->display();
        XUngrabPointer(d, event.time);
        sendNetMessage(top.window, connection_->atoms().netWmMoveResize, event.x_root, event.y_root,
                       direction, static_cast<long>(event.button));
        XFlush(d);
        return true;
    }
    dragging_ = Drag{true, top.hwnd, direction, event.x_root, event.y_root, top.placed};
    return true;
}

void X11Presenter::onMotion(const XMotionEvent& event) {
    if (tops_->findWindow(event.window) == nullptr) {
        return;
    }
    if (dragging_.active) {
        // Without a window manager the drag is ours: move or size the frame.
        const LONG dx = scale_.fromX(event.x_root - dragging_.startX);
        const LONG dy = -scale_.fromX(event.y_root - dragging_.startY);  // the platform's y runs up
        Placement p = dragging_.from;
        switch (dragging_.direction) {
            case kSizeMove:
                p.x += dx;
                p.y += dy;
                break;
            default: {
                const long dir = dragging_.direction;
                if (dir == 0 || dir == 6 || dir == 7) {  // left edge
                    p.x += dx;
                    p.cx -= dx;
                }
                if (dir == 2 || dir == 3 || dir == 4) {  // right edge
                    p.cx += dx;
                }
                if (dir == 0 || dir == 1 || dir == 2) {  // top edge
                    p.cy += dy;
                }
                if (dir == 4 || dir == 5 || dir == 6) {  // bottom edge
                    p.y += dy;
                    p.cy -= dy;
                }
                p.cx = std::max<LONG>(p.cx, 2 * core::kSizeBorder + 8);
                p.cy = std::max<LONG>(p.cy, 2 * core::kSizeBorder + core::kTitleBarHeight);
            }
        }
        WinSetWindowPos(dragging_.hwnd, NULLHANDLE, p.x, p.y, p.cx, p.cy, SWP_MOVE | SWP_SIZE);
        return;
    }
    core::deliverMouse(core::MouseAction::Move, scale_.fromX(event.x_root), screenY(event.y_root),
                       modifierFlags(event.state));
}

void X11Presenter::onConfigure(const XConfigureEvent& event) {
    TopLevel* top = tops_->findWindow(event.window);
    if (top == nullptr) {
        return;
    }
    int x = event.x;
    int y = event.y;
    if (!event.send_event && top->frame != None) {
        // A real event under the manager's frame counts from the frame.
        top->inFrameX = event.x;
        top->inFrameY = event.y;
        if (top->frameFollowed) {
            x = top->frameX + top->inFrameX;
            y = top->frameY + top->inFrameY;
        } else {
            // A frame inside another window of the manager's, whose moves we
            // do not see: ask the server, which may answer for a frame still
            // being placed.
            ::Window child = None;
            ErrorTrap trap(connection_->display());
            XTranslateCoordinates(connection_->display(), event.window, connection_->root(), 0, 0, &x, &y,
                                  &child);
        }
    }
    // Otherwise the window is the root's child, or the event is the
    // manager's synthetic one: both count from the root.
    placedByHost(*top, x, y, event.width, event.height);
}

void X11Presenter::onFrameConfigure(TopLevel& top, const XConfigureEvent& event) {
    if (!top.frameFollowed) {
        return;
    }
    // A resizing manager moves and sizes the frame before the window: the
    // window's own event brings its new size after this.
    top.frameX = event.x + event.border_width;
    top.frameY = event.y + event.border_width;
    if (!top.mapped) {
        return;  // a manager places a new frame (from 0,0) before it maps the window
    }
    placedByHost(top, top.frameX + top.inFrameX, top.frameY + top.inFrameY, scale_.toX(top.placed.cx),
                 scale_.toX(top.placed.cy));
}

void X11Presenter::onReparent(const XReparentEvent& event) {
    TopLevel* top = tops_->findWindow(event.window);
    if (top == nullptr) {
        return;
    }
    if (event.parent == connection_->root()) {
        top->frame = None;
        top->frameFollowed = false;
        return;
    }
    if (top->frame == event.parent) {
        return;  // the same change, as the root reports it too
    }
    // Where the frame stands now: asked once, as it is a new window to us;
    // its later moves come as events. The window keeps its place until the
    // frame moves: the manager puts the frame where the window was.
    ::Display* d = connection_->display();
    top->frame = event.parent;
    top->inFrameX = event.x;
    top->inFrameY = event.y;
    ErrorTrap trap(d);
    ::Window root = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    top->frameFollowed =
        XQueryTree(d, top->frame, &root, &parent, &children, &count) != 0 && parent == connection_->root();
    if (children != nullptr) {
        XFree(children);
    }
    ::Window child = None;
    XTranslateCoordinates(d, top->frame, connection_->root(), 0, 0, &top->frameX, &top->frameY, &child);
}

void X11Presenter::placedByHost(TopLevel& top, int x, int yFromTop, int width, int height) {
    Placement now = tops_->fromX(x, yFromTop, width, height, screen_.cy);
    const Placement was = top.placed;  // a copy: placed changes below
    if (now.x == was.x && now.y == was.y && now.cx == was.cx && now.cy == was.cy) {
        return;
    }
    top.placed = now;
    top.resizePixels(now.cx, now.cy);
    ULONG fl = 0;
    if (now.x != was.x || now.y != was.y) {
        fl |= SWP_MOVE;
    }
    if (now.cx != was.cx || now.cy != was.cy) {
        fl |= SWP_SIZE;
    }
    AppliedFromHost scope;
    WinSetWindowPos(top.hwnd, NULLHANDLE, now.x, now.y, now.cx, now.cy, fl);
}

void X11Presenter::onMapChange(::Window window, bool mapped) {
    TopLevel* top = tops_->findWindow(window);
    if (top == nullptr) {
        return;
    }
    top->mapped = mapped;
    if (mapped && top->frameFollowed) {
        placedByHost(*top, top->frameX + top->inFrameX, top->frameY + top->inFrameY,
                     scale_.toX(top->placed.cx), scale_.toX(top->placed.cy));
    }
    core::Window* w = coreWindow(top->hwnd);
    if (w == nullptr) {
        return;
    }
    // The manager iconified it (the user's doing) or brought it back.
    auto wmState = readLongs(connection_->display(), window, connection_->atoms().wmState,
                             connection_->atoms().wmState, 2);
    bool iconic = !mapped && !wmState.empty() && wmState.front() == IconicState;
    if (iconic && !w->hasStyle(WS_MINIMIZED)) {
        top->iconic = true;
        AppliedFromHost scope;
        WinSetWindowPos(top->hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    } else if (mapped && top->iconic) {
        top->iconic = false;
        if (w->hasStyle(WS_MINIMIZED)) {
            AppliedFromHost scope;
            WinSetWindowPos(top->hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
        }
    }
}

void X11Presenter::onClientMessage(const XClientMessageEvent& event) {
    const Atoms& a = connection_->atoms();
    TopLevel* top = tops_->findWindow(event.window);
    if (top == nullptr || event.message_type != a.wmProtocols) {
        return;
    }
    if (static_cast<Atom>(event.data.l[0]) == a.wmDeleteWindow) {
        // The window manager's close button, as the system menu's Close: to
        // the client when there is one, and the window decides.
        HWND client = WinWindowFromID(top->hwnd, FID_CLIENT);
        WinPostMsg(client != NULLHANDLE ? client : top->hwnd, WM_CLOSE, nullptr, nullptr);
    }
}

void X11Presenter::onActiveWindow(::Window window) {
    HWND hwnd = NULLHANDLE;
    if (TopLevel* top = tops_->findWindow(window)) {
        hwnd = top->hwnd;
    } else if (const HostClient* client = hosts_->findWindow(window)) {
        hwnd = client->hwnd;
    }
    core::Window* w = coreWindow(hwnd);
    if (hwnd != NULLHANDLE && (w == nullptr || !core::acceptsInput(hwnd))) {
        // A disabled window of ours (the owner of a modal dialog) is not
        // made active; the manager's choice stands for the host alone.
        if (w != nullptr && !core::isHostWindow(*w)) {
            return;
        }
    }
    if (core::desktop().active() == hwnd) {
        return;
    }
    if (hwnd != NULLHANDLE && isMenuOpenedFrom(core::desktop().active(), hwnd)) {
        // Our pop-ups are no windows of the manager's: its news that the
        // window a pop-up came from is active (the click that opened it)
        // must not close the menu.
        return;
    }
    AppliedFromHost scope;
    setActiveFromHost(hwnd);
}

void X11Presenter::sendNetMessage(::Window window, Atom type, long l0, long l1, long l2, long l3) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    XSendEvent(connection_->display(), connection_->root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// --- the desktop's top-level windows ------------------------------------------------------

void X11Presenter::windowCreated(HWND hwnd) {
    core::Window* w = coreWindow(hwnd);
    if (connection_->lost() || w == nullptr || core::isHostWindow(*w) || tops_->find(hwnd) != nullptr) {
        return;
    }
    WindowKind kind = WindowKind::Normal;
    ::Window transientFor = None;
    if (w->isClass(WC_MENU)) {
        kind = WindowKind::PopupMenu;
    } else if (w->owner != NULLHANDLE && w->owner != HWND_DESKTOP) {
        kind = WindowKind::Dialog;
        if (TopLevel* owner = tops_->find(core::desktop().topLevelOf(w->owner))) {
            transientFor = owner->window;
        }
    }
    TopLevel& top = tops_->create(hwnd, kind, Placement{w->x, w->y, w->cx, w->cy}, transientFor, screen_.cy);
    if (launch_.pending() && launchWindow_ == None && kind != WindowKind::PopupMenu) {
        launchWindow_ = top.window;
        launch_.tag(connection_->display(), top.window);
    }
    if (!w->text.empty()) {
        tops_->setTitle(top, core::cp850ToUtf8(w->text));
    }
    if (w->hasStyle(WS_VISIBLE) && !w->hasStyle(WS_MINIMIZED)) {
        map(top);
    }
    XFlush(connection_->display());
}

void X11Presenter::map(TopLevel& top) {
    top.mapOnceSized = !top.hasSize();
    if (!top.mapOnceSized) {
        XMapWindow(connection_->display(), top.window);
        if (top.window == launchWindow_) {
            launch_.complete(connection_->display(), connection_->root(), top.window);
        }
    }
}

void X11Presenter::windowDestroyed(HWND hwnd) {
    if (dragging_.hwnd == hwnd) {
        dragging_.active = false;
    }
    tops_->destroy(hwnd);
    if (!connection_->lost()) {
        XFlush(connection_->display());
    }
}

void X11Presenter::windowPosChanged(HWND hwnd, const SWP& swp) {
    TopLevel* top = tops_->find(hwnd);
    if (top == nullptr || connection_->lost()) {
        return;
    }
    ::Display* d = connection_->display();
    if (swp.fl & (SWP_MOVE | SWP_SIZE)) {
        Placement at{swp.x, swp.y, swp.cx, swp.cy};
        if (!(swp.fl & SWP_MOVE)) {
            at.x = top->placed.x;
            at.y = top->placed.y;
        }
        if (!(swp.fl & SWP_SIZE)) {
            at.cx = top->placed.cx;
            at.cy = top->placed.cy;
        }
        tops_->place(*top, at, screen_.cy);
    }
    if (swp.fl & SWP_HIDE) {
        top->mapOnceSized = false;
        XUnmapWindow(d, top->window);
        if (top->mapped || top->iconic) {
            // A withdrawn window tells the manager so, by a synthetic unmap.
            XEvent e{};
            e.xunmap.type = UnmapNotify;
            e.xunmap.event = connection_->root();
            e.xunmap.window = top->window;
            XSendEvent(d, connection_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        }
        top->iconic = false;
    }
    if (swp.fl & SWP_MINIMIZE) {
        top->mapOnceSized = false;
        top->iconic = true;
        XIconifyWindow(d, top->window, connection_->screen());
    }
    if ((swp.fl & (SWP_SHOW | SWP_RESTORE)) && !(swp.fl & (SWP_HIDE | SWP_MINIMIZE))) {
        top->iconic = false;
        map(*top);
    } else if (top->mapOnceSized) {
        map(*top);
    }
    if (swp.fl & SWP_ZORDER) {
        if (swp.hwndInsertBehind == HWND_TOP) {
            XRaiseWindow(d, top->window);
        } else if (swp.hwndInsertBehind == HWND_BOTTOM) {
            XLowerWindow(d, top->window);
        } else if (TopLevel* above = tops_->find(swp.hwndInsertBehind)) {
            XWindowChanges changes{};
            changes.sibling = above->window;
            changes.stack_mode = Below;
            XReconfigureWMWindow(d, top->window, connection_->screen(), CWSibling | CWStackMode, &changes);
        }
    }
    XFlush(d);
}

void X11Presenter::windowTextChanged(HWND hwnd, std::string_view utf8) {
    if (TopLevel* top = tops_->find(hwnd); top != nullptr && !connection_->lost()) {
        tops_->setTitle(*top, utf8);
        XFlush(connection_->display());
    }
}

void X11Presenter::windowIconChanged(HWND hwnd, HMODULE hmod, ULONG iconId) {
    if (TopLevel* top = tops_->find(hwnd); top != nullptr && !connection_->lost()) {
        tops_->setIcon(*top, iconId != 0 ? iconProperty(hmod, iconId) : std::vector<unsigned long>{});
        XFlush(connection_->display());
    }
}

void X11Presenter::activeChanged(HWND /*oldActive*/, HWND newActive) {
    TopLevel* top = tops_->find(newActive);
    if (top == nullptr || connection_->lost()) {
        return;
    }
    ::Display* d = connection_->display();
    if (hosts_->windowManagerRunning()) {
        if (isLate(inputTimeNow())) {
            // The input that asked for it came before the user went to
            // another application's window, and that choice stands: a
            // manager honours whichever request comes last.
            resyncActive_ = true;
            return;
        }
        sendNetMessage(top->window, connection_->atoms().netActiveWindow, kSourcePager,
                       static_cast<long>(requestTime()), 0);
    } else {
        XRaiseWindow(d, top->window);
        if (top->mapped) {
            ErrorTrap trap(d);
            XSetInputFocus(d, top->window, RevertToPointerRoot, CurrentTime);
        }
    }
    XFlush(d);
}

graphics::Framebuffer* X11Presenter::framebuffer(HWND topLevel) {
    TopLevel* top = tops_->find(topLevel);
    return top == nullptr ? nullptr : &top->pixels;
}

void X11Presenter::framebufferUpdated(HWND topLevel, const RECTL& area) {
    if (TopLevel* top = tops_->find(topLevel); top != nullptr && !connection_->lost()) {
        tops_->show(*top, area);
        XFlush(connection_->display());
    }
}

// --- the host -------------------------------------------------------------------------

bool X11Presenter::installSystemHook() {
    if (connection_->lost()) {
        return false;
    }
    ensureStarted();
    return grabs_->grab();
}

namespace {

Bool isGrabbedPress(::Display* /*display*/, XEvent* event, XPointer root) {
    return event->type == KeyPress && event->xkey.window == *reinterpret_cast<::Window*>(root) ? True : False;
}

}  // namespace

void X11Presenter::hookKeysChanged(const core::HookKeySet& keys) {
    if (connection_->lost()) {
        return;
    }
    reportLost(grabs_->setKeys(keys));
    // The presses that came under the grabs of before are here now; the
    // core still offers their keys, as it offers the new ones.
    ::Window root = connection_->root();
    XEvent event;
    while (XCheckIfEvent(connection_->display(), &event, isGrabbedPress, reinterpret_cast<XPointer>(&root))) {
        onGrabbedKey(event.xkey);
    }
}

void X11Presenter::reportLost(const std::vector<std::string>& keys) {
    if (keys.empty()) {
        return;
    }
    std::string list;
    for (const std::string& k : keys) {
        list += (list.empty() ? "" : ", ") + k;
    }
    std::fprintf(stderr, "pm: another program holds %s now; %s no longer a hot key here\n", list.c_str(),
                 keys.size() == 1 ? "it is" : "they are");
}

void X11Presenter::releaseSystemHook() {
    if (connection_->lost()) {
        return;
    }
    allowFrozen(ReplayKeyboard);
    grabs_->release();
    XFlush(connection_->display());
}

std::string X11Presenter::hotKeySession() const {
    // The name the display was opened by, as $DISPLAY gives it to a second
    // start.
    const char* name = DisplayString(connection_->display());
    return std::string("x11-") + (name != nullptr ? name : "");
}

bool X11Presenter::activateHostWindow(HWND host) {
    const HostClient* client = hosts_->find(host);
    if (client == nullptr || connection_->lost()) {
        return false;
    }
    ::Display* d = connection_->display();
    const Atoms& a = connection_->atoms();
    const ::Window window = client->window;
    const bool takesInput = client->takesInput;
    const long desktop = client->desktop;
    if (hosts_->windowManagerRunning() && isLate(inputTimeNow())) {
        // As for our own windows (activeChanged): the user went to another
        // window since the input that asked for this one, and stays there.
        return true;
    }
    ErrorTrap trap(d);
    // Asks nothing new of the window, but fails if it went between the
    // listing and now: an ordinary failure, known at the sync below.
    XSelectInput(d, window, PropertyChangeMask | StructureNotifyMask);
    if (hosts_->windowManagerRunning()) {
        // As a pager does: to its desktop first (a manager does not activate
        // a window on another desktop), then the window itself, which also
        // brings it back from minimised. A window that takes no input is
        // raised, and stays where the focus is.
        if (desktop >= 0 && desktop != hosts_->currentDesktop()) {
            sendNetMessage(connection_->root(), a.netCurrentDesktop, desktop,
                           static_cast<long>(requestTime()), 0);
        }
        sendNetMessage(window, a.netActiveWindow, kSourcePager, static_cast<long>(requestTime()), 0);
        requestedHost_ = window;
        requestedCause_ = inputTimeNow();
    } else {
        XMapRaised(d, window);
        if (takesInput) {
            XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
        }
    }
    trap.sync();
    return trap.errors() == 0;
}

bool X11Presenter::restoreHostWindow(HWND host) {
    const HostClient* client = hosts_->find(host);
    if (client == nullptr || connection_->lost()) {
        return false;
    }
    // Mapping an iconic window asks for its normal state back.
    ErrorTrap trap(connection_->display());
    XMapWindow(connection_->display(), client->window);
    trap.sync();
    return trap.errors() == 0;
}

bool X11Presenter::minimizeHostWindow(HWND host) {
    const HostClient* client = hosts_->find(host);
    if (client == nullptr || connection_->lost()) {
        return false;
    }
    ErrorTrap trap(connection_->display());
    XIconifyWindow(connection_->display(), client->window, connection_->screen());
    trap.sync();
    return trap.errors() == 0;
}

}  // namespace pm::presenter::x11
