// The backend for wlroots compositors: the window list through
// zwlr_foreign_toplevel_management_v1, and on sway the keys through its IPC:
// each combination bound with `bindsym --no-repeat` to a `nop` with our
// marker, and sway's binding events heard. A bound key goes to no client;
// every other key reaches the focused one as it always did.
//
// The list names no process; on sway a new window's pid comes from sway's
// tree, by its app id and title, once the burst of windows that came with
// it is in (one look at the tree for all of them). Where windows of other
// processes share both, or the tree has none, the pid stays 0.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "presenter/wayland/backend.h"
#include "presenter/wayland/swaybindings.h"
#include "presenter/wayland/swayipc.h"

struct wl_callback;
struct zwlr_foreign_toplevel_handle_v1;

namespace pm::presenter::wayland {

class WlrootsBackend : public DesktopBackend {
  public:
    WlrootsBackend(Connection& connection, std::unique_ptr<SwayIpc> ipc);
    ~WlrootsBackend() override;

    void setListener(Listener listener) override { listener_ = std::move(listener); }
    bool listsWindows() const override;
    bool activate(std::uint64_t id) override;
    bool minimize(std::uint64_t id) override;
    bool restore(std::uint64_t id) override;
    bool bindsKeys() const override { return ipc_ != nullptr; }
    bool bindKeys(const std::vector<keys::HotCombination>& combinations) override;
    void unbindKeys() override;
    int fd() const override { return ipc_ ? ipc_->eventFd() : -1; }
    bool dispatch() override;

  private:
    struct Handle {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        ListedWindow window;
        bool announced = false;
        bool awaitingPid = false;
    };
    friend struct ForeignListeners;
    Handle* find(zwlr_foreign_toplevel_handle_v1* handle);
    // After the compositor's events sent so far: the windows awaiting their
    // pid get it from sway's tree and are announced.
    void awaitPids();
    void announceAwaited();

    Connection& connection_;
    std::unique_ptr<SwayIpc> ipc_;
    std::unique_ptr<SwayBindings> bindings_;  // on ipc_, while it lasts
    Listener listener_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Handle> handles_;
    wl_callback* awaiting_ = nullptr;
};

}  // namespace pm::presenter::wayland
