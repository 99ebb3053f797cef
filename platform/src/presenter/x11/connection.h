// The presenter's one connection to the X server, its atoms, and how X
// errors are met.
//
// Xlib reports protocol errors through one process-wide handler and, by
// default, ends the process on them. Here an error is counted by the
// ErrorTrap that is open at the time (a grab taken by another client, a host
// window that vanished before we spoke to it) and is otherwise ignored: an
// error is an ordinary failure of one request, never the end of the program.
// Losing the connection itself marks it lost; from then on nothing touches
// it again, and the presenter lets the program's loops unwind.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace pm::presenter::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, wmChangeState, wmTransientFor, utf8String;
    Atom netSupportingWmCheck, netClientList, netActiveWindow, netWmName, netWmPid, netWmIcon;
    Atom netWmState, netWmStateHidden, netWmStateSkipTaskbar, netWmDesktop, netCurrentDesktop;
    Atom netWmWindowType, netWmWindowTypeNormal, netWmWindowTypeDialog, netWmWindowTypePopupMenu;
    Atom netWmMoveResize, motifWmHints, netWmUserTime;
};

class Connection {
  public:
    // Opens the display (NULL: $DISPLAY); empty when it cannot be opened.
    static std::unique_ptr<Connection> open(const char* name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ::Display* display() const { return display_; }
    ::Window root() const { return root_; }
    int screen() const { return screen_; }
    int fd() const { return fd_; }
    const Atoms& atoms() const { return atoms_; }
    // The server went away: do not make another Xlib call on this display.
    bool lost() const { return lost_.load(std::memory_order_relaxed); }

  private:
    explicit Connection(::Display* display);

    ::Display* display_;
    ::Window root_;
    int screen_;
    int fd_;
    Atoms atoms_{};
    std::atomic<bool> lost_{false};

    friend int onIoError(::Display*);
    friend void onIoErrorExit(::Display*, void*);
};

// Counts the errors of the requests made while it is open, which are known
// only once the replies are read: call sync() before asking.
class ErrorTrap {
  public:
    explicit ErrorTrap(::Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for every reply so far, so that every error has been counted.
    void sync();
    int errors() const { return static_cast<int>(seen_.size()); }
    // Errors of one kind of request with one error code (BadAccess of
    // X_GrabKey, say).
    int errors(int requestCode, int errorCode) const;
    // Whether the request with this serial number (NextRequest before it
    // was made) failed.
    bool failed(unsigned long serial) const;

  private:
    friend int onXError(::Display*, XErrorEvent*);

    struct Seen {
        unsigned char request;
        unsigned char code;
        unsigned long serial;
    };
    ::Display* display_;
    ErrorTrap* outer_;
    unsigned long firstSerial_;  // errors of earlier requests are not this trap's
    std::vector<Seen> seen_;
};

}  // namespace pm::presenter::x11
