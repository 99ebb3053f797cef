/*
 * Starts Xvfb as a child process, puts openbox on it if asked, and gives tests a second,
 * independent view of the display through their own Xlib connection. Child processes pass through
 * one spawn helper and one end helper, which share the convention that pid 0 means no process. The
 * server object keeps the pids and ends them in its destructor: programs first, then the window
 * manager, then Xvfb. The client half reads window properties, sends requests to the window
 * manager and types keys through XTEST. Effects arrive asynchronously, so a test sends a request
 * and then polls with waitUntil for the result.
 */
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "processes.h"

extern char** environ;

namespace xtest {

namespace {

// Returns the child's pid, or 0 when the spawn fails; callers and endProcess take 0 as nothing to
// manage. The child gets this process's environment with the entries of env replacing those of the
// same name, so a later entry in env wins over an earlier one.
pid_t spawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    for (const std::string& add : env) {
        std::string name = add.substr(0, add.find('='));
        // The match includes the equals sign: adding DISPLAY=:5 drops DISPLAY=:0 but leaves a
        // variable whose name merely begins with DISPLAY.
        std::erase_if(environment, [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; });
        environment.push_back(add);
    }
    testsupport::CStrings args(argv);
    testsupport::CStrings envp(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Only the descriptor asked for goes to the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, keepFd >= 0 ? std::max(keepFd + 1, 3) : 3);
    // With keepFd 5, the action above closes 6 and up and this loop closes 3 and 4, so 5 is left
    // beside the three standard descriptors.
    if (keepFd > 3) {
        for (int fd = 3; fd < keepFd; ++fd) {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
    }
    // The program starts as from a session, whatever this process ignores
    // (a test run in the background ignores SIGINT): a test may signal it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        sigaddset(&defaults, sig);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The signal set and the mask stored above take effect in the child just because these flags
    // name them.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args.data()[0], &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// Asks with SIGTERM, polls for about two seconds (200 times 10 ms), then kills. The child is
// reaped on the way, so no zombie stays behind.
void endProcess(pid_t pid) {
    // kill treats 0 as the caller's own process group and -1 as every process it may signal, so
    // such values must not get past this point.
    if (pid <= 0) {
        return;
    }
    if (::kill(pid, SIGTERM) != 0) {
        ::waitpid(pid, nullptr, WNOHANG);
        return;
    }
    for (int i = 0; i < 200; ++i) {
        // A child that has already exited but was not reaped still accepts the signal above; this
        // call is what collects it.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Xlib's default handler ends the process on a protocol error. Windows of other programs can
// vanish between being listed and being queried, and that must not end the test.
int ignoreErrors(::Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

// Once the object exists, each early return destroys it, and the destructor ends whatever was
// started by then.
std::unique_ptr<XServer> XServer::start(Options options) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return nullptr;
    }
    auto server = std::unique_ptr<XServer>(new XServer());
    // Xvfb writes the display number it chose to the descriptor, once it
    // listens.
    server->xvfb_ = spawnWith({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", options.screen,
                               "-nolisten", "tcp", "-noreset"},
                              {}, fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto until = std::chrono::steady_clock::now() + 10s;
    // poll waits in slices of 100 ms, so the ten-second deadline is checked again even when Xvfb
    // writes nothing.
    while (server->xvfb_ != 0 && std::chrono::steady_clock::now() < until) {
        if (::poll(&p, 1, 100) > 0) {
            char buf[16];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            // This process has closed its own copy of the write end, so a read of zero bytes means
            // that Xvfb has let go of the pipe, as when it exits early.
            if (n <= 0) {
                break;
            }
            // The number may arrive in pieces; the newline marks it complete. Reading "12" and a
            // newline gives the display ":12" below.
            number.append(buf, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) {
                break;
            }
        }
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
        number.pop_back();
    }
    if (number.empty()) {
        std::fprintf(stderr, "xserver: Xvfb did not start\n");
        return nullptr;
    }
    server->display_ = ":" + number;
    char dir[] = "/tmp/xserver-test-XXXXXX";
    // mkdtemp fills in the name in place. The directory must exist before the window manager
    // starts, which gets it as its configuration home and so does not pick up the user's own
    // settings there. If it fails, configHome_ stays empty and the destructor removes nothing.
    if (::mkdtemp(dir) != nullptr) {
        server->configHome_ = dir;
    }
    if (options.windowManager && !server->startWindowManager()) {
        std::fprintf(stderr, "xserver: openbox did not come up on %s\n", server->display_.c_str());
        return nullptr;
    }
    return server;
}

XServer::~XServer() {
    // Last started, first ended, and clients go before the server they are connected to, so they
    // get SIGTERM while their display still works.
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
        endProcess(*it);
    }
    stopWindowManager();
    endProcess(xvfb_);
    if (!configHome_.empty()) {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(configHome_, ec);
    }
}

pid_t XServer::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    // Programs here are X clients, also when the tests run in a Wayland
    // session: the program would otherwise choose the session's compositor.
    std::vector<std::string> all = {"DISPLAY=" + display_, "WAYLAND_DISPLAY="};
    // The caller's variables come last, so they override the two set here if the names are the
    // same.
    all.insert(all.end(), env.begin(), env.end());
    pid_t pid = spawnWith(argv, all);
    if (pid != 0) {
        programs_.push_back(pid);
    }
    return pid;
}

void XServer::stop(pid_t pid) {
    endProcess(pid);
    // A reaped pid can be given to an unrelated process, so it must leave the list before the
    // destructor walks it.
    std::erase(programs_, pid);
}

std::optional<int> XServer::waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    std::optional<int> status = testsupport::reapWithin(pid, timeout);
    // A program still running at the deadline stays in the list and is ended with the server.
    if (status) {
        std::erase(programs_, pid);
    }
    return status;
}

// Can be called again after stopWindowManager, to test a manager that comes back. wm_ holds one
// pid, so stop the running manager first. After a failure wm_ stays set, and the destructor ends
// that process.
bool XServer::startWindowManager() {
    wm_ = spawnWith({"openbox", "--sm-disable"}, {"DISPLAY=" + display_, "XDG_CONFIG_HOME=" + configHome_});
    if (wm_ == 0) {
        return false;
    }
    Client c(display_);
    if (!c.waitUntil([&] { return c.windowManagerRunning(); }, 10s)) {
        return false;
    }
    // The manager names itself before it manages what maps, and a window
    // mapped in between stays unmanaged: only a window that it took into its
    // list shows that it is ready.
    ::Display* d = c.display();
    auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        ::Window probe = XCreateSimpleWindow(d, c.root(), 0, 0, 10, 10, 0, 0, 0);
        XStoreName(d, probe, "xserver-probe");
        XMapWindow(d, probe);
        // A probe mapped too early would stay unlisted however long one waits, so each gets 200 ms
        // and is then replaced by a new one.
        bool managed = c.waitUntil(
            [&] {
                auto list = c.clientList();
                return std::find(list.begin(), list.end(), probe) != list.end();
            },
            200ms);
        XDestroyWindow(d, probe);
        // Waits for the probe to leave the list, so that a test does not find it among its own
        // windows.
        c.waitUntil([&] {
            auto list = c.clientList();
            return std::find(list.begin(), list.end(), probe) == list.end();
        });
        if (managed) {
            return true;
        }
    }
    return false;
}

void XServer::stopWindowManager() {
    endProcess(wm_);
    // Cleared so that a second call, or the destructor, does not signal an old pid.
    wm_ = 0;
}

void XServer::killServer() {
    if (xvfb_ != 0) {
        ::kill(xvfb_, SIGKILL);
        ::waitpid(xvfb_, nullptr, 0);
        // With the pid cleared, the destructor skips the server but still ends the programs and
        // the window manager.
        xvfb_ = 0;
    }
}

// --- the test's client ------------------------------------------------------------

Client::Client(const std::string& display) {
    // The handler belongs to the whole process, not to this connection.
    XSetErrorHandler(ignoreErrors);
    d_ = XOpenDisplay(display.c_str());
    if (d_ == nullptr) {
        std::fprintf(stderr, "xserver: cannot open %s\n", display.c_str());
        // There is no half-open state: the other methods use d_ without checking it.
        std::abort();
    }
}

Client::~Client() {
    XCloseDisplay(d_);
}

// A missing property, one of another type, or a window that is gone gives an empty vector. The
// length is counted in 32-bit units, so up to 65536 items are read.
std::vector<unsigned long> Client::longs(::Window w, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 1 << 16, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        // Items of 8 or 16 bits are packed differently in memory and must not be read as longs.
        if (format == 32) {
            // Xlib hands 32-bit items over as longs, sign-extended.
            auto* v = reinterpret_cast<unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                // Where long has 64 bits, 0xFFFFFFFF arrives as sixteen F digits; the mask brings
                // it back to 0xFFFFFFFF, so that callers can compare values.
                out.push_back(v[i] & 0xFFFFFFFFul);
            }
        }
        XFree(data);
    }
    return out;
}

