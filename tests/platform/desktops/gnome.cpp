#include "gnome.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <thread>

namespace gnometest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::unique_ptr<GnomeShell> GnomeShell::start(bool withExtension, const MoreExtensions& more,
                                              const Settings& settings) {
    // About one headless start in ten here, the shell's remote desktop never
    // answers CreateSession (not in a minute either), while the rest of the
    // shell runs: that shell is ended and another started.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool stuck = false;
        if (auto g = startOnce(withExtension, more, settings, &stuck); g || !stuck) {
            return g;
        }
        std::fprintf(stderr, "gnome: starting another shell\n");
    }
    return nullptr;
}

std::unique_ptr<GnomeShell> GnomeShell::startOnce(bool withExtension, const MoreExtensions& more,
                                                  const Settings& settings, bool* stuck) {
    *stuck = false;
    std::unique_ptr<GnomeShell> g(new GnomeShell());
    if (!g->open("hkl-gnome", "wayland-hkl")) {
        return nullptr;
    }
    // The shell's login-manager client wants a system bus: one of its own.
    g->startBus("system-bus");
    g->extraEnv_.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (g->root_ / "system-bus").string());
    if (!g->waitUntil([&] { return fs::exists(g->root_ / "system-bus"); })) {
        std::fprintf(stderr, "gnome: no system bus of its own\n");
        return nullptr;
    }
    if (withExtension || more) {
        const fs::path extensions = g->dataHome() / "gnome-shell" / "extensions";
        fs::create_directories(extensions);
        std::vector<std::string> uuids;
        if (withExtension) {
            fs::copy(fs::path(GNOME_EXTENSIONS_DIR) / GNOME_EXTENSION_UUID, extensions / GNOME_EXTENSION_UUID,
                     fs::copy_options::recursive);
            uuids.push_back(GNOME_EXTENSION_UUID);
        }
        if (more) {
            for (const std::string& uuid : more(extensions)) {
                uuids.push_back(uuid);
            }
        }
        std::string enabled = "[";
        for (const std::string& uuid : uuids) {
            enabled += (enabled.size() > 1 ? ", '" : "'") + uuid + "'";
        }
        enabled += "]";
        if (g->run({"gsettings", "set", "org.gnome.shell", "enabled-extensions", enabled}).status != 0 ||
            g->run({"gsettings", "set", "org.gnome.shell", "disable-user-extensions", "false"}).status != 0) {
            std::fprintf(stderr, "gnome: gsettings could not enable the extensions\n");
            return nullptr;
        }
    }
    for (const std::vector<std::string>& setting : settings) {
        std::vector<std::string> argv{"gsettings", "set"};
        argv.insert(argv.end(), setting.begin(), setting.end());
        if (g->run(argv).status != 0) {
            std::fprintf(stderr, "gnome: gsettings could not set %s\n",
                         setting.size() > 1 ? setting[1].c_str() : "");
            return nullptr;
        }
    }
    g->compositor_ = g->spawn({"gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                               "1024x768", "--wayland-display", "wayland-hkl"},
                              {}, g->root_ / "shell.log");
    const char* awaited = withExtension ? "org.pmlinux.HklShell" : "org.gnome.Shell";
    if (!g->waitUntil(
            [&] {
                return fs::exists(g->runtime_ / "wayland-hkl") && g->hasOwner(awaited) &&
                       g->hasOwner("org.gnome.Mutter.RemoteDesktop");
            },
            15s)) {
        std::fprintf(stderr, "gnome: %s did not come up (log in %s)\n", awaited,
                     (g->root_ / "shell.log").c_str());
        return nullptr;
    }
    // Keys from one connection: the remote-desktop session ends with it.
    // A shell still busy starting (on a loaded machine) may not answer in
    // one call's time: asked again until it does.
    GVariant* created = nullptr;
    g->waitUntil(
        [&] {
            created = g->call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                              "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr);
            return created != nullptr;
        },
        12s);
    if (created == nullptr) {
        std::fprintf(stderr, "gnome: no remote-desktop session\n");
        *stuck = true;
        return nullptr;
    }
    const gchar* path = nullptr;
    g_variant_get(created, "(&o)", &path);
    g->remoteSession_ = path;
    g_variant_unref(created);
    GVariant* started = g->call("org.gnome.Mutter.RemoteDesktop", g->remoteSession_.c_str(),
                                "org.gnome.Mutter.RemoteDesktop.Session", "Start", nullptr);
    if (started == nullptr) {
        std::fprintf(stderr, "gnome: the remote-desktop session did not start\n");
        return nullptr;
    }
    g_variant_unref(started);
    // Mutter makes the session's virtual keyboard at its first key press
    // (not at Start, nor at a release) and sends that press on before the
    // rest of the shell knows the new device, which drops it: the first
    // press of each session is lost, however long one waits after Start.
    // Nothing on the bus says when the device is there, and only a press
    // makes it, so F24, which nobody binds, makes it before any key a test
    // checks. It is the injector's start: a user's keyboard is there already.
    g->key(XKB_KEY_F24, true);
    g->key(XKB_KEY_F24, false);
    return g;
}

