// The host's windows, mirrored as the desktop's host windows.
//
// With a window manager the host's windows are its client list
// (_NET_CLIENT_LIST); without one, the root's viewable, named children that
// are not override-redirect. The mirror follows them through notifications
// alone (property changes on the root and on each client, and the root's
// structure without a window manager), never by asking window by window
// when a key is pressed: a switch then finds the list current at no cost.
// Our own X windows are left out; they are the desktop's own windows.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "pmwin.h"

namespace pm::presenter::x11 {

class Connection;

struct HostClient {
    ::Window window = None;
    HWND hwnd = NULLHANDLE;
    std::string title;  // UTF-8
    bool visible = true;
    bool minimized = false;
    bool takesInput = true;
    long desktop = -1;  // -1: unknown or on every desktop
    PID pid = 0;
};

class HostMirror {
  public:
    // isOurs tells the presenter's own X windows.
    HostMirror(Connection& connection, std::function<bool(::Window)> isOurs);
    ~HostMirror();
    HostMirror(const HostMirror&) = delete;
    HostMirror& operator=(const HostMirror&) = delete;

    // Watches the root and lists what is there now.
    void start();
    // Every host window goes from the desktop (the connection is closing or lost).
    void clear();

    // Handles an event that concerns the mirror; false when it does not.
    bool handle(const XEvent& event);

    bool windowManagerRunning() const { return wmCheck_ != None; }
    // The active window as the window manager reports it (None without one).
    ::Window activeWindow() const { return active_; }
    long currentDesktop() const { return currentDesktop_; }

    const HostClient* find(HWND hwnd) const;
    const HostClient* findWindow(::Window window) const;

    // Called when the window manager's active window changes: the X window
    // now active (None for none).
    void setActiveListener(std::function<void(::Window)> listener) { activeListener_ = std::move(listener); }

  private:
    void detectWindowManager();
    void rescan();
    void readClientList();
    void readTreeChildren();
    void readActive();
    void add(::Window window);
    void remove(::Window window);
    void removeAllBut(const std::set<::Window>& listed);
    void refreshTitle(HostClient& client);
    void refreshState(HostClient& client);
    void refreshHints(HostClient& client);
    void refreshDesktop(HostClient& client);
    bool qualifiesWithoutManager(::Window window);

    Connection& connection_;
    std::function<bool(::Window)> isOurs_;
    std::function<void(::Window)> activeListener_;
    ::Window wmCheck_ = None;
    ::Window active_ = None;
    long currentDesktop_ = 0;
    std::map<::Window, HostClient> clients_;
    std::map<HWND, ::Window> byHwnd_;
};

}  // namespace pm::presenter::x11