std::string Client::bytes(::Window w, const char* name) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 1 << 16, False, AnyPropertyType, &actual,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 8) {
            // The explicit count keeps zero bytes inside the value, as in properties that hold
            // several strings.
            out.assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return out;
}

std::vector<::Window> Client::clientList() {
    auto v = longs(root(), "_NET_CLIENT_LIST", XA_WINDOW);
    return {v.begin(), v.end()};
}

::Window Client::activeWindow() {
    auto v = longs(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return v.empty() ? None : v.front();
}

std::string Client::title(::Window w) {
    Atom utf8 = XInternAtom(d_, "UTF8_STRING", False);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, "_NET_WM_NAME", False), 0, 1024, False, utf8, &actual,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        std::string s(reinterpret_cast<char*>(data), count);
        XFree(data);
        // A property of another type comes back with its real type and no items, so the type
        // decides whether to fall back to WM_NAME. An empty UTF-8 title is returned as it is.
        if (actual == utf8) {
            return s;
        }
    }
    return wmName(w);
}

std::string Client::wmName(::Window w) {
    XTextProperty text{};
    std::string out;
    if (XGetWMName(d_, w, &text) != 0 && text.value != nullptr) {
        char** list = nullptr;
        int n = 0;
        // A positive result counts characters that could not be converted and still delivers a
        // list; negative results are the errors.
        if (Xutf8TextPropertyToTextList(d_, &text, &list, &n) >= Success && list != nullptr) {
            if (n > 0) {
                out = list[0];
            }
            XFreeStringList(list);
        }
        XFree(text.value);
    }
    return out;
}

