// Keys for the whole desktop as global shortcuts of a component of ours in
// KDE's shortcut service (org.kde.kglobalaccel, inside KWin since 5.27):
// each combination an action of its own, heard through the component's
// globalShortcutPressed signal. Unregistered again, so that nothing of ours
// stays in the user's shortcut settings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "presenter/keys/xkbkeyboard.h"
#include "presenter/wayland/buscontext.h"

namespace pm::presenter::wayland {

// The combination Ctrl+Shift+key as a Qt key code, the form the service
// takes keys in; 0 for a key that has none.
int qtKeyCode(const keys::HotCombination& combination);

class GlobalShortcuts {
  public:
    static constexpr const char* kService = "org.kde.kglobalaccel";

    GlobalShortcuts(BusContext& bus, std::string component);
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // Registers each combination, and gives back those bound before that
    // are not among them; those that another component holds are left out
    // and named in refused. False when the service is not there.
    bool bind(const std::vector<keys::HotCombination>& combinations, std::vector<std::string>* refused,
              std::function<void(const keys::HotCombination&)> pressed);
    void unbind();

  private:
    static void onSignal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                         const gchar* signal, GVariant* parameters, gpointer data);
    GVariant* actionId(const keys::HotCombination& c) const;
    void unregister(const keys::HotCombination& c);

    BusContext& bus_;
    std::string component_;
    std::vector<keys::HotCombination> bound_;
    std::function<void(const keys::HotCombination&)> pressed_;
    guint subscription_ = 0;
};

}  // namespace pm::presenter::wayland
