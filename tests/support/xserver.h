// A real X server for a test: Xvfb on a display number it picks itself
// (-displayfd), with openbox as the window manager unless asked otherwise,
// and the programs a test starts on it. Everything is ended by process id
// when the object goes: never by name, so nothing else on the machine is
// touched.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xtest {

using namespace std::chrono_literals;

class XServer {
  public:
    struct Options {
        bool windowManager = true;
        std::string screen = "1024x768x24";
    };

    // Empty, with the reason on standard error, when Xvfb or openbox does
    // not come up.
    static std::unique_ptr<XServer> start(Options options);
    static std::unique_ptr<XServer> start() { return start(Options{}); }
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }
    pid_t serverPid() const { return xvfb_; }

    // A program on this display (DISPLAY set, other variables as given),
    // ended with the server.
    pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    // Ends one of the programs started here (SIGTERM, then SIGKILL) and reaps it.
    void stop(pid_t pid);
    // Waits for a program to end on its own; its exit status, or empty when
    // it was still running at the deadline.
    std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout);

    bool startWindowManager();
    void stopWindowManager();
    // Kills the X server itself (SIGKILL), as a crash would.
    void killServer();

  private:
    XServer() = default;

    std::string display_;
    pid_t xvfb_ = 0;
    pid_t wm_ = 0;
    std::vector<pid_t> programs_;
    std::string configHome_;
};

// The test's own connection to the server: what a user or a tool sees.
class Client {
  public:
    explicit Client(const std::string& display);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    ::Display* display() const { return d_; }
    ::Window root() const { return DefaultRootWindow(d_); }

    // A property's 32-bit items (of this type, or any), as unsigned values.
    std::vector<unsigned long> longs(::Window w, const char* name, Atom type = AnyPropertyType);
    // A property's 8-bit items as they stand (UTF8_STRING, STRING).
    std::string bytes(::Window w, const char* name);
    std::vector<::Window> clientList();
    ::Window activeWindow();
    std::string title(::Window w);   // UTF-8, _NET_WM_NAME or WM_NAME
    std::string wmName(::Window w);  // WM_NAME alone, in UTF-8
    long desktopOf(::Window w);
    pid_t pidOf(::Window w);  // _NET_WM_PID, 0 without
    long currentDesktop();
    bool isIconic(::Window w);
    bool windowManagerRunning();
    // The managed window whose title is this, or None at the deadline.
    ::Window waitForTitle(const std::string& title, std::chrono::milliseconds timeout = 5s);
    // ... of this process (any, with 0).
    ::Window windowOf(pid_t pid, const std::string& title, std::chrono::milliseconds timeout = 5s);
    // Root-relative geometry of a window's own area.
    struct Geometry {
        int x, y, width, height;
    };
    Geometry geometry(::Window w);

    // Keys through XTEST, as a keyboard would type them: "ctrl+shift+c",
    // "F1", "a". Presses in order, releases in reverse (the modifiers last,
    // as xdotool does).
    void key(const std::string& combination);
    // Whether another client holds this key with exactly these modifiers
    // ("ctrl+shift+k"): asked with a grab of our own that is let go in the
    // same breath, so no key is typed.
    bool grabbedByAnother(const std::string& combination);
    void press(const std::string& keysym);
    void release(const std::string& keysym);

    // Sends the EWMH messages a pager sends.
    void activate(::Window w);
    void setCurrentDesktop(long desktop);
    void moveToDesktop(::Window w, long desktop);
    void iconify(::Window w);

    // Polls f (with the server's replies current) until it is true or the
    // deadline passes; f's last answer.
    bool waitUntil(const std::function<bool()>& f, std::chrono::milliseconds timeout = 5s);

  private:
    ::Display* d_ = nullptr;
    void sendRootMessage(::Window w, const char* type, long l0, long l1 = 0, long l2 = 0);
};

}  // namespace xtest
