// What the core protocols leave to each desktop: the other clients' windows
// and keys for the whole desktop. One backend per kind of desktop (wlroots
// compositors and sway now) behind this interface, chosen by what the
// compositor offers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presenter/keys/xkbkeyboard.h"

namespace pm::presenter::wayland {

class Connection;

// A top-level window of any client, as the compositor lists it.
struct ListedWindow {
    std::uint64_t id = 0;  // the backend's, unique while the window lives
    std::string title;     // UTF-8
    std::string appId;
    int pid = 0;  // 0 when the compositor does not say
    bool activated = false;
    bool minimized = false;
};

class DesktopBackend {
  public:
    struct Listener {
        // A window appeared or changed (title, state), in the compositor's order.
        std::function<void(const ListedWindow&)> changed;
        std::function<void(std::uint64_t id)> removed;
        // A bound key was pressed: one of the combinations bound.
        std::function<void(const keys::HotCombination&)> keyPressed;
        // The backend came to bind keys (or stopped) while the program ran.
        std::function<void()> bindingChanged;
    };

    virtual ~DesktopBackend() = default;
    virtual void setListener(Listener listener) = 0;

    // Whether the compositor lists other clients' windows for us.
    virtual bool listsWindows() const = 0;
    virtual bool activate(std::uint64_t id) = 0;
    virtual bool minimize(std::uint64_t id) = 0;
    virtual bool restore(std::uint64_t id) = 0;

    // Whether keys can be bound for the whole desktop.
    virtual bool bindsKeys() const = 0;
    // Binds every combination; false when the compositor refused.
    virtual bool bindKeys(const std::vector<keys::HotCombination>& combinations) = 0;
    virtual void unbindKeys() = 0;

    // A descriptor beside the display's to wait on (-1: none), and handling
    // what became readable on it; false once it failed.
    virtual int fd() const { return -1; }
    virtual bool dispatch() { return true; }
};

// The backend for what the compositor offers: wlroots' foreign-toplevel
// list, and sway's IPC (SWAYSOCK) for keys. Never empty: a backend that
// lists nothing and binds nothing stands for a desktop we do not know.
std::unique_ptr<DesktopBackend> chooseBackend(Connection& connection);

}  // namespace pm::presenter::wayland
