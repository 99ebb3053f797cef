/*
 * Mirrors KWin's window list over its Plasma window management protocol and asks KWin to change a
 * window's state. bind() finds the global on a private event queue, then leaves the manager on the
 * display's default queue, where the presenter's dispatching drives the rest. Events fill in a
 * Window, which stays unlisted until its initial state is complete; from then on a change passes
 * the whole list to the callback. Requests don't touch the mirror: it follows when KWin sends the
 * new state back.
 */
#include "presenter/wayland/kwin/plasmawindows.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "plasma-window-management-client-protocol.h"

namespace pm::presenter::wayland {

namespace {

// Announced windows by uuid and get_window_by_uuid came with version 13.
constexpr std::uint32_t kLeastVersion = 13;

constexpr std::uint32_t kActive = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE;
constexpr std::uint32_t kMinimized = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED;

// A name of 0 means that the interface was not announced.
struct Global {
    std::uint32_t name = 0;
    std::uint32_t version = 0;
};

void onGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) == 0) {
        *static_cast<Global*>(data) = Global{name, version};
    }
}

// Has to exist although it does nothing, because libwayland aborts on an event whose handler is
// null.
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

}  // namespace

// The protocol's events, each to the window (or the list) it is about.
struct PlasmaListeners {
    using W = PlasmaWindows::Window;
    // The data is the Window given in announced(). Windows are held by pointer, so its address
    // stays good while windows_ grows or shrinks around it.
    static W& of(void* data) { return *static_cast<W*>(data); }
    // Holds back news until initialState: title, app id, state and pid arriving first make one
    // list, not four half-filled ones.
    static void changed(W& w) {
        if (w.complete) {
            w.owner->publish();
        }
    }

    static void title(void* data, org_kde_plasma_window*, const char* title) {
        of(data).window.title = title != nullptr ? title : "";
        changed(of(data));
    }
    static void appId(void* data, org_kde_plasma_window*, const char* appId) {
        of(data).window.appId = appId != nullptr ? appId : "";
        changed(of(data));
    }
    // The flags carry the whole state, so a change in some other bit leaves both values equal and
    // publishes nothing.
    static void state(void* data, org_kde_plasma_window*, std::uint32_t flags) {
        W& w = of(data);
        const bool activated = (flags & kActive) != 0;
        const bool minimized = (flags & kMinimized) != 0;
        if (activated != w.window.activated || minimized != w.window.minimized) {
            w.window.activated = activated;
            w.window.minimized = minimized;
            changed(w);
        }
    }
    static void pid(void* data, org_kde_plasma_window*, std::uint32_t pid) {
        of(data).window.pid = static_cast<int>(pid);
        changed(of(data));
    }
    // The window is freed inside gone(), so nothing may use data afterwards.
    static void unmapped(void* data, org_kde_plasma_window*) { of(data).owner->gone(&of(data)); }
    static void initialState(void* data, org_kde_plasma_window*) {
        of(data).complete = true;
        of(data).owner->publish();
    }

    // Windows are taken from windowWithUuid alone, as the uuid is what the rest of the code finds
    // them by.
    static void window(void*, org_kde_plasma_window_management*, std::uint32_t) {}
    static void windowWithUuid(void* data, org_kde_plasma_window_management*, std::uint32_t,
                               const char* uuid) {
        static_cast<PlasmaWindows*>(data)->announced(uuid);
    }

    // Events of no use here get an empty function instead of null, on which libwayland would
    // abort. The proxy keeps a pointer to this table, so it must outlive the windows; the same
    // holds for kManager.
    static constexpr org_kde_plasma_window_listener kWindow{
        .title_changed = &title,
        .app_id_changed = &appId,
        .state_changed = &state,
        .virtual_desktop_changed = [](void*, org_kde_plasma_window*, std::int32_t) {},
        .themed_icon_name_changed = [](void*, org_kde_plasma_window*, const char*) {},
        .unmapped = &unmapped,
        .initial_state = &initialState,
        .parent_window = [](void*, org_kde_plasma_window*, org_kde_plasma_window*) {},
        .geometry = [](void*, org_kde_plasma_window*, std::int32_t, std::int32_t, std::uint32_t,
                       std::uint32_t) {},
        .icon_changed = [](void*, org_kde_plasma_window*) {},
        .pid_changed = &pid,
        .virtual_desktop_entered = [](void*, org_kde_plasma_window*, const char*) {},
        .virtual_desktop_left = [](void*, org_kde_plasma_window*, const char*) {},
        .application_menu = [](void*, org_kde_plasma_window*, const char*, const char*) {},
        .activity_entered = [](void*, org_kde_plasma_window*, const char*) {},
        .activity_left = [](void*, org_kde_plasma_window*, const char*) {},
        .resource_name_changed = [](void*, org_kde_plasma_window*, const char*) {},
    };
    static constexpr org_kde_plasma_window_management_listener kManager{
        .show_desktop_changed = [](void*, org_kde_plasma_window_management*, std::uint32_t) {},
        .window = &window,
        .stacking_order_changed = [](void*, org_kde_plasma_window_management*, wl_array*) {},
        .stacking_order_uuid_changed = [](void*, org_kde_plasma_window_management*, const char*) {},
        .window_with_uuid = &windowWithUuid,
    };
};

