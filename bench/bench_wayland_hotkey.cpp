// A hot key on a real headless sway, from the key's press to sway naming the
// target window focused, for two routes side by side in one session:
//   (a) HKL with a profile of many entries, the target among many windows:
//       sway's binding event to HKL, HKL's hook and switch list, and the
//       activation through the foreign-toplevel list;
//   (b) sway's own: `bindsym Ctrl+Shift+t [app_id="target-t"] focus`, the
//       floor for any program that switches windows on sway.
// Keys come from a virtual keyboard of this program's own (no injector is
// started per key); the focus change is seen on sway's IPC as its window
// event. Two targets, each with its own key (Ctrl+Shift+T and Ctrl+Shift+Y),
// are switched to in turn, so every trial is a real switch. Only one route
// holds the keys at a time. It also times HKL's start to its main window
// shown and reads its resident memory then.
//
//   bench_wayland_hotkey [TRIALS [ENTRIES WINDOWS]]   (default 40, 1,000, 50)
//
// Started with --windows N, the same program is the helper client that holds
// the windows.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "presenter/wayland/swayipc.h"
#include "profiletext.h"
#include "spread.h"
#include "sway.h"
#include "virtualkeyboard.h"
#include "xdg-shell-client-protocol.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pm::presenter::wayland::SwayIpc;

struct HotKey {
    char letter;
    std::uint32_t evdev;
    const char* appId;
    const char* title;
};
constexpr HotKey kKeys[2] = {{'T', 20, "target-t", "Target T"}, {'Y', 21, "target-y", "Target Y"}};

// --- the helper: many windows -------------------------------------------------------------

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
};

const xdg_wm_base_listener kWmBase{
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_registry_listener kRegistry{
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto& g = *static_cast<Globals*>(data);
            if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
                g.compositor = static_cast<wl_compositor*>(
                    wl_registry_bind(registry, name, &wl_compositor_interface, 4));
            } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
                g.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
            } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
                g.wmBase =
                    static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
                xdg_wm_base_add_listener(g.wmBase, &kWmBase, nullptr);
            } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g.seat == nullptr) {
                g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

struct Window {
    Globals* g = nullptr;
    wl_surface* surface = nullptr;
    bool drawn = false;
};

void draw(Window& w) {
    const int width = 64, height = 48, stride = width * 4, size = stride * height;
    int fd = memfd_create("bench-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) {
        return;
    }
    wl_shm_pool* pool = wl_shm_create_pool(w.g->shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(w.surface, buffer, 0, 0);
    wl_surface_commit(w.surface);
    w.drawn = true;
}

const xdg_surface_listener kXdgSurface{
    .configure =
        [](void* data, xdg_surface* xdg, uint32_t serial) {
            xdg_surface_ack_configure(xdg, serial);
            auto& w = *static_cast<Window*>(data);
            if (!w.drawn) {
                draw(w);
            }
        },
};

int runWindows(int count) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return 1;
    }
    Globals g;
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &g);
    wl_display_roundtrip(display);
    std::vector<Window> windows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Window& w = windows[static_cast<size_t>(i)];
        w.g = &g;
        w.surface = wl_compositor_create_surface(g.compositor);
        xdg_surface* xdg = xdg_wm_base_get_xdg_surface(g.wmBase, w.surface);
        xdg_surface_add_listener(xdg, &kXdgSurface, &w);
        xdg_toplevel* top = xdg_surface_get_toplevel(xdg);
        const int fromEnd = count - i;
        if (fromEnd <= 2) {
            const HotKey& k = kKeys[2 - fromEnd];
            xdg_toplevel_set_title(top, k.title);
            xdg_toplevel_set_app_id(top, k.appId);
        } else {
            xdg_toplevel_set_title(top, ("Window " + std::to_string(i)).c_str());
            xdg_toplevel_set_app_id(top, ("window-" + std::to_string(i)).c_str());
        }
        wl_surface_commit(w.surface);
    }
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

