// The backend for KDE Plasma's KWin (5.27 and later). Windows: KWin's own
// list over Wayland when KWin grants it to us, straight from the compositor
// with no one in between; otherwise a script of ours, loaded through KWin's
// scripting interface, lists KWin's windows to us and activates the one we
// name, calling an object we export on the session bus. Either way we own
// our name there, which keeps a second program of ours off the desktop.
// Keys: global shortcuts of our component in KDE's shortcut service. The
// script is unloaded and the shortcuts are removed when the backend goes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "presenter/wayland/backend.h"
#include "presenter/wayland/buscontext.h"
#include "presenter/wayland/kwin/globalshortcuts.h"
#include "presenter/wayland/kwin/plasmawindows.h"
#include "presenter/wayland/windowdiff.h"

namespace pm::presenter::wayland {

class KWinBackend : public DesktopBackend {
  public:
    static constexpr const char* kKWinService = "org.kde.KWin";
    static constexpr const char* kOurName = "org.pmlinux.KWinDesktop";
    static constexpr const char* kPluginName = "pmlinux-hkl";

    // Empty when KWin is not on the session bus, or refuses the script where
    // it does not grant us its window list on the display.
    static std::unique_ptr<KWinBackend> start(std::unique_ptr<BusContext> bus, std::string component,
                                              wl_display* display);
    ~KWinBackend() override;

    void setListener(Listener listener) override { listener_ = std::move(listener); }
    bool listsWindows() const override { return true; }
    bool activate(std::uint64_t id) override { return command("activate", id); }
    bool minimize(std::uint64_t id) override { return command("minimize", id); }
    bool restore(std::uint64_t id) override { return command("restore", id); }
    bool bindsKeys() const override { return true; }
    bool bindKeys(const std::vector<keys::HotCombination>& combinations) override;
    void unbindKeys() override { shortcuts_.unbind(); }
    int fd() const override { return bus_->fd(); }
    bool dispatch() override;

  private:
    KWinBackend(std::unique_ptr<BusContext> bus, std::string component);
    bool exportObject();
    void onList(PlasmaWindows::List list);
    bool loadScript();
    void unloadScript();
    void onWindows(const std::string& json);
    void onNext(GDBusMethodInvocation* invocation);
    bool command(const char* what, std::uint64_t id);
    void sendCommands();
    static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer data);

    std::unique_ptr<BusContext> bus_;
    GlobalShortcuts shortcuts_;
    Listener listener_;
    std::string kwinOwner_;  // KWin's unique name: the only caller we answer
    guint registration_ = 0;
    bool ownsName_ = false;
    std::filesystem::path scriptFile_;
    bool scriptLoaded_ = false;

    WindowDiff windows_;
    std::unique_ptr<PlasmaWindows> plasma_;  // empty: the script lists and activates

    // Activations through KWin's window runner on the bus, each numbered;
    // only the latest one is made sure of when its answer comes.
    struct RunnerCall;
    bool activateThroughRunner(const std::string& uuid);
    static void onRunnerDone(GObject* source, GAsyncResult* result, gpointer data);
    bool runnerWorks_ = true;
    std::uint64_t activations_ = 0;
    std::unique_ptr<GCancellable, GObjectUnref> cancel_{g_cancellable_new()};

    std::set<std::string> reported_;  // keys said to be bound elsewhere

    // The script's waiting request for a command, and commands for it.
    GDBusMethodInvocation* waiting_ = nullptr;
    std::vector<std::string> commands_;
};

}  // namespace pm::presenter::wayland
