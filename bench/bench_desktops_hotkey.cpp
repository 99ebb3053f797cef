// A hot key on a real headless KWin and a real headless GNOME Shell, from the
// key's press to the target window having the keyboard, for two routes side
// by side in one session of each:
//   (a) HKL with a profile of many entries, the target among many windows:
//       the desktop's shortcut service (KWin's global shortcuts, the
//       extension's accelerator) to HKL, HKL's hook and switch list, and the
//       activation through the desktop backend (KWin's window runner, or
//       the KWin script where KWin refuses HKL its window list; the
//       extension);
//   (b) the floor, handled inside the compositor alone: a KWin script's own
//       shortcut that activates the window, an extension's own accelerator.
// Keys come from this program (KWin's fake input, mutter's remote desktop);
// the activation is seen by the target window's client, a helper started
// from this same program, which reports each keyboard enter on a pipe. Two
// targets (Ctrl+Shift+T, Ctrl+Shift+Y) are switched to in turn, so every
// trial is a real switch. Only one route holds the keys at a time.
//
//   bench_desktops_hotkey [kwin|gnome|both [TRIALS [ENTRIES WINDOWS]]]   (both, 40, 1,000, 50)
//
// Started with --windows N, the same program is the helper client.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake-input-client-protocol.h"
#include "gnome.h"
#include "hklprogram.h"
#include "kwin.h"
#include "profiletext.h"
#include "spread.h"
#include "xdg-shell-client-protocol.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kCtrl = 29;  // evdev
constexpr std::uint32_t kShift = 42;
// The letter goes into the profile and the KWin script and, in lower case, becomes the keysym for
// GNOME; evdev is what KWin's fake input takes. The title ties everything together: the helper
// names a window with it, each route looks the window up by it, and the helper's report carries it
// back. The extension in writeFloorExtension spells out the same letters and titles by hand, so a
// change here has to be made there too.
struct HotKey {
    char letter;
    std::uint32_t evdev;
    const char* title;
};
// measure() picks from these by the parity of the trial, and runWindows() gives the titles to its
// last two windows in this order.
constexpr HotKey kKeys[2] = {{'T', 20, "Target T"}, {'Y', 21, "Target Y"}};

// --- the helper: many windows, telling which one gets the keyboard -------------------------

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    // Stays null when the compositor does not offer the interface in version 4 or later;
    // KWinKeys::ready() rests on that.
    org_kde_kwin_fake_input* fakeInput = nullptr;
};