GnomeShell::~GnomeShell() {
    if (!remoteSession_.empty() && bus_ != nullptr) {
        if (GVariant* r = call("org.gnome.Mutter.RemoteDesktop", remoteSession_.c_str(),
                               "org.gnome.Mutter.RemoteDesktop.Session", "Stop", nullptr)) {
            g_variant_unref(r);
        }
    }
}

std::vector<Window> GnomeShell::windows() {
    std::vector<Window> out;
    GVariant* reply =
        call("org.pmlinux.HklShell", "/org/pmlinux/HklShell", "org.pmlinux.HklShell", "ListWindows", nullptr);
    if (reply == nullptr) {
        return out;
    }
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(a(tssubb))", &iter);
    guint64 id = 0;
    const gchar* title = nullptr;
    const gchar* wmClass = nullptr;
    guint32 pid = 0;
    gboolean focused = FALSE;
    gboolean minimized = FALSE;
    while (g_variant_iter_next(iter, "(t&s&subb)", &id, &title, &wmClass, &pid, &focused, &minimized)) {
        out.push_back(
            Window{id, title, wmClass, static_cast<int>(pid), focused != FALSE, minimized != FALSE});
    }
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return out;
}

std::optional<Window> GnomeShell::window(const std::string& wmClass, const std::string& title) {
    for (const Window& w : windows()) {
        if (w.wmClass == wmClass && (title.empty() || w.title == title)) {
            return w;
        }
    }
    return std::nullopt;
}

std::optional<Window> GnomeShell::focused() {
    for (const Window& w : windows()) {
        if (w.focused) {
            return w;
        }
    }
    return std::nullopt;
}

bool GnomeShell::activate(std::uint64_t id) {
    GVariant* r = call("org.pmlinux.HklShell", "/org/pmlinux/HklShell", "org.pmlinux.HklShell", "Activate",
                       g_variant_new("(tu)", static_cast<guint64>(id), 0u));
    if (r == nullptr) {
        return false;
    }
    g_variant_unref(r);
    return true;
}

bool GnomeShell::key(std::uint32_t keysym, bool pressed) {
    GVariant* r = call("org.gnome.Mutter.RemoteDesktop", remoteSession_.c_str(),
                       "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym",
                       g_variant_new("(ub)", keysym, pressed ? TRUE : FALSE));
    if (r == nullptr) {
        return false;
    }
    g_variant_unref(r);
    return true;
}

bool GnomeShell::type(const std::vector<std::string>& keys) {
    for (std::string combo : keys) {
        std::vector<std::uint32_t> held;
        for (std::size_t plus; (plus = combo.find('+')) != std::string::npos && plus > 0;) {
            const std::string mod = combo.substr(0, plus);
            combo.erase(0, plus + 1);
            held.push_back(mod == "ctrl"    ? XKB_KEY_Control_L
                           : mod == "shift" ? XKB_KEY_Shift_L
                                            : XKB_KEY_Alt_L);
        }
        const xkb_keysym_t sym = xkb_keysym_from_name(combo.c_str(), XKB_KEYSYM_NO_FLAGS);
        if (sym == XKB_KEY_NoSymbol) {
            return false;
        }
        bool ok = true;
        for (std::uint32_t m : held) {
            ok = key(m, true) && ok;
        }
        ok = key(sym, true) && key(sym, false) && ok;
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            ok = key(*it, false) && ok;
        }
        if (!ok) {
            return false;
        }
        std::this_thread::sleep_for(30ms);
    }
    return true;
}

}  // namespace gnometest