// Returns null when the compositor doesn't offer the interface or offers it below version 13. The
// callback is not called from here: the first list comes once the presenter dispatches events.
std::unique_ptr<PlasmaWindows> PlasmaWindows::bind(wl_display* display, std::function<void(List)> changed) {
    // The registry is looked at on a queue of our own, so that the round
    // trip dispatches nothing of the presenter's.
    wl_event_queue* queue = wl_display_create_queue(display);
    // A proxy takes over the queue of the one that creates it. The wrapper lets the registry start
    // on our queue without moving the display itself.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static const wl_registry_listener kRegistry{.global = &onGlobal, .global_remove = &onGlobalRemove};
    Global global;
    wl_registry_add_listener(registry, &kRegistry, &global);
    wl_display_roundtrip_queue(display, queue);
    std::unique_ptr<PlasmaWindows> list;
    if (global.name != 0 && global.version >= kLeastVersion) {
        // The lower of what the compositor offers and what our protocol code knows: with 20
        // offered and 16 known, 16 is bound.
        const std::uint32_t version =
            std::min<std::uint32_t>(global.version, org_kde_plasma_window_management_interface.version);
        auto* manager = static_cast<org_kde_plasma_window_management*>(
            wl_registry_bind(registry, global.name, &org_kde_plasma_window_management_interface, version));
        // Its events, and its windows', are the presenter's to dispatch;
        // nothing has been read for it yet.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(manager), nullptr);
        // The listener is added before anyone dispatches the default queue, since events
        // dispatched without a listener are lost. Its data is the object itself, whose address
        // doesn't change when the unique_ptr is returned.
        list.reset(new PlasmaWindows(display, manager, std::move(changed)));
        org_kde_plasma_window_management_add_listener(manager, &PlasmaListeners::kManager, list.get());
    }
    // The registry goes before its queue, because a queue may not be destroyed with proxies still
    // on it; the manager has already left it.
    wl_registry_destroy(registry);
    wl_event_queue_destroy(queue);
    return list;
}

PlasmaWindows::PlasmaWindows(wl_display* display, org_kde_plasma_window_management* manager,
                             std::function<void(List)> changed)
    : display_(display), manager_(manager), changed_(std::move(changed)) {}

// Once their proxies are destroyed, events still queued for them no longer reach the freed
// windows. The display is borrowed and must still be connected here, as the flush sends the last
// requests.
PlasmaWindows::~PlasmaWindows() {
    for (const auto& w : windows_) {
        org_kde_plasma_window_destroy(w->proxy);
    }
    org_kde_plasma_window_management_destroy(manager_);
    wl_display_flush(display_);
}

// Nothing is published yet: the window has just its uuid until its events arrive.
void PlasmaWindows::announced(const char* uuid) {
    auto w = std::make_unique<Window>();
    w->owner = this;
    w->uuid = uuid != nullptr ? uuid : "";
    w->proxy = org_kde_plasma_window_management_get_window_by_uuid(manager_, w->uuid.c_str());
    org_kde_plasma_window_add_listener(w->proxy, &PlasmaListeners::kWindow, w.get());
    windows_.push_back(std::move(w));
}

void PlasmaWindows::gone(Window* w) {
    const auto at =
        std::find_if(windows_.begin(), windows_.end(), [&](const auto& p) { return p.get() == w; });
    if (at == windows_.end()) {
        return;
    }
    // Read before the erase frees the window. One that goes before it was complete was never in a
    // list, so there is no news to give.
    const bool listed = w->complete;
    org_kde_plasma_window_destroy(w->proxy);
    windows_.erase(at);
    if (listed) {
        publish();
    }
}

// Gives the full list, in the order the windows were announced, and an empty one when the last is
// gone; finding what changed is left to the receiver.
void PlasmaWindows::publish() {
    List list;
    list.reserve(windows_.size());
    for (const auto& w : windows_) {
        if (w->complete) {
            list.emplace_back(w->uuid, w->window);
        }
    }
    changed_(std::move(list));
}

// flags says which bits to change and state gives their new values; bits outside flags stay as
// they are. True means that the window is known and the request was made, not that KWin has
// followed it.
bool PlasmaWindows::setState(const std::string& uuid, std::uint32_t flags, std::uint32_t state) {
    const auto at =
        std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->uuid == uuid; });
    if (at == windows_.end()) {
        return false;
    }
    org_kde_plasma_window_set_state((*at)->proxy, flags, state);
    // Sent now: the key's route should not wait for the presenter's next flush.
    wl_display_flush(display_);
    return true;
}

// Both bits are named but just the active one is set, so a minimized window is brought back by the
// same request.
bool PlasmaWindows::activate(const std::string& uuid) {
    return setState(uuid, kActive | kMinimized, kActive);
}

// Answers from the last events dispatched, so it can lag behind KWin. An unknown uuid counts as
// not active.
bool PlasmaWindows::isActive(const std::string& uuid) const {
    const auto at =
        std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->uuid == uuid; });
    return at != windows_.end() && (*at)->window.activated && !(*at)->window.minimized;
}

bool PlasmaWindows::minimize(const std::string& uuid) {
    return setState(uuid, kMinimized, kMinimized);
}

// Clears the minimized bit and leaves the active one alone, so restoring doesn't itself ask for
// the focus.
bool PlasmaWindows::restore(const std::string& uuid) {
    return setState(uuid, kMinimized, 0);
}

}  // namespace pm::presenter::wayland
