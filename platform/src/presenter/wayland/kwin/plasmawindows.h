// KWin's window list over Wayland (org_kde_plasma_window_management): each
// window's title, app id, pid and state as KWin announces them, and its
// activation, minimising and restoring asked of KWin directly, on the
// presenter's own connection. KWin offers the interface only to a program
// that a desktop file grants it (X-KDE-Wayland-Interfaces).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "presenter/wayland/backend.h"

struct org_kde_plasma_window;
struct org_kde_plasma_window_management;
struct wl_display;

namespace pm::presenter::wayland {

class PlasmaWindows {
  public:
    // The windows in the order KWin announced them, each under KWin's uuid
    // for it; only those whose first state KWin has told in full.
    using List = std::vector<std::pair<std::string, ListedWindow>>;

    // Empty when KWin does not offer the interface to us, or too old a one.
    // The windows come once the presenter dispatches its connection: the
    // callback is told the whole list at every change.
    static std::unique_ptr<PlasmaWindows> bind(wl_display* display, std::function<void(List)> changed);
    ~PlasmaWindows();
    PlasmaWindows(const PlasmaWindows&) = delete;
    PlasmaWindows& operator=(const PlasmaWindows&) = delete;

    // False when KWin does not list the window (any more).
    bool activate(const std::string& uuid);
    // Whether KWin has said that the window is active and not minimised.
    bool isActive(const std::string& uuid) const;
    bool minimize(const std::string& uuid);
    bool restore(const std::string& uuid);

  private:
    struct Window {
        PlasmaWindows* owner = nullptr;
        org_kde_plasma_window* proxy = nullptr;
        std::string uuid;
        ListedWindow window;
        bool complete = false;
    };
    friend struct PlasmaListeners;

    PlasmaWindows(wl_display* display, org_kde_plasma_window_management* manager,
                  std::function<void(List)> changed);
    void announced(const char* uuid);
    void gone(Window* w);
    void publish();
    bool setState(const std::string& uuid, std::uint32_t flags, std::uint32_t state);

    wl_display* display_;
    org_kde_plasma_window_management* manager_;
    std::function<void(List)> changed_;
    std::vector<std::unique_ptr<Window>> windows_;  // in the order announced
};

}  // namespace pm::presenter::wayland