// --- measuring ------------------------------------------------------------------------------

// sway's window events: waits for the focus to reach a window with this app id.
bool awaitFocus(SwayIpc& ipc, const std::string& appId, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    bool seen = false;
    while (!seen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{ipc.eventFd(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        ipc.readEvents([&](std::uint32_t type, const nlohmann::json& e) {
            if (type == 0x80000003 && e.value("change", "") == "focus" && e.contains("container") &&
                e["container"].value("app_id", "") == appId) {
                seen = true;
            }
        });
    }
    return true;
}

using Stats = bench::Spread;

// Switches between the two targets, trials times: each trial from the press
// to the focus event naming the other target.
std::optional<Stats> measure(swaytest::Sway& sway, swaytest::VirtualKeyboard& keyboard, int trials) {
    auto ipc = SwayIpc::connect(sway.swaySocket());
    if (!ipc || !ipc->subscribe(nlohmann::json::array({"window"}))) {
        return std::nullopt;
    }
    ipc->run(std::string("[app_id=\"") + kKeys[0].appId + "\"] focus");
    awaitFocus(*ipc, kKeys[0].appId, 1s);
    std::vector<double> times;
    const int warmup = 4;
    for (int i = 0; i < trials + warmup; ++i) {
        const HotKey& k = kKeys[(i + 1) % 2];
        std::this_thread::sleep_for(50ms);
        const auto start = Clock::now();
        keyboard.ctrlShift(k.evdev);
        if (!awaitFocus(*ipc, k.appId, 3s)) {
            std::fprintf(stderr, "bench: Ctrl+Shift+%c did not focus %s\n", k.letter, k.appId);
            return std::nullopt;
        }
        if (i >= warmup) {
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    return bench::spreadOf(times);
}

void print(const char* name, const Stats& s) {
    std::printf("%-28s median %6.2f  min %6.2f  p10 %6.2f  p90 %6.2f  max %6.2f ms\n", name, s.median, s.min,
                s.p10, s.p90, s.max);
}

// ENTRIES entries, the two targets' last; the others name programs that do
// not exist.
std::string profileOf(int entries) {
    std::vector<testsupport::ProfileEntry> list;
    auto entry = [&](const std::string& program, const std::string& title, char key) {
        list.push_back({program, "", "", title, title, static_cast<int>(title.size()), 3, key});
    };
    for (int i = 0; i < entries - 2; ++i) {
        entry("/nonexistent/program-" + std::to_string(i), "Program " + std::to_string(i), 'B');
    }
    for (const HotKey& k : kKeys) {
        entry("/nonexistent/target", k.title, k.letter);
    }
    return testsupport::profileText(list);
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

double loadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) {
            load = -1;
        }
        std::fclose(f);
    }
    return load;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--windows") {
        return runWindows(std::atoi(argv[2]));
    }
    const int trials = argc > 1 ? std::atoi(argv[1]) : 40;
    const int entries = argc > 3 ? std::atoi(argv[2]) : 1000;
    const int windowCount = argc > 3 ? std::atoi(argv[3]) : 50;
    std::printf("load average %.2f; %d trials, %d entries, %d windows\n", loadAverage(), trials, entries,
                windowCount);

    swaytest::Sway::Options options;
    options.keyboard = false;  // ours, below
    options.config = {"for_window [app_id=\"hkl\"] floating enable"};
    auto sway = swaytest::Sway::start(options);
    if (!sway) {
        return 1;
    }
    swaytest::VirtualKeyboard keyboard((sway->root() / "runtime" / sway->waylandDisplay()).string());
    if (!keyboard.ready()) {
        std::fprintf(stderr, "bench: no virtual keyboard\n");
        return 1;
    }
    // The helper runs from a copy the session's user can read.
    const fs::path self = sway->root() / "bench_wayland_hotkey";
    fs::copy_file("/proc/self/exe", self);
    sway->giveToUser(self);
    sway->spawn({self.string(), "--windows", std::to_string(windowCount)});
    if (!sway->waitUntil([&] { return sway->window(kKeys[1].appId, "").has_value(); }, 10s)) {
        std::fprintf(stderr, "bench: the windows did not come\n");
        return 1;
    }

    // (b) sway's own binding.
    auto ipc = SwayIpc::connect(sway->swaySocket());
    std::string bind;
    std::string unbind;
    for (const HotKey& k : kKeys) {
        const char lower = static_cast<char>(k.letter - 'A' + 'a');
        bind +=
            std::string("bindsym --no-repeat Ctrl+Shift+") + lower + " [app_id=\"" + k.appId + "\"] focus;";
        unbind += std::string("unbindsym Ctrl+Shift+") + lower + ";";
    }
    if (!ipc || !ipc->run(bind)) {
        std::fprintf(stderr, "bench: sway took no binding\n");
        return 1;
    }
    auto floor = measure(*sway, keyboard, trials);
    ipc->run(unbind);

    // (a) HKL from a folder of its own.
    const fs::path folder = sway->root() / "program";
    fs::create_directories(folder);
    fs::copy_file(HKL_FILE, folder / "HKL");
    fs::copy_file(PM_LIBRARY_FILE, folder / fs::path(PM_LIBRARY_FILE).filename());
    fs::copy_file(HKLHOOK_FILE, folder / "hklhook.so");
    std::ofstream(folder / "HKL.DAT", std::ios::binary) << profileOf(entries);
    for (const auto& e : fs::directory_iterator(folder)) {
        sway->giveToUser(e.path());
    }
    sway->giveToUser(folder);
    // Shown: sway maps the window at its first frame and says so on its IPC.
    auto shown = SwayIpc::connect(sway->swaySocket());
    if (!shown || !shown->subscribe(nlohmann::json::array({"window"}))) {
        return 1;
    }
    const auto started = Clock::now();
    pid_t hkl = sway->spawn({(folder / "HKL").string()},
                            {"PMLINUX_CONFIG_HOME=" + (sway->root() / "pmconfig").string(), "LIBPATH="},
                            sway->root() / "hkl.log");
    bool mapped = false;
    while (!mapped && Clock::now() - started < 10s) {
        pollfd p{shown->eventFd(), POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            shown->readEvents([&](std::uint32_t type, const nlohmann::json& e) {
                mapped = mapped || (type == 0x80000003 && e.value("change", "") == "new" &&
                                    e.contains("container") && e["container"].value("app_id", "") == "hkl");
            });
        }
    }
    if (!mapped) {
        std::fprintf(stderr, "bench: HKL showed no window\n");
        return 1;
    }
    const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    std::this_thread::sleep_for(200ms);
    const long rss = residentKb(hkl);
    auto hklStats = measure(*sway, keyboard, trials);

    if (floor) {
        print("(b) sway bindsym ... focus", *floor);
    }
    if (hklStats) {
        print("(a) HKL", *hklStats);
    } else {
        std::ifstream log(sway->root() / "hkl.log");
        std::fprintf(stderr, "bench: HKL said:\n%s\n",
                     std::string(std::istreambuf_iterator<char>(log), {}).c_str());
        for (const auto& w : sway->windows()) {
            std::fprintf(stderr, "  %s %s%s\n", w.value("app_id", "").c_str(), w.value("name", "").c_str(),
                         w.value("focused", false) ? " (focused)" : "");
        }
    }
    if (floor && hklStats) {
        std::printf("a/b %.2f\n", hklStats->median / floor->median);
    }
    std::printf("HKL start to its main window shown: %.1f ms; resident %ld kB\n", startMs, rss);
    std::printf("load average %.2f\n", loadAverage());
    return floor && hklStats ? 0 : 1;
}