// A window without the property also gives -1, so that value alone does not tell it from a window
// on all desktops.
long Client::desktopOf(::Window w) {
    auto v = longs(w, "_NET_WM_DESKTOP", XA_CARDINAL);
    // 0xFFFFFFFF (every desktop) is -1.
    return v.empty() ? -1 : static_cast<long>(static_cast<std::int32_t>(v.front()));
}

pid_t Client::pidOf(::Window w) {
    auto v = longs(w, "_NET_WM_PID", XA_CARDINAL);
    return v.empty() ? 0 : static_cast<pid_t>(v.front());
}

long Client::currentDesktop() {
    auto v = longs(root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    return v.empty() ? -1 : static_cast<long>(v.front());
}

// The property's type is the atom of the same name, and its first item is the state. A window
// without it counts as not iconic.
bool Client::isIconic(::Window w) {
    Atom wmState = XInternAtom(d_, "WM_STATE", False);
    auto v = longs(w, "WM_STATE", wmState);
    return !v.empty() && v.front() == IconicState;
}

bool Client::windowManagerRunning() {
    auto v = longs(root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (v.empty()) {
        return false;
    }
    // A manager that died can leave its property on the root window. The window named there must
    // exist and name itself too, which a leftover id normally fails.
    auto self = longs(v.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !self.empty() && self.front() == v.front();
}

::Window Client::waitForTitle(const std::string& wanted, std::chrono::milliseconds timeout) {
    return windowOf(0, wanted, timeout);
}

::Window Client::windowOf(pid_t pid, const std::string& wanted, std::chrono::milliseconds timeout) {
    ::Window found = None;
    waitUntil(
        [&] {
            // The title must match exactly, and the first match in the manager's list order wins.
            // When the deadline passes, found is still None.
            for (::Window w : clientList()) {
                if (title(w) == wanted && (pid == 0 || pidOf(w) == pid)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

Client::Geometry Client::geometry(::Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(d_, w, &a);
    int x = 0;
    int y = 0;
    ::Window child = None;
    // The position in the attributes is relative to the parent, which is the frame once a manager
    // has reparented the window; translating the window's own origin gives root coordinates.
    XTranslateCoordinates(d_, w, root(), 0, 0, &x, &y, &child);
    return Geometry{x, y, a.width, a.height};
}

namespace {

// A name the server's map has no key for would type nothing, and a test
// that checks a key does not arrive would pass for it: that ends the test.
KeyCode keyCodeOf(::Display* d, const std::string& name) {
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(d, sym) : 0;
    if (code == 0) {
        std::fprintf(stderr, "xserver: no key types \"%s\" here\n", name.c_str());
        std::abort();
    }
    return code;
}

}  // namespace

void Client::press(const std::string& name) {
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event goes out at
    // once.
    XTestFakeKeyEvent(d_, keyCodeOf(d_, name), True, CurrentTime);
    XSync(d_, False);
}

void Client::release(const std::string& name) {
    XTestFakeKeyEvent(d_, keyCodeOf(d_, name), False, CurrentTime);
    XSync(d_, False);
}

namespace {

// An Xlib error handler gets no argument of the caller's, so the count has to live outside the
// function.
int refusals = 0;

int countRefusal(::Display*, XErrorEvent* e) {
    // BadAccess is the server's answer to a grab that another client already holds; other errors
    // are not counted.
    refusals += e->error_code == BadAccess ? 1 : 0;
    return 0;
}

}  // namespace

bool Client::grabbedByAnother(const std::string& combination) {
    unsigned mask = 0;
    std::string key = combination;
    // Prefixes are tried once each in this order, so a combination must name them as ctrl, shift,
    // alt. "ctrl+shift+k" sets the control and shift bits and leaves "k".
    for (auto [prefix, bit] : {std::pair{"ctrl+", ControlMask}, {"shift+", ShiftMask}, {"alt+", Mod1Mask}}) {
        const std::string p = prefix;
        if (key.rfind(p, 0) == 0) {
            mask |= static_cast<unsigned>(bit);
            key = key.substr(p.size());
        }
    }
    const KeyCode code = XKeysymToKeycode(d_, XStringToKeysym(key.c_str()));
    // Errors of earlier requests are delivered to the old handler here, before counting starts.
    XSync(d_, False);
    refusals = 0;
    auto previous = XSetErrorHandler(countRefusal);
    XGrabKey(d_, code, mask, root(), False, GrabModeAsync, GrabModeAsync);
    XUngrabKey(d_, code, mask, root());
    // The refusal arrives asynchronously; this round trip brings it in while the counting handler
    // is still installed.
    XSync(d_, False);
    XSetErrorHandler(previous);
    return refusals > 0;
}

// Splits at each plus sign: "ctrl+shift+c" becomes Control_L, Shift_L, c. Other parts are taken as
// X keysym names, so the plus key itself is "plus". A capital letter does not add Shift; write
// "shift+a" for that.
void Client::key(const std::string& combination) {
    std::vector<std::string> names;
    size_t start = 0;
    // The comparison lets a trailing plus sign yield an empty last name, which keyCodeOf then
    // rejects instead of it being dropped silently.
    while (start <= combination.size()) {
        size_t plus = combination.find('+', start);
        std::string part =
            combination.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (part == "ctrl") {
            part = "Control_L";
        } else if (part == "shift") {
            part = "Shift_L";
        } else if (part == "alt") {
            part = "Alt_L";
        }
        names.push_back(part);
        if (plus == std::string::npos) {
            break;
        }
        start = plus + 1;
    }
    for (const std::string& n : names) {
        keyCodeOf(d_, n);  // each one known before any goes down
    }
    for (const std::string& n : names) {
        press(n);
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        release(*it);
    }
}

void Client::sendRootMessage(::Window w, const char* type, long l0, long l1, long l2) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d_, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    // The event goes to the root window with the masks a window manager listens on; the window
    // field says which window is meant.
    XSendEvent(d_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d_, False);
}

void Client::activate(::Window w) {
    // The 2 is the EWMH source indication for a pager, which managers tend to obey where they
    // might refuse an ordinary application.
    sendRootMessage(w, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
}

void Client::setCurrentDesktop(long desktop) {
    sendRootMessage(root(), "_NET_CURRENT_DESKTOP", desktop, CurrentTime);
}

void Client::moveToDesktop(::Window w, long desktop) {
    sendRootMessage(w, "_NET_WM_DESKTOP", desktop, 2);
}

void Client::iconify(::Window w) {
    // The manager does the iconifying later, on its own; wait for isIconic before relying on it.
    XIconifyWindow(d_, w, DefaultScreen(d_));
    XSync(d_, False);
}

// f runs at least once, even with a zero timeout, and the deadline is checked only after a failed
// try, so a slow f can overrun it.
bool Client::waitUntil(const std::function<bool()>& f, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        XSync(d_, False);
        if (f()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace xtest