// The compositor pings to learn whether a client still responds; a helper that left pings
// unanswered could be treated as hung.
const xdg_wm_base_listener kWmBase{
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// Serves both the helper and KWinKeys, each with a Globals of its own as the data. Binding happens
// while the announcements are dispatched, so the fields are filled only after a roundtrip.
const wl_registry_listener kRegistry{
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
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
            } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
                // Version 4 is the first with the keyboard_key request, which KWinKeys sends;
                // binding a version above the announced one would be a protocol error that ends
                // the connection.
                g.fakeInput = static_cast<org_kde_kwin_fake_input*>(
                    wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// The address of each Window is handed to its xdg_surface listener, so a Window must stay where it
// is for as long as events are dispatched.
struct Window {
    Globals* g = nullptr;
    wl_surface* surface = nullptr;
    std::string title;
    // Set once a buffer is attached. Later configures, such as those that come with a change of
    // activation, are then just acknowledged, with no new buffer.
    bool drawn = false;
};

// Gives the window its first content, without which the compositor would not map it. A row is 64 *
// 4 = 256 bytes and the whole buffer 256 * 48 = 12,288; the fresh memfd reads as zeros, which is
// black in XRGB8888, so nothing has to be painted.
void draw(Window& w) {
    const int width = 64, height = 48, stride = width * 4, size = stride * height;
    int fd = memfd_create("bench-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) {
        return;
    }
    wl_shm_pool* pool = wl_shm_create_pool(w.g->shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and libwayland has
    // duplicated the descriptor for sending, so both can go at once. With many windows this keeps
    // the helper from collecting descriptors.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(w.surface, buffer, 0, 0);
    wl_surface_commit(w.surface);
    w.drawn = true;
}

const xdg_surface_listener kXdgSurface{
    .configure =
        [](void* data, xdg_surface* xdg, uint32_t serial) {
            // xdg-shell wants the configure acknowledged before the commit that answers it, and
            // forbids a buffer before the first configure. That is why drawing happens here and
            // not in runWindows().
            xdg_surface_ack_configure(xdg, serial);
            auto& w = *static_cast<Window*>(data);
            if (!w.drawn) {
                draw(w);
            }
        },
};

// The keyboard listener is told only the wl_surface, so it finds the title through this. It points
// at a local of runWindows() and is set before the dispatch loop, where the enter events arrive.
std::vector<Window>* helperWindows = nullptr;

// Only enter matters here. The keymap's descriptor belongs to the receiver, which has to close it
// even when it has no use for the map.
const wl_keyboard_listener kKeyboard{
    .keymap = [](void*, wl_keyboard*, uint32_t, int fd, uint32_t) { close(fd); },
    .enter =
        [](void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
            for (const Window& w : *helperWindows) {
                if (w.surface == surface) {
                    // One write, which the bench reads as it comes.
                    const std::string line = "enter " + w.title + "\n";
                    // Descriptor 1 is the pipe to the bench after startWindows(), or the terminal
                    // when the helper is started by hand. Writing directly, past stdio, keeps a
                    // report from waiting in a buffer and lengthening the measured time.
                    if (::write(1, line.data(), line.size()) < 0) {
                        _exit(1);
                    }
                }
            }
        },
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

// The helper's whole life: connects to the compositor that WAYLAND_DISPLAY names, makes the
// windows and dispatches events until the connection fails. 1 when there is no compositor or no
// seat.
int runWindows(int count) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return 1;
    }
    Globals g;
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &g);
    // The globals are announced and bound during this roundtrip; before it, every field of g is
    // null.
    wl_display_roundtrip(display);
    if (g.seat == nullptr) {
        return 1;
    }
    wl_keyboard_add_listener(wl_seat_get_keyboard(g.seat), &kKeyboard, nullptr);
    // Sized once and not grown afterwards, since the listeners hold pointers to its elements.
    std::vector<Window> windows(static_cast<size_t>(count));
    helperWindows = &windows;
    for (int i = 0; i < count; ++i) {
        Window& w = windows[static_cast<size_t>(i)];
        w.g = &g;
        w.surface = wl_compositor_create_surface(g.compositor);
        xdg_surface* xdg = xdg_wm_base_get_xdg_surface(g.wmBase, w.surface);
        xdg_surface_add_listener(xdg, &kXdgSurface, &w);
        xdg_toplevel* top = xdg_surface_get_toplevel(xdg);
        // With 50 windows, i = 48 gives 2 and so kKeys[0], "Target T"; i = 49 gives 1 and so
        // kKeys[1], "Target Y". The targets are thus created last, and startWindows() can take the
        // second one's appearance as the sign that the others were requested before it.
        const int fromEnd = count - i;
        w.title = fromEnd <= 2 ? kKeys[2 - fromEnd].title : "Window " + std::to_string(i);
        xdg_toplevel_set_title(top, w.title.c_str());
        xdg_toplevel_set_app_id(top, fromEnd <= 2 ? "bench-target" : "bench-window");
        // A commit without a buffer asks for the first configure, whose handler then draws the
        // window.
        wl_surface_commit(w.surface);
    }
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

// --- the helper's reports -----------------------------------------------------------------

class Enters {
  public:
    // Reads from the descriptor but does not close it, so copies, such as the one moved into the
    // optional, may share it.
    explicit Enters(int fd) : fd_(fd) {}
    // Waits for the keyboard to enter the window with this title.
    bool await(const std::string& title, std::chrono::milliseconds timeout) {
        // The deadline is fixed once, so reports of other windows do not extend the wait. False on
        // a timeout, and also when the helper has gone and the pipe ends.
        const auto until = Clock::now() + timeout;
        for (;;) {
            // Takes whole lines in order and drops those of other windows. A read may end within a
            // line; the rest stays in buffer_ until the next chunk completes it.
            for (auto nl = buffer_.find('\n'); nl != std::string::npos; nl = buffer_.find('\n')) {
                const std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (line == "enter " + title) {
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
                char chunk[512];
                const ssize_t n = ::read(fd_, chunk, sizeof chunk);
                if (n <= 0) {
                    return false;
                }
                buffer_.append(chunk, static_cast<size_t>(n));
            }
        }
    }
    // Discards reports still under way from an earlier switch, so that a late one cannot be taken
    // for the answer to the next key. The zero timeout makes it return at once when the pipe is
    // empty.
    void drain() {
        pollfd p{fd_, POLLIN, 0};
        char chunk[512];
        while (::poll(&p, 1, 0) > 0 && ::read(fd_, chunk, sizeof chunk) > 0) {
        }
        buffer_.clear();
    }

  private:
    int fd_;
    std::string buffer_;
};

// --- the injectors ---------------------------------------------------------------------------

class Injector {
  public:
    virtual ~Injector() = default;
    // Presses and releases the whole chord, so that no modifier is still down when the next trial
    // begins.
    virtual void ctrlShift(const HotKey& k) = 0;
};

// KWin's fake input, on a connection of our own.
class KWinKeys : public Injector {
  public:
    explicit KWinKeys(const std::string& socket) {
        display_ = wl_display_connect(socket.c_str());
        if (display_ != nullptr) {
            wl_registry_add_listener(wl_display_get_registry(display_), &kRegistry, &g_);
            wl_display_roundtrip(display_);
        }
        // The introduction has to precede the keys: KWin decides by it whether to accept input
        // from this client.
        if (g_.fakeInput != nullptr) {
            org_kde_kwin_fake_input_authenticate(g_.fakeInput, "bench", "the benchmark types keys");
        }
    }
    ~KWinKeys() override {
        if (display_ != nullptr) {
            wl_display_disconnect(display_);
        }
    }
    // False both when the connection failed and when the interface was not offered. ctrlShift()
    // uses the display and the interface unchecked, so ask this first.
    bool ready() const { return g_.fakeInput != nullptr; }
    void ctrlShift(const HotKey& k) override {
        // Modifiers go down before the letter and come up after it, in reverse order; otherwise
        // the letter would arrive as a different chord.
        for (auto [key, state] :
             {std::pair{kCtrl, 1u}, {kShift, 1u}, {k.evdev, 1u}, {k.evdev, 0u}, {kShift, 0u}, {kCtrl, 0u}}) {
            org_kde_kwin_fake_input_keyboard_key(g_.fakeInput, key, state);
        }
        // Requests wait in the client's buffer until flushed, and nothing else sends on this
        // connection after the constructor.
        wl_display_flush(display_);
    }

  private:
    wl_display* display_ = nullptr;
    Globals g_;
};

// Mutter's remote desktop, from the session's own bus connection.
class GnomeKeys : public Injector {
  public:
    explicit GnomeKeys(gnometest::GnomeShell& shell) : shell_(shell) {}
    void ctrlShift(const HotKey& k) override {
        // The keysym of a Latin letter equals its ASCII code: 'T' - 'A' + 'a' is 84 - 65 + 97 =
        // 116, the keysym of t.
        const std::uint32_t sym = static_cast<std::uint32_t>(k.letter - 'A' + 'a');
        for (auto [key, down] : {std::pair{std::uint32_t{XKB_KEY_Control_L}, true},
                                 {std::uint32_t{XKB_KEY_Shift_L}, true},
                                 {sym, true},
                                 {sym, false},
                                 {std::uint32_t{XKB_KEY_Shift_L}, false},
                                 {std::uint32_t{XKB_KEY_Control_L}, false}}) {
            shell_.key(key, down);
        }
    }

  private:
    gnometest::GnomeShell& shell_;
};

// --- measuring ------------------------------------------------------------------------------

using Stats = bench::Spread;

// Runs trials + 4 switches and keeps the times of the last trials of them, in milliseconds. The
// count includes the helper's report and this program's waking up, which is the same for both
// routes. A single missing switch after the warm-up gives up the whole series.
std::optional<Stats> measure(Injector& keys, Enters& enters, int trials) {
    std::vector<double> times;
    const int warmup = 4;
    for (int i = 0; i < trials + warmup; ++i) {
        const HotKey& k = kKeys[i % 2];
        // Lets the desktop finish with the former switch. Pause and drain() both lie before the
        // clock starts, so neither is counted.
        std::this_thread::sleep_for(50ms);
        enters.drain();
        const auto start = Clock::now();
        keys.ctrlShift(k);
        // The warm-up takes the desktop out of its start (GNOME Shell's
        // overview) to a known state; a switch missing after it is a failure.
        if (!enters.await(k.title, i < warmup ? 1s : 3s) && i >= warmup) {
            std::fprintf(stderr, "bench: Ctrl+Shift+%c did not activate %s\n", k.letter, k.title);
            return std::nullopt;
        }
        if (i >= warmup) {
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    return bench::spreadOf(times);
}

void print(const char* name, const Stats& s) {
    std::printf("%-34s median %6.2f  min %6.2f  p10 %6.2f  p90 %6.2f  max %6.2f ms\n", name, s.median, s.min,
                s.p10, s.p90, s.max);
}

// ENTRIES entries, the two targets' last; the others name programs that do
// not exist.
std::string profileOf(int entries) {
    std::vector<testsupport::ProfileEntry> list;
    auto entry = [&](const std::string& program, const std::string& title, char key) {
        list.push_back({program, "", "", title, title, static_cast<int>(title.size()), 3, key});
    };
    // With 1,000 entries this makes 998 fillers before the two targets. Their key is B, which the
    // bench does not press.
    for (int i = 0; i < entries - 2; ++i) {
        entry("/nonexistent/program-" + std::to_string(i), "Program " + std::to_string(i), 'B');
    }
    for (const HotKey& k : kKeys) {
        entry("/nonexistent/target", k.title, k.letter);
    }
    return testsupport::profileText(list);
}

// The helper's windows, with its reports on a pipe.
std::optional<Enters> startWindows(desktoptest::Session& session, int count,
                                   const std::function<bool()>& listed) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::nullopt;
    }
    // The child calls runWindows() without an exec, so WAYLAND_DISPLAY must be set before this.
    // The parent closes its writing end, or a helper that died would not show as the end of the
    // pipe.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        // _exit keeps the child from running the parent's destructors, among them those of the
        // session it was forked from.
        _exit(runWindows(count));
    }
    ::close(fds[1]);
    session.adopt(pid);
    if (!session.waitUntil(listed, 10s)) {
        return std::nullopt;
    }
    return Enters(fds[0]);
}

// Gives HKL a folder of its own with the profile beside it. copy_file throws when the target
// exists, so this can be called once per session.
pid_t startHkl(desktoptest::Session& session, int entries) {
    const fs::path folder = session.root() / "program";
    fs::create_directories(folder);
    fs::copy_file(HKL_FILE, folder / "HKL");
    fs::copy_file(PM_LIBRARY_FILE, folder / fs::path(PM_LIBRARY_FILE).filename());
    fs::copy_file(HKLHOOK_FILE, folder / "hklhook.so");
    // The temporary stream is closed at the end of the statement, so the profile is fully written
    // before HKL is spawned.
    std::ofstream(folder / "HKL.DAT", std::ios::binary) << profileOf(entries);
    return session.spawn({(folder / "HKL").string()},
                         {"PMLINUX_CONFIG_HOME=" + (session.root() / "pmconfig").string(), "LIBPATH="},
                         session.root() / "hkl.log");
}

bool runKWin(int trials, int entries, int windows) {
    auto kwin = kwintest::KWin::start();
    if (!kwin) {
        return false;
    }
    KWinKeys keys((kwin->root() / "runtime" / "wayland-hkl").string());
    if (!keys.ready()) {
        std::fprintf(stderr, "bench: no fake input on KWin\n");
        return false;
    }
    // The helper is a client of the session: its environment comes from it.
    setenv("WAYLAND_DISPLAY", (kwin->root() / "runtime" / "wayland-hkl").c_str(), 1);
    // Waits for the second target, the last window the helper creates.
    auto enters = startWindows(*kwin, windows,
                               [&] { return kwin->window("bench-target", kKeys[1].title).has_value(); });
    if (!enters) {
        std::fprintf(stderr, "bench: the windows did not come\n");
        return false;
    }
    // (b) a KWin script's own shortcuts.
    const fs::path script = kwin->root() / "floor.js";
    std::ofstream out(script);
    for (const HotKey& k : kKeys) {
        out << "registerShortcut('bench-" << k.letter << "', 'Bench " << k.letter << "', 'Ctrl+Shift+"
            << k.letter
            << "', function () {\n"
               "  var w = workspace.clientList().find(function (c) { return c.caption === '"
            << k.title << "'; });\n  if (w) { workspace.activeClient = w; }\n});\n";
    }
    // KWin is given only the path, so the text must have left the stream's buffer before
    // loadScript.
    out.close();
    GVariant* r = kwin->call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                             g_variant_new("(ss)", script.c_str(), "bench-floor"));
    if (r != nullptr) {
        g_variant_unref(r);
    }
    if ((r = kwin->call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start", nullptr)) !=
        nullptr) {
        g_variant_unref(r);
    }
    // Neither call reports when the shortcuts are registered; without a pause the first keys might
    // come too early.
    std::this_thread::sleep_for(300ms);
    auto floor = measure(keys, *enters, trials);
    if ((r = kwin->call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                        g_variant_new("(s)", "bench-floor"))) != nullptr) {
        g_variant_unref(r);
    }
    // The script's shortcuts stay in the shortcut service: gone with its component.
    for (const HotKey& k : kKeys) {
        // Component and action must match what the script registered, "bench-T" and "bench-Y". A
        // leftover would still own Ctrl+Shift+T when HKL asks for it.
        r = kwin->call("org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel", "unregister",
                       g_variant_new("(ss)", "kwin", (std::string("bench-") + k.letter).c_str()));
        if (r != nullptr) {
            g_variant_unref(r);
        }
    }
    // (a) HKL.
    startHkl(*kwin, entries);
    if (!kwin->waitUntil([&] { return kwin->window("hkl", "Quintelbarrow").has_value(); }, 10s)) {
        std::fprintf(stderr, "bench: HKL showed no window on KWin\n");
        return false;
    }
    std::this_thread::sleep_for(300ms);
    // HKL is measured even when the floor failed, so one run shows both results; the ratio needs
    // both.
    auto hkl = measure(keys, *enters, trials);
    if (floor) {
        print("KWin (b) a KWin script's shortcut", *floor);
    }
    if (hkl) {
        print("KWin (a) HKL", *hkl);
    } else {
        std::fprintf(stderr, "bench: HKL said:\n%s\n",
                     desktoptest::readFile(kwin->root() / "hkl.log").c_str());
    }
    if (floor && hkl) {
        // Above 1, HKL is slower: medians of 6 ms and 4 ms print 1.50.
        std::printf("KWin a/b %.2f\n", hkl->median / floor->median);
    }
    return floor && hkl;
}

// An extension of the benchmark's own whose accelerators activate the targets.
void writeFloorExtension(const fs::path& dir) {
    // GNOME Shell requires the folder's name to equal the uuid in metadata.json, and runGnome()
    // enables the extension by the same string.
    fs::create_directories(dir);
    std::ofstream(dir / "metadata.json")
        << R"({"uuid": "hklbench-floor@pmlinux.org", "name": "bench floor", "description": "bench", )"
           R"("shell-version": ["43", "44"]})";
    std::ofstream js(dir / "extension.js");
    // A grabbed accelerator reaches the extension only in the modes allowed for it; ActionMode.ALL
    // includes the overview, in which the shell starts. disable() releases the grabs, and
    // runGnome() relies on that to free the keys for HKL.
    js << "const {Meta, Shell} = imports.gi;\nconst Main = imports.ui.main;\n"
          "class Floor {\n"
          "  enable() {\n"
          "    this._actions = new Map();\n"
          "    for (const [accel, title] of [['<Control><Shift>t', 'Target T'], ['<Control><Shift>y', "
          "'Target Y']]) {\n"
          "      const a = global.display.grab_accelerator(accel, Meta.KeyBindingFlags.NONE);\n"
          "      Main.wm.allowKeybinding(Meta.external_binding_name_for_action(a), Shell.ActionMode.ALL);\n"
          "      this._actions.set(a, title);\n"
          "    }\n"
          "    this._id = global.display.connect('accelerator-activated', (d, action, device, time) => {\n"
          "      const title = this._actions.get(action);\n"
          "      const w = global.get_window_actors().map(x => x.get_meta_window()).find(w => w.get_title() "
          "=== title);\n"
          "      if (w) Main.activateWindow(w, time);\n"
          "    });\n"
          "  }\n"
          "  disable() {\n"
          "    global.display.disconnect(this._id);\n"
          "    for (const a of this._actions.keys()) global.display.ungrab_accelerator(a);\n"
          "  }\n"
          "}\n"
          "function init() { return new Floor(); }\n";
}

bool runGnome(int trials, int entries, int windows) {
    // The callback puts the extension in place and returns its uuid as the one to enable, so the
    // floor route comes up with the shell and needs no loading step as on KWin.
    auto shell = gnometest::GnomeShell::start(true, [](const fs::path& extensions) {
        writeFloorExtension(extensions / "hklbench-floor@pmlinux.org");
        return std::vector<std::string>{"hklbench-floor@pmlinux.org"};
    });
    if (!shell) {
        return false;
    }
    GnomeKeys keys(*shell);
    setenv("WAYLAND_DISPLAY", (shell->root() / "runtime" / "wayland-hkl").c_str(), 1);
    auto enters = startWindows(*shell, windows,
                               [&] { return shell->window("bench-target", kKeys[1].title).has_value(); });
    if (!enters) {
        std::fprintf(stderr, "bench: the windows did not come\n");
        return false;
    }
    // (b) the floor extension's accelerators, enabled with the shell.
    auto floor = measure(keys, *enters, trials);
    if (!floor) {
        std::fprintf(stderr, "bench: the shell said:\n%s\n",
                     desktoptest::readFile(shell->root() / "shell.log").c_str());
    }
    // Its grabs go, so that HKL's may take the keys.
    GVariant* r = shell->call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                              "DisableExtension", g_variant_new("(s)", "hklbench-floor@pmlinux.org"));
    if (r != nullptr) {
        g_variant_unref(r);
    }
    // Time for the extension's disable() to take effect before HKL asks for the same keys.
    std::this_thread::sleep_for(300ms);
    // (a) HKL.
    startHkl(*shell, entries);
    if (!shell->waitUntil([&] { return shell->window("hkl", "Quintelbarrow").has_value(); }, 10s)) {
        std::fprintf(stderr, "bench: HKL showed no window on GNOME Shell\n");
        return false;
    }
    std::this_thread::sleep_for(300ms);
    auto hkl = measure(keys, *enters, trials);
    if (floor) {
        print("GNOME (b) an extension's accelerator", *floor);
    }
    if (hkl) {
        print("GNOME (a) HKL", *hkl);
    } else {
        std::fprintf(stderr, "bench: HKL said:\n%s\n",
                     desktoptest::readFile(shell->root() / "hkl.log").c_str());
    }
    if (floor && hkl) {
        std::printf("GNOME a/b %.2f\n", hkl->median / floor->median);
    }
    return floor && hkl;
}

}  // namespace

int main(int argc, char** argv) {
    // For starting the helper by hand; startWindows() forks and calls runWindows() itself.
    if (argc == 3 && std::string(argv[1]) == "--windows") {
        return runWindows(std::atoi(argv[2]));
    }
    const std::string which = argc > 1 ? argv[1] : "both";
    const int trials = argc > 2 ? std::atoi(argv[2]) : 40;
    // ENTRIES and WINDOWS count only as a pair: "both 20 500" has argc 4, so the 500 is ignored
    // and both keep their defaults.
    const int entries = argc > 4 ? std::atoi(argv[3]) : 1000;
    const int windows = argc > 4 ? std::atoi(argv[4]) : 50;
    std::printf("%d trials, %d entries, %d windows\n", trials, entries, windows);
    bool ok = true;
    if (which == "kwin" || which == "both") {
        ok = runKWin(trials, entries, windows) && ok;
    }
    if (which == "gnome" || which == "both") {
        // The call stands before "&& ok", so GNOME is measured even when KWin failed.
        ok = runGnome(trials, entries, windows) && ok;
    }
    return ok ? 0 : 1;
}
