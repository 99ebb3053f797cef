// A hot key on X11, from the key press to the window manager naming the
// target window active, for three programs side by side on one Xvfb with
// openbox:
//   (a) HKL with a profile of many entries, the target window among many,
//       taking every Ctrl+Shift key with a synchronous grab that hands on
//       what it does not take (--keys=all); (a2) the same HKL grabbing its
//       entries' keys alone, without the freeze (--keys=entries);
//   (b) the floor: a bare client that grabs the same combinations on the
//       root, knows the targets beforehand and, on a press, sends the
//       _NET_ACTIVE_WINDOW message itself; (b2) the same with a synchronous
//       grab that it ends at the press, as a client must that may hand a
//       key on (HKL does);
//   (c) sxhkd running "wmctrl -a TITLE || PROGRAM" on those combinations (skipped
//       when sxhkd or wmctrl is not installed).
// Two targets, each with its own key (Ctrl+Shift+T and Ctrl+Shift+Y), are
// switched to in turn, so that every trial is a real switch from the one to
// the other. A trial times from the XTEST press of the letter to the
// PropertyNotify of _NET_ACTIVE_WINDOW on the root that names the target,
// seen on this program's own connection. Only one contender holds the grabs
// at a time: each is started, measured and ended by its process id in turn.
//
//   bench_x11_hotkey [TRIALS]                      (default 40 per contender)
//   bench_x11_hotkey TRIALS ENTRIES WINDOWS        (one size only)
//
// Without sizes it measures 1,000 entries with 200 windows, then 10 entries
// with 10 windows, in the same server session. The same program, started
// with --windows, --floor or --floor-sync, is the helper that holds the windows and the
// floor's client.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "programfolder.h"
#include "spread.h"
#include "xserver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The two combinations tried, one for each target. No other entry's hot key
// answers to T or Y (a hot key answers to itself and to the character 0x20
// above it, so neither 4 nor 9 is used either), and both targets' entries
// are the last: each lookup goes through the whole chain.
struct HotKey {
    char letter;
    const char* keysym;
};
constexpr std::array<HotKey, 2> kKeys = {{{'T', "t"}, {'Y', "y"}}};

// A user does not press the next key within a frame of the last switch: the
// contender is let go idle between trials.
constexpr auto kPause = 50ms;

long long nowNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::string windowTitle(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Window %03d", i);
    return buf;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

int ignoreErrors(::Display*, XErrorEvent*) {
    return 0;
}

// --- the helpers: the windows, and the floor's client -------------------------------

// Holds COUNT small windows titled "Window 000" onwards, until it is ended.
int holdWindows(int count) {
    ::Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return 1;
    }
    const ::Window root = DefaultRootWindow(d);
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom netWmPid = XInternAtom(d, "_NET_WM_PID", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const long pid = ::getpid();
    for (int i = 0; i < count; ++i) {
        ::Window w = XCreateSimpleWindow(d, root, (i % 8) * 120, (i / 8) * 24 % 700, 110, 20, 0, 0,
                                         WhitePixel(d, DefaultScreen(d)));
        std::string title = windowTitle(i);
        XStoreName(d, w, title.c_str());
        XChangeProperty(d, w, netWmName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        XChangeProperty(d, w, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XClassHint cls{const_cast<char*>("benchwindow"), const_cast<char*>("BenchWindow")};
        XSetClassHint(d, w, &cls);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(d, w, &hints);
        XMapWindow(d, w);
    }
    XFlush(d);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
    }
}

// Grabs the combinations on the root and, on a press, asks the manager to
// activate the window that belongs to it, as a pager does. With a
// synchronous grab it ends the grab first, as a client must that decides
// per key whether to take it or hand it on (HKL does): the price of that
// choice, measured apart.
int floorClient(const std::array<::Window, 2>& targets, bool synchronous) {
    XSetErrorHandler(ignoreErrors);
    ::Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return 1;
    }
    const ::Window root = DefaultRootWindow(d);
    const Atom netActive = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    std::array<KeyCode, 2> codes{};
    const unsigned cs = ControlMask | ShiftMask;
    for (size_t k = 0; k < kKeys.size(); ++k) {
        codes[k] = XKeysymToKeycode(d, XStringToKeysym(kKeys[k].keysym));
        for (unsigned m : {cs, cs | LockMask, cs | Mod2Mask, cs | LockMask | Mod2Mask}) {
            XGrabKey(d, codes[k], m, root, False, GrabModeAsync, synchronous ? GrabModeSync : GrabModeAsync);
        }
    }
    XFlush(d);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != KeyPress) {
            continue;
        }
        const auto k = std::find(codes.begin(), codes.end(), e.xkey.keycode);
        if (k == codes.end()) {
            continue;
        }
        if (synchronous) {
            XUngrabKeyboard(d, e.xkey.time);
        }
        XEvent m{};
        m.xclient.type = ClientMessage;
        m.xclient.window = targets[static_cast<size_t>(k - codes.begin())];
        m.xclient.message_type = netActive;
        m.xclient.format = 32;
        m.xclient.data.l[0] = 2;  // from a pager or the user's own tool
        m.xclient.data.l[1] = static_cast<long>(e.xkey.time);
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
        XFlush(d);
    }
}

