// The end of HKL on X11: from the moment the user quits (File, Quit typed
// through XTEST: Alt+F, then Q) or a session's SIGTERM, to the process's end,
// on Xvfb with openbox and without a window manager, each with and without
// another client that holds many key grabs on the root, as a desktop's
// shortcut daemon does. Each trial starts HKL from a program folder of its
// own and waits for its window first.
//
//   bench_x11_quit [TRIALS [GRABS]]        (default 10 trials, 9,920 grabs)
//
// The same program, started with --grabs N, is the client that holds them.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "programfolder.h"
#include "xserver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int ignoreErrors(::Display*, XErrorEvent*) {
    return 0;
}

// Up to COUNT grabs on the root with modifier sets that neither HKL (Ctrl+Shift)
// nor the trial's Alt+F and Q need; then waits to be ended.
int holdGrabs(int count) {
    XSetErrorHandler(ignoreErrors);
    ::Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return 1;
    }
    const unsigned sets[] = {Mod4Mask,
                             ControlMask,
                             ShiftMask,
                             Mod1Mask | Mod4Mask,
                             ControlMask | Mod1Mask,
                             ShiftMask | Mod1Mask,
                             Mod4Mask | ControlMask,
                             Mod4Mask | ShiftMask,
                             Mod1Mask | ControlMask | Mod4Mask,
                             Mod1Mask | ShiftMask | Mod4Mask};
    int made = 0;
    for (unsigned set : sets) {
        for (unsigned lock : {0u, unsigned{LockMask}, unsigned{Mod2Mask}, unsigned{LockMask | Mod2Mask}}) {
            for (int kc = 8; kc < 256 && made < count; ++kc, ++made) {
                XGrabKey(d, kc, set | lock, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
            }
        }
    }
    XSync(d, False);
    ::pause();
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The program's top-level window with that title, with or without a window
// manager (then it is a child of the root).
::Window windowOf(xtest::Client& client, pid_t pid, const char* title) {
    ::Window found = None;
    client.waitUntil(
        [&] {
            if (client.windowManagerRunning()) {
                found = client.windowOf(pid, title, 0ms);
                return found != None;
            }
            ::Window root = None;
            ::Window parent = None;
            ::Window* children = nullptr;
            unsigned n = 0;
            if (XQueryTree(client.display(), client.root(), &root, &parent, &children, &n) != 0) {
                for (unsigned i = 0; i < n && found == None; ++i) {
                    if (client.pidOf(children[i]) == pid && client.wmName(children[i]) == title) {
                        found = children[i];
                    }
                }
                XFree(children);
            }
            return found != None;
        },
        10s);
    return found;
}

// One trial: HKL started and shown, left time to take its keys (longer with
// many other grabs: taking them costs as giving them back did), then ended
// as asked; ms to its end, or empty when it did not come up or end with 0.
std::optional<double> trial(xtest::XServer& server, xtest::Client& client, bool bySignal, bool manyGrabs) {
    testsupport::ProgramFolder folder;
    pid_t pid = server.spawn({folder.program().string()}, folder.environment());
    ::Window w = windowOf(client, pid, "Quintelbarrow");
    if (w == None) {
        server.stop(pid);
        return std::nullopt;
    }
    std::this_thread::sleep_for(manyGrabs ? 4s : 500ms);
    if (client.windowManagerRunning()) {
        client.activate(w);
        client.waitUntil([&] { return client.activeWindow() == w; });
    } else {
        XSetInputFocus(client.display(), w, RevertToPointerRoot, CurrentTime);
        XSync(client.display(), False);
    }
    Clock::time_point from;
    if (bySignal) {
        from = Clock::now();
        ::kill(pid, SIGTERM);
    } else {
        client.key("alt+f");
        std::this_thread::sleep_for(200ms);  // the menu opens, untimed
        from = Clock::now();
        client.key("q");
    }
    std::optional<int> status = server.waitExit(pid, 10s);
    if (!status || *status != 0) {
        server.stop(pid);
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--grabs") == 0) {
        return holdGrabs(std::atoi(argv[2]));
    }
    const int trials = argc > 1 ? std::atoi(argv[1]) : 10;
    const int grabs = argc > 2 ? std::atoi(argv[2]) : 9920;
    if (trials < 1 || grabs < 0) {
        std::fprintf(stderr, "usage: bench_x11_quit [TRIALS [GRABS]]\n");
        return 2;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::printf("HKL's end on Xvfb, %d trials each (ms from the Quit key or SIGTERM to the process's end)\n",
                trials);
    std::printf("%-18s %-12s %10s %10s %10s %10s\n", "", "other grabs", "Quit med", "Quit max", "TERM med",
                "TERM max");
    bool ok = true;
    for (bool manager : {true, false}) {
        auto server = xtest::XServer::start({.windowManager = manager});
        if (!server) {
            std::fprintf(stderr, "bench_x11_quit: no Xvfb%s\n", manager ? " with openbox" : "");
            return 1;
        }
        xtest::Client client(server->display());
        for (int held : {0, grabs}) {
            pid_t holder = held > 0 ? server->spawn({self, "--grabs", std::to_string(held)}) : 0;
            std::this_thread::sleep_for(held > 0 ? 1s : 0s);
            std::vector<double> quit;
            std::vector<double> term;
            for (int i = 0; i < trials; ++i) {
                for (bool bySignal : {false, true}) {
                    if (auto ms = trial(*server, client, bySignal, held > 0)) {
                        (bySignal ? term : quit).push_back(*ms);
                    } else {
                        std::fprintf(stderr, "bench_x11_quit: a trial did not end with 0\n");
                        ok = false;
                    }
                }
            }
            std::printf("%-18s %-12d %10.1f %10.1f %10.1f %10.1f\n",
                        manager ? "openbox" : "no window manager", held, median(quit),
                        quit.empty() ? 0 : *std::max_element(quit.begin(), quit.end()), median(term),
                        term.empty() ? 0 : *std::max_element(term.begin(), term.end()));
            std::fflush(stdout);
            if (holder != 0) {
                server->stop(holder);
            }
        }
    }
    return ok ? 0 : 1;
}
