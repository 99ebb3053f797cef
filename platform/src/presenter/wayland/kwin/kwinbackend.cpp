#include "presenter/wayland/kwin/kwinbackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>
#include <utility>

#include "presenter/wayland/kwin/kwinscript.h"  // generated

namespace pm::presenter::wayland {

namespace {

constexpr const char* kObjectPath = "/org/pmlinux/KWinDesktop";

// KWin's window runner (its windows in the desktop's search), whose match
// for activating a window is "0_" and the window's uuid.
constexpr const char* kRunnerPath = "/WindowsRunner";
constexpr const char* kRunnerInterface = "org.kde.krunner1";

const char* const kIntrospection =
    "<node>"
    "  <interface name='org.pmlinux.KWinDesktop'>"
    "    <method name='Windows'><arg type='s' name='list' direction='in'/></method>"
    "    <method name='Next'><arg type='s' name='command' direction='out'/></method>"
    "  </interface>"
    "</node>";

}  // namespace

std::unique_ptr<KWinBackend> KWinBackend::start(std::unique_ptr<BusContext> bus, std::string component,
                                                wl_display* display) {
    if (!bus) {
        return nullptr;
    }
    std::unique_ptr<KWinBackend> b(new KWinBackend(std::move(bus), std::move(component)));
    b->kwinOwner_ = b->bus_->ownerOf(kKWinService);
    if (b->kwinOwner_.empty() || !b->exportObject()) {
        return nullptr;
    }
    if (display != nullptr) {
        KWinBackend* self = b.get();
        b->plasma_ =
            PlasmaWindows::bind(display, [self](PlasmaWindows::List list) { self->onList(std::move(list)); });
    }
    if (b->plasma_) {
        // A script left by a run of ours that was killed would list to no one.
        b->unloadScript();
        return b;
    }
    return b->loadScript() ? std::move(b) : nullptr;
}

KWinBackend::KWinBackend(std::unique_ptr<BusContext> bus, std::string component)
    : bus_(std::move(bus)), shortcuts_(*bus_, std::move(component)) {}

KWinBackend::~KWinBackend() {
    g_cancellable_cancel(cancel_.get());
    shortcuts_.unbind();
    plasma_.reset();
    unloadScript();
    if (waiting_ != nullptr) {
        g_dbus_method_invocation_return_value(waiting_, g_variant_new("(s)", ""));
        waiting_ = nullptr;
    }
    if (registration_ != 0) {
        g_dbus_connection_unregister_object(bus_->bus(), registration_);
    }
    if (ownsName_) {
        bus_->releaseName(kOurName);
    }
}

bool KWinBackend::exportObject() {
    static const GDBusInterfaceVTable vtable{&KWinBackend::onMethodCall, nullptr, nullptr, {}};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    if (node == nullptr) {
        return false;
    }
    {
        ContextScope scope(bus_->context());
        registration_ = g_dbus_connection_register_object(bus_->bus(), kObjectPath, node->interfaces[0],
                                                          &vtable, this, nullptr, nullptr);
    }
    g_dbus_node_info_unref(node);
    if (registration_ == 0) {
        return false;
    }
    // Only one program holds a session's keys; a second one finds the name taken.
    ownsName_ = bus_->ownName(kOurName);
    return ownsName_;
}

bool KWinBackend::loadScript() {
    // A script left by a run of ours that was killed goes first.
    unloadScript();
    // Written where only this user can write, and read by KWin at once.
    const gchar* runtime = g_get_user_runtime_dir();
    scriptFile_ = std::filesystem::path(runtime) / ("pmlinux-kwin-" + std::to_string(::getpid()) + ".js");
    ::unlink(scriptFile_.c_str());
    const int fd = ::open(scriptFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        scriptFile_.clear();
        return false;
    }
    const bool written =
        ::write(fd, kKWinScript.data(), kKWinScript.size()) == static_cast<ssize_t>(kKWinScript.size());
    ::close(fd);
    if (!written) {
        return false;
    }
    GVariantPtr id = bus_->call(kKWinService, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                g_variant_new("(ss)", scriptFile_.c_str(), kPluginName), "(i)");
    gint32 number = -1;
    if (id) {
        g_variant_get(id.get(), "(i)", &number);
    }
    if (number < 0) {
        return false;
    }
    scriptLoaded_ = true;
    // Started through the scripting object, not the script's own: KWin
    // numbers the scripts' objects by how many are loaded, so after an
    // unload a new script's number can name an older one.
    return bus_->call(kKWinService, "/Scripting", "org.kde.kwin.Scripting", "start", nullptr, nullptr) !=
           nullptr;
}

void KWinBackend::unloadScript() {
    // Only while we own our name: without it, the script loaded is another
    // program's, alive.
    if (!kwinOwner_.empty() && ownsName_) {
        bus_->call(kKWinService, "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                   g_variant_new("(s)", kPluginName), "(b)");
    }
    scriptLoaded_ = false;
    if (!scriptFile_.empty()) {
        ::unlink(scriptFile_.c_str());
        scriptFile_.clear();
    }
}

void KWinBackend::onMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                               const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                               gpointer data) {
    auto* self = static_cast<KWinBackend*>(data);
    // Our script runs inside KWin: nobody else may tell us of windows or
    // take our commands.
    if (sender == nullptr || self->kwinOwner_ != sender) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "only KWin's script of ours may call this");
        return;
    }
    if (self->plasma_) {
        // KWin lists to us itself: a script of a killed run of ours, not yet
        // unloaded, is told nothing and given nothing to do.
        g_dbus_method_invocation_return_value(
            invocation, g_strcmp0(method, "Next") == 0 ? g_variant_new("(s)", "") : nullptr);
        return;
    }
    if (g_strcmp0(method, "Windows") == 0) {
        const gchar* list = nullptr;
        g_variant_get(parameters, "(&s)", &list);
        std::string copy = list != nullptr ? list : "";
        g_dbus_method_invocation_return_value(invocation, nullptr);
        self->onWindows(copy);
    } else if (g_strcmp0(method, "Next") == 0) {
        self->onNext(invocation);
    } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   method);
    }
}