// --- the measuring side -------------------------------------------------------------------

// The benchmark's own connection: it types through XTEST and watches the
// root's _NET_ACTIVE_WINDOW through PropertyNotify.
class Watcher {
  public:
    explicit Watcher(xtest::Client& client) : client_(client), d_(client.display()) {
        netActive_ = XInternAtom(d_, "_NET_ACTIVE_WINDOW", False);
        XSelectInput(d_, client.root(), PropertyChangeMask);
        control_ = XKeysymToKeycode(d_, XK_Control_L);
        shift_ = XKeysymToKeycode(d_, XK_Shift_L);
        for (size_t k = 0; k < kKeys.size(); ++k) {
            keys_[k] = XKeysymToKeycode(d_, XStringToKeysym(kKeys[k].keysym));
        }
        XSync(d_, False);
    }

    // The moment (monotonic ns) the root's active window became w, or empty
    // at the deadline.
    std::optional<long long> waitActive(::Window w, std::chrono::milliseconds timeout) {
        const long long until = nowNanoseconds() + static_cast<long long>(timeout.count()) * 1000000LL;
        for (;;) {
            while (XPending(d_) > 0) {
                XEvent e;
                XNextEvent(d_, &e);
                if (e.type == PropertyNotify && e.xproperty.window == client_.root() &&
                    e.xproperty.atom == netActive_) {
                    const long long at = nowNanoseconds();
                    if (client_.activeWindow() == w) {
                        return at;
                    }
                }
            }
            const long long left = until - nowNanoseconds();
            if (left <= 0) {
                return std::nullopt;
            }
            pollfd p{ConnectionNumber(d_), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left / 1000000 + 1));
        }
    }

    // Makes a window active, as a pager would, and waits for it.
    bool activate(::Window w) {
        if (client_.activeWindow() == w) {
            return true;
        }
        client_.activate(w);
        return waitActive(w, 3s).has_value();
    }

    // Presses Ctrl+Shift and the letter of key k, the letter's press timed;
    // the time from it to the target named active, in ms, or empty when
    // that did not happen. The letter is let go first, as a hand does.
    std::optional<double> trial(size_t k, ::Window target, std::chrono::milliseconds timeout) {
        XTestFakeKeyEvent(d_, control_, True, CurrentTime);
        XTestFakeKeyEvent(d_, shift_, True, CurrentTime);
        XSync(d_, False);
        drain();
        const long long pressed = nowNanoseconds();
        XTestFakeKeyEvent(d_, keys_[k], True, CurrentTime);
        XFlush(d_);
        auto at = waitActive(target, timeout);
        XTestFakeKeyEvent(d_, keys_[k], False, CurrentTime);
        XTestFakeKeyEvent(d_, shift_, False, CurrentTime);
        XTestFakeKeyEvent(d_, control_, False, CurrentTime);
        XSync(d_, False);
        if (!at) {
            return std::nullopt;
        }
        return static_cast<double>(*at - pressed) / 1e6;
    }

  private:
    void drain() {
        while (XPending(d_) > 0) {
            XEvent e;
            XNextEvent(d_, &e);
        }
    }

    xtest::Client& client_;
    ::Display* d_;
    Atom netActive_ = None;
    KeyCode control_ = 0;
    KeyCode shift_ = 0;
    std::array<KeyCode, 2> keys_{};
};

using bench::Spread;
using bench::spreadOf;

// ENTRIES entries, the targets' two the last: every other entry names a
// program that is not running and has a letter other than T, Y and K (the
// program's own) as its hot key.
std::string profileOf(int entries, const std::array<std::string, 2>& targetTitles) {
    static const std::string letters = "ABCDEFGHIJLMNOPQRSUVWXZ";
    std::vector<testsupport::ProfileEntry> list;
    for (int i = 0; i < entries; ++i) {
        const int fromEnd = entries - 1 - i;  // 1: the first target, 0: the second
        const bool target = fromEnd < 2;
        const size_t k = target ? static_cast<size_t>(1 - fromEnd) : 0;
        const std::string n = std::to_string(i);
        const std::string title = target ? targetTitles[k] : "Program " + n;
        const char key = target ? kKeys[k].letter : letters[static_cast<size_t>(i) % letters.size()];
        list.push_back(
            {"/usr/bin/true", "/tmp", "--number " + n, title, title, static_cast<int>(title.size()), 3, key});
    }
    return testsupport::profileText(list);
}

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t colon = p.find(':', start);
        std::string dir = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    return false;
}

