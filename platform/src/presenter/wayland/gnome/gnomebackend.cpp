#include "presenter/wayland/gnome/gnomebackend.h"

#include <cstdio>
#include <cstdlib>

namespace pm::presenter::wayland {

namespace {

constexpr const char* kPath = "/org/pmlinux/HklShell";
constexpr const char* kInterface = "org.pmlinux.HklShell";

std::string accelerator(const keys::HotCombination& c) {
    return "<Control><Shift>" + c.symName;
}

}  // namespace

std::string GnomeBackend::enableCommand(const std::string& shellVersion) {
    // 43 and 44 load the extension's script form, later shells its module form.
    const int major = std::atoi(shellVersion.c_str());
    return std::string("gnome-extensions enable ") +
           (major > 0 && major < 45 ? HKL_GNOME_EXTENSION_LEGACY : HKL_GNOME_EXTENSION_MODULE);
}

std::unique_ptr<GnomeBackend> GnomeBackend::start(std::unique_ptr<BusContext> bus) {
    if (!bus || bus->ownerOf(kShellService).empty()) {
        return nullptr;
    }
    std::unique_ptr<GnomeBackend> b(new GnomeBackend(std::move(bus)));
    {
        // The extension enabled (or disabled) while we run is taken up
        // without a restart.
        ContextScope scope(b->bus_->context());
        b->ownerWatch_ = g_dbus_connection_signal_subscribe(
            b->bus_->bus(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", kExtensionService, G_DBUS_SIGNAL_FLAGS_NONE,
            &GnomeBackend::onOwnerChanged, b.get(), nullptr);
    }
    b->extensionOwner_ = b->bus_->ownerOf(kExtensionService);
    if (b->extensionOwner_.empty()) {
        b->tellExtensionMissing();
        return b;
    }
    b->subscribe();
    return b;
}

GnomeBackend::~GnomeBackend() {
    unbindKeys();
    if (subscription_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_->bus(), subscription_);
    }
    if (ownerWatch_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_->bus(), ownerWatch_);
    }
}

void GnomeBackend::subscribe() {
    ContextScope scope(bus_->context());
    // From the extension only: the name's owner, which GDBus follows.
    subscription_ = g_dbus_connection_signal_subscribe(bus_->bus(), kExtensionService, kInterface, nullptr,
                                                       kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                       &GnomeBackend::onSignal, this, nullptr);
}

void GnomeBackend::onOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) {
        return;
    }
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    static_cast<GnomeBackend*>(data)->extensionOwnerChanged(newOwner);
}

void GnomeBackend::extensionOwnerChanged(const std::string& owner) {
    if (owner == extensionOwner_) {
        return;
    }
    if (subscription_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_->bus(), subscription_);
        subscription_ = 0;
    }
    // The old owner's grabs went with it; its windows' ids are its own.
    bound_.clear();
    windows_.update({}, listener_);
    extensionOwner_ = owner;
    if (!extensionOwner_.empty()) {
        subscribe();
        refresh();
    }
    if (listener_.bindingChanged) {
        listener_.bindingChanged();
    }
}

void GnomeBackend::setListener(Listener listener) {
    listener_ = std::move(listener);
    refresh();
}

void GnomeBackend::tellExtensionMissing() {
    std::string version;
    if (GVariantPtr reply = bus_->call(kShellService, "/org/gnome/Shell", "org.freedesktop.DBus.Properties",
                                       "Get", g_variant_new("(ss)", kShellService, "ShellVersion"), "(v)")) {
        GVariant* value = nullptr;
        g_variant_get(reply.get(), "(v)", &value);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
            version = g_variant_get_string(value, nullptr);
        }
        g_variant_unref(value);
    }
    const std::string command = enableCommand(version);
    std::fprintf(
        stderr,
        "pm: GNOME Shell's extension for this program is not enabled: without it, switching to other "
        "programs' windows and the keys everywhere are not available. Enable it with: %s\n",
        command.c_str());
    // The same as a notice on the desktop, for a program started from a menu.
    const std::string body =
        "Switching to other programs and the hot keys everywhere need its GNOME Shell "
        "extension. Enable it with: " +
        command;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    bus_->call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
               "org.freedesktop.Notifications", "Notify",
               g_variant_new("(susssasa{sv}i)", "HKL", 0u, "hkl", "HKL needs its GNOME Shell extension",
                             body.c_str(), &actions, &hints, -1),
               "(u)", 1000);
}

