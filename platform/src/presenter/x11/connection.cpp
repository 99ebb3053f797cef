#include "presenter/x11/connection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pm::presenter::x11 {

namespace {

// The handlers are process-wide; these are what they need to find. Only the
// thread that owns the desktop talks to the display, so the trap stack is
// that thread's alone.
thread_local ErrorTrap* currentTrap = nullptr;
std::atomic<Connection*> liveConnection{nullptr};

}  // namespace

int onXError(::Display* /*display*/, XErrorEvent* event) {
    for (ErrorTrap* trap = currentTrap; trap != nullptr; trap = trap->outer_) {
        if (event->serial >= trap->firstSerial_) {
            trap->seen_.push_back({event->request_code, event->error_code, event->serial});
            return 0;
        }
    }
    if (std::getenv("PMLINUX_X11_ERRORS") != nullptr) {
        std::fprintf(stderr, "pm: X error %d of request %d.%d\n", event->error_code, event->request_code,
                     event->minor_code);
    }
    // Without a trap the error belongs to a request whose failure nobody
    // asked about: a window that was gone already, say. Nothing to do.
    return 0;
}

int onIoError(::Display* display) {
    if (Connection* c = liveConnection.load(); c != nullptr && c->display_ == display) {
        c->lost_.store(true, std::memory_order_relaxed);
    }
    return 0;
}

void onIoErrorExit(::Display* display, void* /*data*/) {
    // Returning lets the Xlib call that met the loss return; the display is
    // marked dead and is not used again.
    onIoError(display);
}

std::unique_ptr<Connection> Connection::open(const char* name) {
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        XSetErrorHandler(onXError);
        XSetIOErrorHandler(onIoError);
    });
    ::Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return nullptr;
    }
    XSetIOErrorExitHandler(display, onIoErrorExit, nullptr);
    auto connection = std::unique_ptr<Connection>(new Connection(display));
    liveConnection.store(connection.get());
    return connection;
}

Connection::Connection(::Display* display)
    : display_(display),
      root_(DefaultRootWindow(display)),
      screen_(DefaultScreen(display)),
      fd_(ConnectionNumber(display)) {
    struct Named {
        Atom Atoms::*atom;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {&Atoms::wmProtocols, "WM_PROTOCOLS"},
        {&Atoms::wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&Atoms::wmState, "WM_STATE"},
        {&Atoms::wmChangeState, "WM_CHANGE_STATE"},
        {&Atoms::wmTransientFor, "WM_TRANSIENT_FOR"},
        {&Atoms::utf8String, "UTF8_STRING"},
        {&Atoms::netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&Atoms::netClientList, "_NET_CLIENT_LIST"},
        {&Atoms::netActiveWindow, "_NET_ACTIVE_WINDOW"},
        {&Atoms::netWmName, "_NET_WM_NAME"},
        {&Atoms::netWmPid, "_NET_WM_PID"},
        {&Atoms::netWmIcon, "_NET_WM_ICON"},
        {&Atoms::netWmState, "_NET_WM_STATE"},
        {&Atoms::netWmStateHidden, "_NET_WM_STATE_HIDDEN"},
        {&Atoms::netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&Atoms::netWmDesktop, "_NET_WM_DESKTOP"},
        {&Atoms::netCurrentDesktop, "_NET_CURRENT_DESKTOP"},
        {&Atoms::netWmWindowType, "_NET_WM_WINDOW_TYPE"},
        {&Atoms::netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&Atoms::netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&Atoms::netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
        {&Atoms::netWmMoveResize, "_NET_WM_MOVERESIZE"},
        {&Atoms::motifWmHints, "_MOTIF_WM_HINTS"},
        {&Atoms::netWmUserTime, "_NET_WM_USER_TIME"},
    };
    constexpr int n = static_cast<int>(std::size(kNames));
    char* names[n];
    Atom values[n];
    for (int i = 0; i < n; ++i) {
        names[i] = const_cast<char*>(kNames[i].name);
    }
    // One round trip for all of them.
    XInternAtoms(display_, names, n, False, values);
    for (int i = 0; i < n; ++i) {
        atoms_.*(kNames[i].atom) = values[i];
    }
}

Connection::~Connection() {
    Connection* self = this;
    liveConnection.compare_exchange_strong(self, nullptr);
    // A lost connection is left alone: closing it would write to a socket
    // that has no one at the other end.
    if (!lost()) {
        XCloseDisplay(display_);
    }
}

ErrorTrap::ErrorTrap(::Display* display)
    : display_(display), outer_(currentTrap), firstSerial_(NextRequest(display)) {
    // The handler is the process's; another library (or a test) may have
    // put its own in meanwhile.
    XSetErrorHandler(onXError);
    currentTrap = this;
}

ErrorTrap::~ErrorTrap() {
    currentTrap = outer_;
}

void ErrorTrap::sync() {
    XSync(display_, False);
}

bool ErrorTrap::failed(unsigned long serial) const {
    return std::any_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.serial == serial; });
}

int ErrorTrap::errors(int requestCode, int errorCode) const {
    return static_cast<int>(std::count_if(seen_.begin(), seen_.end(), [&](const Seen& s) {
        return s.request == requestCode && s.code == errorCode;
    }));
}

}  // namespace pm::presenter::x11