// The windows of one size, held by the helper.
struct Windows {
    pid_t helper = 0;
    std::vector<::Window> all;  // in the order of their titles
};

class Bench {
  public:
    Bench(xtest::XServer& server, xtest::Client& client, std::string self, int trials)
        : server_(server), client_(client), watcher_(client), self_(std::move(self)), trials_(trials) {
        char pattern[] = "/tmp/hkl-bench-x11-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            scratch_ = pattern;
        }
    }
    ~Bench() {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    bool run(int entries, int windowCount) {
        Windows windows = openWindows(windowCount);
        if (windows.all.size() != static_cast<size_t>(windowCount)) {
            std::fprintf(stderr, "bench_x11_hotkey: the %d windows did not all come up\n", windowCount);
            server_.stop(windows.helper);
            return false;
        }
        // The last two windows mapped: HKL takes the client list in the
        // manager's order, which is that of mapping, so they end its switch list.
        targets_ = {windows.all[windows.all.size() - 1], windows.all[windows.all.size() - 2]};
        const std::array<std::string, 2> titles = {windowTitle(windowCount - 1),
                                                   windowTitle(windowCount - 2)};

        std::printf("\n%d entries, %d windows, %d trials each (ms from the key press to the target active)\n",
                    entries, windowCount, trials_);
        std::printf("%-22s %8s %8s %8s %8s %8s\n", "", "median", "min", "p10", "p90", "max");
        std::optional<Spread> a = measure("(a) HKL, all keys", startHkl(entries, titles, "--keys=all"));
        std::optional<Spread> a2 =
            measure("(a2) HKL, entries", startHkl(entries, titles, "--keys=entries"), Grabs::EntriesOnly);
        std::optional<Spread> b = measure(
            "(b) floor",
            server_.spawn({self_, "--floor", std::to_string(targets_[0]), std::to_string(targets_[1])}));
        std::optional<Spread> b2 = measure(
            "(b2) floor, sync grab",
            server_.spawn({self_, "--floor-sync", std::to_string(targets_[0]), std::to_string(targets_[1])}));
        std::optional<Spread> c;
        if (onPath("sxhkd") && onPath("wmctrl")) {
            c = measure("(c) sxhkd + wmctrl", startSxhkd(titles));
        } else {
            std::printf(
                "%-22s skipped: sxhkd or wmctrl is not installed (scripts/setup --tests installs them)\n",
                "(c) sxhkd + wmctrl");
        }
        if (a && b) {
            std::printf("a/b %.2f", a->median / b->median);
            if (a2) {
                std::printf("   a2/b %.2f", a2->median / b->median);
            }
            if (b2) {
                std::printf("   a/b2 %.2f", a->median / b2->median);
            }
            if (c) {
                std::printf("   c/a %.2f", c->median / a->median);
            }
            std::printf("   (of the medians)\n");
        }
        std::fflush(stdout);
        server_.stop(windows.helper);
        return a && b;
    }

  private:
    Windows openWindows(int count) {
        Windows w;
        w.helper = server_.spawn({self_, "--windows", std::to_string(count)});
        client_.waitUntil(
            [&] {
                size_t mine = 0;
                size_t all = 0;
                for (::Window x : client_.clientList()) {
                    ++all;
                    mine += client_.pidOf(x) == w.helper ? 1 : 0;
                }
                // The helper's windows alone: those of a size before are gone.
                return mine == static_cast<size_t>(count) && all == mine;
            },
            30s);
        std::vector<std::pair<std::string, ::Window>> titled;
        for (::Window x : client_.clientList()) {
            if (client_.pidOf(x) == w.helper) {
                titled.emplace_back(client_.title(x), x);
            }
        }
        std::sort(titled.begin(), titled.end());
        for (auto& [title, x] : titled) {
            w.all.push_back(x);
        }
        return w;
    }

    // HKL from a program folder of its own, with the profile, taking the
    // keys as the option given says.
    pid_t startHkl(int entries, const std::array<std::string, 2>& titles, const std::string& keys) {
        hkl_ = std::make_unique<testsupport::ProgramFolder>(profileOf(entries, titles));
        return server_.spawn({hkl_->program().string(), keys}, hkl_->environment());
    }

    // sxhkd runs each command through a shell: /bin/sh here, not the
    // user's login shell, which would only add its own start-up.
    pid_t startSxhkd(const std::array<std::string, 2>& titles) {
        fs::path config = scratch_ / "sxhkdrc";
        std::ofstream out(config);
        for (size_t k = 0; k < kKeys.size(); ++k) {
            // As a user writes it: switch to the window, or else start the
            // program (HKL's entries name /usr/bin/true too).
            out << "ctrl + shift + " << kKeys[k].keysym << "\n\twmctrl -a '" << titles[k]
                << "' || /usr/bin/true\n";
        }
        out.close();
        return server_.spawn({"sxhkd", "-c", config.string()}, {"SXHKD_SHELL=/bin/sh"});
    }

    // One switch to target k, from the other target; empty when it did not
    // come within the timeout.
    std::optional<double> switchTo(size_t k, std::chrono::milliseconds timeout) {
        if (!watcher_.activate(targets_[1 - k])) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPause);
        return watcher_.trial(k, targets_[k], timeout);
    }

    // Readiness: the contender switches once (it has its grabs and its
    // picture of the windows), then a few switches are let go untimed.
    bool ready() {
        const long long until = nowNanoseconds() + 20'000'000'000LL;
        for (size_t i = 0; nowNanoseconds() < until; ++i) {
            if (switchTo(i % 2, 500ms)) {
                for (size_t j = 1; j <= 4; ++j) {
                    switchTo((i + j) % 2, 2s);
                }
                return true;
            }
        }
        return false;
    }

    // What a contender is to grab: any keys, or its entries' alone (a key
    // that no entry has, Ctrl+Shift+F5, stays free).
    enum class Grabs { Any, EntriesOnly };

    std::optional<Spread> measure(const char* name, pid_t pid, Grabs grabs = Grabs::Any) {
        std::optional<Spread> out;
        if (pid == 0) {
            std::printf("%-22s did not start\n", name);
        } else if (!ready()) {
            std::printf("%-22s never switched to a target\n", name);
        } else if (grabs == Grabs::EntriesOnly && client_.grabbedByAnother("ctrl+shift+F5")) {
            std::printf("%-22s skipped: it grabs every key (a program without --keys=entries)\n", name);
        } else {
            std::vector<double> times;
            int missed = 0;
            for (size_t i = 0; static_cast<int>(times.size()) < trials_ && missed < trials_; ++i) {
                if (auto ms = switchTo(i % 2, 2s)) {
                    times.push_back(*ms);
                } else {
                    ++missed;
                }
            }
            if (times.empty()) {
                std::printf("%-22s no trial switched\n", name);
            } else {
                out = spreadOf(times);
                std::printf("%-22s %8.2f %8.2f %8.2f %8.2f %8.2f", name, out->median, out->min, out->p10,
                            out->p90, out->max);
                if (missed > 0) {
                    std::printf("   (%d trials missed)", missed);
                }
                std::printf("\n");
            }
        }
        std::fflush(stdout);
        if (pid != 0) {
            server_.stop(pid);
        }
        return out;
    }

    xtest::XServer& server_;
    xtest::Client& client_;
    Watcher watcher_;
    std::string self_;
    int trials_;
    fs::path scratch_;
    std::unique_ptr<testsupport::ProgramFolder> hkl_;
    std::array<::Window, 2> targets_{};
};

