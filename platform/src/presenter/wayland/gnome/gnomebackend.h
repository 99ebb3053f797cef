// The backend for GNOME Shell (43 and later), through the shell extension
// that ships with the program: it lists the shell's windows, activates one
// with the key's time, and grabs our accelerators, signalling us when one
// is pressed. Without the extension enabled, the program still runs: the
// backend lists nothing and binds nothing, and tells the user once how to
// enable it.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "presenter/wayland/backend.h"
#include "presenter/wayland/buscontext.h"
#include "presenter/wayland/windowdiff.h"

namespace pm::presenter::wayland {

class GnomeBackend : public DesktopBackend {
  public:
    static constexpr const char* kShellService = "org.gnome.Shell";
    static constexpr const char* kExtensionService = "org.pmlinux.HklShell";

    // Empty when GNOME Shell is not on the session bus.
    static std::unique_ptr<GnomeBackend> start(std::unique_ptr<BusContext> bus);
    ~GnomeBackend() override;

    void setListener(Listener listener) override;
    bool listsWindows() const override { return !extensionOwner_.empty(); }
    bool activate(std::uint64_t id) override;
    bool minimize(std::uint64_t id) override { return windowCall("Minimize", id); }
    bool restore(std::uint64_t id) override { return windowCall("Unminimize", id); }
    bool bindsKeys() const override { return !extensionOwner_.empty(); }
    bool bindKeys(const std::vector<keys::HotCombination>& combinations) override;
    void unbindKeys() override;
    int fd() const override { return bus_->fd(); }
    bool dispatch() override;

    // The command that enables our extension on this shell's version.
    static std::string enableCommand(const std::string& shellVersion);

  private:
    explicit GnomeBackend(std::unique_ptr<BusContext> bus) : bus_(std::move(bus)) {}
    void refresh();
    bool windowCall(const char* method, std::uint64_t id);
    void tellExtensionMissing();
    // The extension's name got an owner (enabled while we ran) or lost it.
    void extensionOwnerChanged(const std::string& owner);
    void subscribe();
    static void onOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer data);
    static void onSignal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                         const gchar* signal, GVariant* parameters, gpointer data);

    std::unique_ptr<BusContext> bus_;
    Listener listener_;
    std::string extensionOwner_;  // the shell's unique name, when the extension is there
    guint subscription_ = 0;
    guint ownerWatch_ = 0;
    WindowDiff windows_;
    std::vector<keys::HotCombination> bound_;
    std::set<std::string> reported_;  // keys said to be the shell's, each once
    std::uint32_t lastKeyTime_ = 0;   // the shell's time of the last hot key
};

}  // namespace pm::presenter::wayland
