/*
 * Keeps a map of the host's X windows in step with the server and passes the changes on to the
 * desktop's host windows. start() first looks for a window manager, and wmCheck_ then decides
 * where the list comes from: the manager's client list or the root's children. Both sources end in
 * add() and remove(), which keep clients_ and byHwnd_ in agreement. After that handle() takes X
 * events one at a time and re-reads the property or list that an event names, so X events must
 * keep reaching it. Windows can vanish between an event and the requests made for it, hence the
 * error traps around those requests.
 */
#include "presenter/x11/hostmirror.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <set>

#include "presenter/x11/connection.h"
#include "presenter/x11/corelink.h"
#include "presenter/x11/properties.h"

namespace pm::presenter::x11 {

namespace {

// Property changes bring new titles, states, hints and desktops; structure events bring the
// DestroyNotify that ends a client.
constexpr long kClientMask = PropertyChangeMask | StructureNotifyMask;
// The first value of WM_STATE for a window that is iconified.
constexpr long kIconicState = 3;

}  // namespace

// Nothing is asked of the server until start(). The connection is held by reference and must
// outlive the mirror.
HostMirror::HostMirror(Connection& connection, std::function<bool(::Window)> isOurs)
    : connection_(connection), isOurs_(std::move(isOurs)) {}

// Removes no host windows from the desktop; clear() has to run first for that.
HostMirror::~HostMirror() = default;

// Detection comes first, because rescan() picks its source by wmCheck_.
void HostMirror::start() {
    detectWindowManager();
    rescan();
}

// Makes no Xlib call of its own, so it does not depend on a working connection. Event selections
// on the clients are left as they are.
void HostMirror::clear() {
    // add(), remove(), clear() and the client property branch of handle() each open this scope
    // before they change a host window; a new path that does so should keep to the same pattern.
    AppliedFromHost scope;
    for (auto& [window, client] : clients_) {
        removeHostWindow(client.hwnd);
    }
    clients_.clear();
    byHwnd_.clear();
}

void HostMirror::detectWindowManager() {
    ::Display* d = connection_.display();
    const Atoms& a = connection_.atoms();
    // The window named by a stale property may not exist. Without a trap the resulting BadWindow
    // would reach Xlib's default error handler, which ends the process.
    ErrorTrap trap(d);
    wmCheck_ = None;
    // The property names a window of the manager's that names itself the
    // same way; a stale property left by a manager that died names a window
    // that is gone or says nothing.
    if (auto child = readLong(d, connection_.root(), a.netSupportingWmCheck, XA_WINDOW)) {
        auto self = readLong(d, static_cast<::Window>(*child), a.netSupportingWmCheck, XA_WINDOW);
        // For example, a root property naming window 0x400001 counts only if 0x400001 carries the
        // same property with the value 0x400001.
        if (self && *self == *child) {
            wmCheck_ = static_cast<::Window>(*child);
            // Its destruction tells that the manager is gone.
            XSelectInput(d, wmCheck_, StructureNotifyMask);
        }
    }
    // Errors of requests without a reply arrive later, so the count means something only after the
    // sync. If the window went before XSelectInput reached it, its DestroyNotify would never come,
    // and the manager is taken as absent.
    trap.sync();
    if (trap.errors() > 0) {
        wmCheck_ = None;
    }
}

// Brings the whole list up to date from whichever source applies. Windows already known stay as
// they are; only the differences are added or removed.
void HostMirror::rescan() {
    if (windowManagerRunning()) {
        readClientList();
        // When the property is missing, the desktop known before stays in force.
        if (auto desk = readLong(connection_.display(), connection_.root(),
                                 connection_.atoms().netCurrentDesktop, XA_CARDINAL)) {
            currentDesktop_ = static_cast<long>(*desk);
        }
        // Read after the client list, so that the listener can already look up the window it is
        // given.
        readActive();
    } else {
        readTreeChildren();
        active_ = None;
    }
}

// The clients that are no longer listed go.
void HostMirror::removeAllBut(const std::set<::Window>& listed) {
    // Collected first, because remove() erases from clients_ and would invalidate the iterator of
    // a loop running over it.
    std::vector<::Window> gone;
    for (const auto& [window, client] : clients_) {
        if (!listed.contains(window)) {
            gone.push_back(window);
        }
    }
    for (::Window w : gone) {
        remove(w);
    }
}

// Compares the manager's list with clients_. A missing or empty property gives an empty list, and
// then every client is removed.
void HostMirror::readClientList() {
    ::Display* d = connection_.display();
    auto listed = readLongs(d, connection_.root(), connection_.atoms().netClientList, XA_WINDOW);
    std::set<::Window> now;
    for (unsigned long w : listed) {
        if (!isOurs_(static_cast<::Window>(w))) {
            now.insert(static_cast<::Window>(w));
        }
    }
    removeAllBut(now);
    // In the manager's order, which is the order of mapping.
    bool activeAdded = false;
    // Walks the list and not the set, since the set is sorted by window id. A window listed twice
    // is added once, because the second time clients_ already holds it.
    for (unsigned long w : listed) {
        if (now.contains(static_cast<::Window>(w)) && !clients_.contains(static_cast<::Window>(w))) {
            add(static_cast<::Window>(w));
            activeAdded = activeAdded || w == active_;
        }
    }
    // The manager may name a window active before it lists it.
    if (activeAdded && activeListener_) {
        // readActive() has then already reported this window, at a time when findWindow() did not
        // know it. The call is repeated after the additions so that the listener can look it up.
        activeListener_(active_);
    }
}

// Decides whether a window is listed while no manager runs: not ours, managed in principle, on
// screen and with a title that is not empty.
bool HostMirror::qualifiesWithoutManager(::Window window) {
    if (isOurs_(window)) {
        return false;
    }
    ::Display* d = connection_.display();
    // The window may be destroyed between the event or tree query that named it and these
    // requests.
    ErrorTrap trap(d);
    XWindowAttributes attributes{};
    // Override-redirect windows are typically menus and tooltips, which place themselves and are
    // no use in a window list.
    if (XGetWindowAttributes(d, window, &attributes) == 0 || attributes.override_redirect ||
        attributes.map_state != IsViewable) {
        return false;
    }
    auto title = readTitle(d, window, connection_.atoms().netWmName, connection_.atoms().utf8String);
    return title && !title->empty();
}

void HostMirror::readTreeChildren() {
    ::Display* d = connection_.display();
    ::Window rootReturn = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::set<::Window> now;
    // A root without children gives a null list; the set then stays empty and the clients are all
    // removed below.
    if (XQueryTree(d, connection_.root(), &rootReturn, &parent, &children, &count) != 0 &&
        children != nullptr) {
        for (unsigned i = 0; i < count; ++i) {
            if (qualifiesWithoutManager(children[i])) {
                now.insert(children[i]);
            }
        }
        XFree(children);
    }
    removeAllBut(now);
    for (::Window w : now) {
        if (!clients_.contains(w)) {
            add(w);
        }
    }
}

// Tells the listener only of real changes. A missing property counts as None, so losing the active
// window is reported too.
void HostMirror::readActive() {
    ::Display* d = connection_.display();
    auto active = readLong(d, connection_.root(), connection_.atoms().netActiveWindow, XA_WINDOW);
    ::Window now = active ? static_cast<::Window>(*active) : None;
    if (now == active_) {
        return;
    }
    // Stored before the call, so that activeWindow() gives the new window inside the listener.
    active_ = now;
    if (activeListener_) {
        activeListener_(active_);
    }
}

// Builds the client completely and enters it in the maps only once the window has proved to exist
// and the desktop has given it a handle. On either failure the maps stay untouched.
void HostMirror::add(::Window window) {
    ::Display* d = connection_.display();
    ErrorTrap trap(d);
    // Selected before the properties are read: a change made after a read then still produces an
    // event, while the opposite order would leave a gap in which changes are lost.
    XSelectInput(d, window, kClientMask);
    HostClient client;
    client.window = window;
    if (auto pid = readLong(d, window, connection_.atoms().netWmPid, XA_CARDINAL)) {
        client.pid = static_cast<PID>(*pid);
    }
    refreshTitle(client);
    refreshState(client);
    refreshHints(client);
    refreshDesktop(client);
    trap.sync();
    if (trap.errors() > 0) {
        return;  // it went while we looked at it
    }
    AppliedFromHost scope;
    client.hwnd = addHostWindow(client.title, client.visible, client.pid);
    if (client.hwnd == NULLHANDLE) {
        return;
    }
    // addHostWindow() takes no minimized state, so it follows once there is a handle.
    if (client.minimized) {
        setHostMinimized(client.hwnd, true);
    }
    // The two maps change together: each handle in byHwnd_ leads to a key in clients_.
    byHwnd_[client.hwnd] = window;
    clients_[window] = std::move(client);
}

void HostMirror::remove(::Window window) {
    auto it = clients_.find(window);
    if (it == clients_.end()) {
        return;
    }
    // Copied out, since erasing the entry destroys the client that holds it.
    HWND hwnd = it->second.hwnd;
    byHwnd_.erase(hwnd);
    clients_.erase(it);
    {
        // On the DestroyNotify path the window is already gone and this request fails with
        // BadWindow.
        ErrorTrap trap(connection_.display());
        XSelectInput(connection_.display(), window, NoEventMask);
    }
    AppliedFromHost scope;
    // Comes after both maps have dropped the client, so a find() made during the call no longer
    // returns it.
    removeHostWindow(hwnd);
}

void HostMirror::refreshTitle(HostClient& client) {
    const Atoms& a = connection_.atoms();
    client.title = readTitle(connection_.display(), client.window, a.netWmName, a.utf8String).value_or("");
}

// Derives both flags afresh from _NET_WM_STATE and WM_STATE. A window with neither property counts
// as visible and not minimized.
void HostMirror::refreshState(HostClient& client) {
    ::Display* d = connection_.display();
    const Atoms& a = connection_.atoms();
    auto states = readLongs(d, client.window, a.netWmState, XA_ATOM);
    bool hidden = std::find(states.begin(), states.end(), a.netWmStateHidden) != states.end();
    bool skip = std::find(states.begin(), states.end(), a.netWmStateSkipTaskbar) != states.end();
    // WM_STATE has its own atom as its type, and its first value is the state.
    auto wmState = readLongs(d, client.window, a.wmState, a.wmState, 2);
    bool iconic = !wmState.empty() && static_cast<long>(wmState.front()) == kIconicState;
    // Either source is enough: a WM_STATE of 3 without _NET_WM_STATE_HIDDEN still means minimized.
    client.minimized = hidden || iconic;
    // A window that asks to stay out of the task bar stays out of sight in
    // the switch list as well; it is still listed.
    client.visible = !skip;
}

void HostMirror::refreshHints(HostClient& client) {
    // A window that says nothing about input is taken to accept it; only an explicit InputHint can
    // change that.
    client.takesInput = true;
    if (XWMHints* hints = XGetWMHints(connection_.display(), client.window)) {
        if (hints->flags & InputHint) {
            client.takesInput = hints->input != False;
        }
        XFree(hints);
    }
}

void HostMirror::refreshDesktop(HostClient& client) {
    auto desk = readLong(connection_.display(), client.window, connection_.atoms().netWmDesktop, XA_CARDINAL);
    // 0xFFFFFFFF is the value for a window on all desktops. It gives -1, as a missing property
    // does, while a value of 2 gives desktop 2.
    client.desktop = desk && *desk != 0xFFFFFFFFul ? static_cast<long>(*desk) : -1;
}

// Dispatches by event type, then by the window concerned. True means the mirror made use of the
// event or it belongs to a known client.
bool HostMirror::handle(const XEvent& event) {
    const Atoms& a = connection_.atoms();
    const ::Window root = connection_.root();
    switch (event.type) {
        case PropertyNotify: {
            const XPropertyEvent& p = event.xproperty;
            if (p.window == root) {
                if (p.atom == a.netSupportingWmCheck) {
                    detectWindowManager();
                    // The source of the list may have changed with the manager, so everything is
                    // read again.
                    rescan();
                } else if (p.atom == a.netClientList && windowManagerRunning()) {
                    readClientList();
                } else if (p.atom == a.netActiveWindow && windowManagerRunning()) {
                    readActive();
                } else if (p.atom == a.netCurrentDesktop) {
                    // Unlike the client list and the active window, this is followed with or
                    // without a manager.
                    if (auto desk = readLong(connection_.display(), root, a.netCurrentDesktop, XA_CARDINAL)) {
                        currentDesktop_ = static_cast<long>(*desk);
                    }
                } else {
                    return false;
                }
                return true;
            }
            auto it = clients_.find(p.window);
            if (it == clients_.end()) {
                // Without a manager a window may become one of ours to list
                // once it is named.
                if (!windowManagerRunning() && (p.atom == XA_WM_NAME || p.atom == a.netWmName) &&
                    qualifiesWithoutManager(p.window)) {
                    add(p.window);
                    return true;
                }
                return false;
            }
            HostClient& client = it->second;
            AppliedFromHost scope;
            if (p.atom == XA_WM_NAME || p.atom == a.netWmName) {
                refreshTitle(client);
                setHostTitle(client.hwnd, client.title);
            } else if (p.atom == a.netWmState || p.atom == a.wmState) {
                // A manager may change both state properties for one minimize. Comparing with the
                // old values passes a change on once, as the second event finds no difference.
                bool wasMinimized = client.minimized;
                bool wasVisible = client.visible;
                refreshState(client);
                if (client.minimized != wasMinimized) {
                    setHostMinimized(client.hwnd, client.minimized);
                }
                if (client.visible != wasVisible) {
                    setHostVisible(client.hwnd, client.visible);
                }
            } else if (p.atom == XA_WM_HINTS) {
                refreshHints(client);
            } else if (p.atom == a.netWmDesktop) {
                refreshDesktop(client);
            } else if (p.atom == a.netWmPid) {
                if (auto pid = readLong(connection_.display(), client.window, a.netWmPid, XA_CARDINAL)) {
                    client.pid = static_cast<PID>(*pid);
                }
            }
            // True for every property of a known client, including those not followed here.
            return true;
        }
        case DestroyNotify: {
            const ::Window w = event.xdestroywindow.window;
            if (w == wmCheck_ && wmCheck_ != None) {
                wmCheck_ = None;
                // Another manager may have taken over already, in which case its window is found
                // now; otherwise rescan() falls back to the root's children.
                detectWindowManager();
                rescan();
                return true;
            }
            if (clients_.contains(w)) {
                remove(w);
                return true;
            }
            return false;
        }
        case MapNotify:
            // A client that selected structure events gets its own copy of this notification, with
            // itself as the event window; only the copy sent to the root counts. With a manager,
            // the client list decides instead.
            if (!windowManagerRunning() && event.xmap.event == root &&
                !clients_.contains(event.xmap.window) && qualifiesWithoutManager(event.xmap.window)) {
                add(event.xmap.window);
                return true;
            }
            return false;
        case UnmapNotify:
            // Without a manager only viewable windows are listed. With one, an unmapped window may
            // just be minimized and stays until it leaves the client list.
            if (!windowManagerRunning() && event.xunmap.event == root &&
                clients_.contains(event.xunmap.window)) {
                remove(event.xunmap.window);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Goes from handle to window to client. The pointer is good until that client is removed, so it
// should not be kept across handle() or clear().
const HostClient* HostMirror::find(HWND hwnd) const {
    auto it = byHwnd_.find(hwnd);
    return it == byHwnd_.end() ? nullptr : findWindow(it->second);
}

const HostClient* HostMirror::findWindow(::Window window) const {
    auto it = clients_.find(window);
    return it == clients_.end() ? nullptr : &it->second;
}

}  // namespace pm::presenter::x11