int usage() {
    std::fprintf(stderr, "usage: bench_x11_hotkey [TRIALS [ENTRIES WINDOWS]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--windows") == 0) {
        return holdWindows(std::atoi(argv[2]));
    }
    if (argc == 4 && (std::strcmp(argv[1], "--floor") == 0 || std::strcmp(argv[1], "--floor-sync") == 0)) {
        return floorClient({static_cast<::Window>(std::strtoul(argv[2], nullptr, 10)),
                            static_cast<::Window>(std::strtoul(argv[3], nullptr, 10))},
                           std::strcmp(argv[1], "--floor-sync") == 0);
    }
    if (argc != 1 && argc != 2 && argc != 4) {
        return usage();
    }
    const int trials = argc > 1 ? std::atoi(argv[1]) : 40;
    std::vector<std::pair<int, int>> sizes = {{1000, 200}, {10, 10}};
    if (argc == 4) {
        sizes = {{std::atoi(argv[2]), std::atoi(argv[3])}};
    }
    if (trials < 1 || sizes.front().first < 2 || sizes.front().second < 2) {
        return usage();  // two targets need two entries and two windows
    }
    auto server = xtest::XServer::start();
    if (!server) {
        std::fprintf(stderr,
                     "bench_x11_hotkey: no Xvfb with openbox (scripts/setup --tests installs them)\n");
        return 1;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    bool ok = true;
    {
        xtest::Client client(server->display());
        std::printf("X11 hot keys Ctrl+Shift+%c and Ctrl+Shift+%c on Xvfb %s with openbox; load average %s\n",
                    kKeys[0].letter, kKeys[1].letter, server->display().c_str(), loadAverage().c_str());
        Bench bench(*server, client, self, trials);
        for (auto [entries, windows] : sizes) {
            ok = bench.run(entries, windows) && ok;
        }
        std::printf("\nload average at the end %s\n", loadAverage().c_str());
    }
    return ok ? 0 : 1;
}