void KWinBackend::onWindows(const std::string& json) {
    const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
    if (!list.is_array()) {
        return;
    }
    std::vector<std::pair<std::string, ListedWindow>> windows;
    for (const nlohmann::json& w : list) {
        if (!w.is_object() || !w.contains("id") || !w["id"].is_string()) {
            continue;
        }
        ListedWindow window;
        window.title = w.value("caption", "");
        window.appId = w.value("resourceClass", "");
        window.pid = w.value("pid", 0);
        window.activated = w.value("active", false);
        window.minimized = w.value("minimized", false);
        windows.emplace_back(w["id"].get<std::string>(), std::move(window));
    }
    windows_.update(std::move(windows), listener_);
}

void KWinBackend::onList(PlasmaWindows::List list) {
    windows_.update(std::move(list), listener_);
}

void KWinBackend::onNext(GDBusMethodInvocation* invocation) {
    if (waiting_ != nullptr) {
        // The script renews its request before D-Bus ends the old one.
        g_dbus_method_invocation_return_value(waiting_, g_variant_new("(s)", ""));
    }
    waiting_ = invocation;
    sendCommands();
}

bool KWinBackend::command(const char* what, std::uint64_t id) {
    const std::string kwinId = windows_.desktopId(id);
    if (kwinId.empty()) {
        return false;
    }
    if (plasma_) {
        const std::string_view w = what;
        ++activations_;  // a later command supersedes a runner call still out
        if (w == "activate" && runnerWorks_) {
            return activateThroughRunner(kwinId);
        }
        return w == "activate"   ? plasma_->activate(kwinId)
               : w == "minimize" ? plasma_->minimize(kwinId)
                                 : plasma_->restore(kwinId);
    }
    commands_.push_back(nlohmann::json{{"what", what}, {"id", kwinId}}.dump());
    sendCommands();
    return true;
}

struct KWinBackend::RunnerCall {
    KWinBackend* self;
    std::string uuid;
    std::uint64_t number;
};

bool KWinBackend::activateThroughRunner(const std::string& uuid) {
    // KWin composites a frame before it sends out what a Wayland request
    // changed, and sends what a call on the bus changed before that: the
    // window gets the keyboard about 2 ms sooner this way than by set_state.
    const std::string match = "0_" + uuid;
    auto* call = new RunnerCall{this, uuid, activations_};
    {
        ContextScope scope(bus_->context());  // the answer is handled on our context
        g_dbus_connection_call(bus_->bus(), kKWinService, kRunnerPath, kRunnerInterface, "Run",
                               g_variant_new("(ss)", match.c_str(), ""), nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, cancel_.get(),
                               &KWinBackend::onRunnerDone, call);
    }
    g_dbus_connection_flush(bus_->bus(), nullptr, nullptr, nullptr);
    return true;
}

void KWinBackend::onRunnerDone(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RunnerCall> call(static_cast<RunnerCall*>(data));
    GError* error = nullptr;
    if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)) {
        g_variant_unref(reply);
    }
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    // A KWin without the runner says so; a busy one that answered late has
    // it all the same.
    const bool missing =
        error != nullptr && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
                             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
                             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN));
    if (error != nullptr) {
        g_error_free(error);
    }
    if (cancelled) {
        return;  // the backend is going
    }
    KWinBackend* self = call->self;
    if (missing) {
        self->runnerWorks_ = false;  // no runner in this KWin: set_state from now on
    }
    // Made sure of through the window list: a runner that did not know the
    // match leaves the window as it was. Harmless when the news that it is
    // active is only on its way.
    if (call->number == self->activations_ && self->plasma_ && !self->plasma_->isActive(call->uuid)) {
        self->plasma_->activate(call->uuid);
    }
}

void KWinBackend::sendCommands() {
    if (waiting_ == nullptr || commands_.empty()) {
        return;
    }
    // One at a time: the script asks again after each.
    const std::string first = commands_.front();
    commands_.erase(commands_.begin());
    g_dbus_method_invocation_return_value(std::exchange(waiting_, nullptr),
                                          g_variant_new("(s)", first.c_str()));
    g_dbus_connection_flush(bus_->bus(), nullptr, nullptr, nullptr);
}

bool KWinBackend::bindKeys(const std::vector<keys::HotCombination>& combinations) {
    std::vector<std::string> refused;
    const bool ok = shortcuts_.bind(combinations, &refused, [this](const keys::HotCombination& c) {
        if (listener_.keyPressed) {
            listener_.keyPressed(c);
        }
    });
    // Each key once, however often the set changes.
    std::string names;
    for (const std::string& n : refused) {
        if (reported_.insert(n).second) {
            names += (names.empty() ? "" : ", ") + n;
        }
    }
    if (!names.empty()) {
        std::fprintf(stderr,
                     "pm: these keys are bound elsewhere in KDE's shortcut settings and stay there: %s\n",
                     names.c_str());
    }
    return ok;
}

bool KWinBackend::dispatch() {
    bus_->dispatch();
    if (g_dbus_connection_is_closed(bus_->bus())) {
        return false;
    }
    return true;
}

}  // namespace pm::presenter::wayland