void GnomeBackend::refresh() {
    if (extensionOwner_.empty()) {
        return;
    }
    GVariantPtr reply =
        bus_->call(kExtensionService, kPath, kInterface, "ListWindows", nullptr, "(a(tssubb))");
    if (!reply) {
        return;
    }
    std::vector<std::pair<std::string, ListedWindow>> list;
    GVariantIter* iter = nullptr;
    g_variant_get(reply.get(), "(a(tssubb))", &iter);
    guint64 id = 0;
    const gchar* title = nullptr;
    const gchar* wmClass = nullptr;
    guint32 pid = 0;
    gboolean active = FALSE;
    gboolean minimized = FALSE;
    while (g_variant_iter_next(iter, "(t&s&subb)", &id, &title, &wmClass, &pid, &active, &minimized)) {
        ListedWindow w;
        w.title = title;
        w.appId = wmClass;
        w.pid = static_cast<int>(pid);
        w.activated = active;
        w.minimized = minimized;
        list.emplace_back(std::to_string(id), std::move(w));
    }
    g_variant_iter_free(iter);
    windows_.update(std::move(list), listener_);
}

bool GnomeBackend::activate(std::uint64_t id) {
    const std::string shellId = windows_.desktopId(id);
    if (shellId.empty()) {
        return false;
    }
    // With the time of the key that asked for it, which the shell's
    // focus-stealing prevention weighs.
    return bus_->call(kExtensionService, kPath, kInterface, "Activate",
                      g_variant_new("(tu)", std::stoull(shellId), lastKeyTime_), "(b)") != nullptr;
}

bool GnomeBackend::windowCall(const char* method, std::uint64_t id) {
    const std::string shellId = windows_.desktopId(id);
    return !shellId.empty() && bus_->call(kExtensionService, kPath, kInterface, method,
                                          g_variant_new("(t)", std::stoull(shellId)), "(b)") != nullptr;
}

bool GnomeBackend::bindKeys(const std::vector<keys::HotCombination>& combinations) {
    if (extensionOwner_.empty()) {
        return false;
    }
    // The extension swaps the whole set at once.
    bound_.clear();
    GVariantBuilder names;
    g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
    for (const keys::HotCombination& c : combinations) {
        g_variant_builder_add(&names, "s", accelerator(c).c_str());
    }
    GVariantPtr reply = bus_->call(kExtensionService, kPath, kInterface, "GrabAccelerators",
                                   g_variant_new("(as)", &names), "(ab)");
    if (!reply) {
        return false;
    }
    GVariantIter* iter = nullptr;
    g_variant_get(reply.get(), "(ab)", &iter);
    std::string refused;
    gboolean granted = FALSE;
    for (std::size_t i = 0; g_variant_iter_next(iter, "b", &granted) && i < combinations.size(); ++i) {
        if (granted) {
            bound_.push_back(combinations[i]);
        } else if (const std::string name = "Ctrl+Shift+" + combinations[i].symName;
                   reported_.insert(name).second) {
            refused += (refused.empty() ? "" : ", ") + name;
        }
    }
    g_variant_iter_free(iter);
    if (!refused.empty()) {
        std::fprintf(stderr, "pm: GNOME Shell keeps these keys for another use: %s\n", refused.c_str());
    }
    return true;
}

void GnomeBackend::unbindKeys() {
    if (!bound_.empty() && !extensionOwner_.empty()) {
        bus_->call(kExtensionService, kPath, kInterface, "UngrabAccelerators", nullptr, nullptr);
    }
    bound_.clear();
}

void GnomeBackend::onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                            GVariant* parameters, gpointer data) {
    auto* self = static_cast<GnomeBackend*>(data);
    if (g_strcmp0(signal, "WindowsChanged") == 0) {
        self->refresh();
        return;
    }
    if (g_strcmp0(signal, "AcceleratorActivated") != 0 ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(su)"))) {
        return;
    }
    const gchar* name = nullptr;
    guint32 time = 0;
    g_variant_get(parameters, "(&su)", &name, &time);
    for (const keys::HotCombination& c : self->bound_) {
        if (accelerator(c) == name) {
            self->lastKeyTime_ = time;
            if (self->listener_.keyPressed) {
                self->listener_.keyPressed(c);
            }
            return;
        }
    }
}

bool GnomeBackend::dispatch() {
    bus_->dispatch();
    return !g_dbus_connection_is_closed(bus_->bus());
}

}  // namespace pm::presenter::wayland
