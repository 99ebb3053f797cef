/*
 * Turns wlroots' toplevel events into listener calls, with sway's IPC optional beside them. Each
 * toplevel gets an entry in handles_ under an id of ours; title, app id and state events only fill
 * that entry, and done makes it known to the listener. With sway, a new window's first done is
 * held back until a sync callback has fired and the tree has been read for its pid. Key events
 * come separately, through dispatch(). When the IPC fails, ipc_ and bindings_ are dropped together
 * and the window list goes on without pids.
 */
#include "presenter/wayland/wlroots.h"

#include <wayland-client.h>

#include <map>
#include <utility>

#include "presenter/wayland/connection.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace pm::presenter::wayland {

// The protocol's listeners, which reach the backend's private parts.
struct ForeignListeners {
    // The cast is right only because each add_listener call registers a WlrootsBackend pointer,
    // not one to its base.
    static WlrootsBackend* self(void* data) { return static_cast<WlrootsBackend*>(data); }

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle);
    static void finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

    static void title(void* data, zwlr_foreign_toplevel_handle_v1* h, const char* title) {
        if (auto* entry = self(data)->find(h)) {
            entry->window.title = title != nullptr ? title : "";
        }
    }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* h, const char* appId) {
        if (auto* entry = self(data)->find(h)) {
            entry->window.appId = appId != nullptr ? appId : "";
        }
    }
    // These do nothing but must exist: libwayland aborts the process when an event arrives whose
    // listener slot is null.
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* h, wl_array* states) {
        auto* entry = self(data)->find(h);
        if (entry == nullptr) {
            return;
        }
        // The array holds the whole state, not a change, so both flags start from false. After
        // {minimized}, an array of {activated} leaves activated true and minimized false. States
        // other than these two are skipped.
        entry->window.activated = false;
        entry->window.minimized = false;
        const auto* begin = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            if (begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) {
                entry->window.activated = true;
            } else if (begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) {
                entry->window.minimized = true;
            }
        }
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* h) {
        WlrootsBackend* backend = self(data);
        if (auto* entry = backend->find(h)) {
            // A window can change again before its pid is known. The entry already holds the new
            // values, so a second announcement is not needed.
            if (entry->awaitingPid) {
                return;  // announced with what it is by then
            }
            // Only the first announcement waits for sway. Later ones go out at once with the pid
            // found then, as does every one when there is no sway.
            if (!entry->announced && backend->ipc_) {
                entry->awaitingPid = true;
                backend->awaitPids();
                return;
            }
            entry->announced = true;
            if (backend->listener_.changed) {
                backend->listener_.changed(entry->window);
            }
        }
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* h) {
        WlrootsBackend* backend = self(data);
        for (auto it = backend->handles_.begin(); it != backend->handles_.end(); ++it) {
            if (it->second.handle == h) {
                // Id and flag are copied because the erase ends the entry. The listener is called
                // last, when the window can no longer be found by its id, and it hears only of
                // windows it was told about; one closed while awaiting its pid goes silently.
                const std::uint64_t id = it->first;
                const bool announced = it->second.announced;
                zwlr_foreign_toplevel_handle_v1_destroy(h);
                backend->handles_.erase(it);
                if (announced && backend->listener_.removed) {
                    backend->listener_.removed(id);
                }
                return;
            }
        }
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
    static void awaited(void* data, wl_callback*, std::uint32_t) { self(data)->announceAwaited(); }
};

namespace {

// Every window of sway's tree (tiled and floating, at any depth) by app id
// (an X client's class) and title, with its pid.
void collectPids(const nlohmann::json& node, std::multimap<std::pair<std::string, std::string>, int>& out) {
    if (!node.is_object()) {
        return;
    }
    // Nodes without a pid or a string name are not recorded, but their children are still searched
    // below: workspaces and split containers hold the windows.
    if (node.contains("pid") && node["pid"].is_number_integer() && node.contains("name") &&
        node["name"].is_string()) {
        std::string appId;
        // For an X client sway gives app_id as null, which fails the string test and leads to the
        // class. With neither, the app id stays empty.
        if (node.contains("app_id") && node["app_id"].is_string()) {
            appId = node["app_id"].get<std::string>();
        } else if (node.contains("window_properties") && node["window_properties"].is_object()) {
            appId = node["window_properties"].value("class", std::string());
        }
        out.emplace(std::make_pair(appId, node["name"].get<std::string>()), node["pid"].get<int>());
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (node.contains(children) && node[children].is_array()) {
            for (const nlohmann::json& child : node[children]) {
                collectPids(child, out);
            }
        }
    }
}

// The one pid that every window with this app id and title has, else 0.
int onlyPid(const std::multimap<std::pair<std::string, std::string>, int>& pids, const ListedWindow& w) {
    // Two entries of pid 100 under one app id and title give 100, since one process may own both.
    // Entries of 100 and 200 give 0, as nothing tells which window is which. No entry leaves pid
    // at 0.
    auto [begin, end] = pids.equal_range({w.appId, w.title});
    int pid = 0;
    for (auto it = begin; it != end; ++it) {
        if (it->second <= 0 || (pid != 0 && it->second != pid)) {
            return 0;
        }
        pid = it->second;
    }
    return pid;
}

const wl_callback_listener kAwaitedListener{
    .done = &ForeignListeners::awaited,
};

const zwlr_foreign_toplevel_handle_v1_listener kHandleListener{
    .title = &ForeignListeners::title,
    .app_id = &ForeignListeners::appId,
    .output_enter = &ForeignListeners::outputEnter,
    .output_leave = &ForeignListeners::outputLeave,
    .state = &ForeignListeners::state,
    .done = &ForeignListeners::done,
    .closed = &ForeignListeners::closed,
    .parent = &ForeignListeners::parent,
};

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener{
    .toplevel = &ForeignListeners::toplevel,
    .finished = &ForeignListeners::finished,
};

}  // namespace

void ForeignListeners::toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                zwlr_foreign_toplevel_handle_v1* handle) {
    WlrootsBackend* backend = self(data);
    const std::uint64_t id = backend->nextId_++;
    // Creates the entry, still unannounced. It has to be there, and the listener attached, before
    // the handle's own events are dispatched, because find() drops events for a handle it does not
    // know.
    WlrootsBackend::Handle& entry = backend->handles_[id];
    entry.handle = handle;
    entry.window.id = id;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, backend);
}

WlrootsBackend::WlrootsBackend(Connection& connection, std::unique_ptr<SwayIpc> ipc)
    : connection_(connection), ipc_(std::move(ipc)) {
    if (zwlr_foreign_toplevel_manager_v1* manager = connection_.bindForeignToplevels()) {
        zwlr_foreign_toplevel_manager_v1_add_listener(manager, &kManagerListener, this);
    }
    // Workspace events for the one that says sway reloaded its configuration.
    if (ipc_ && !ipc_->subscribe(nlohmann::json::array({"binding", "workspace"}))) {
        // Without its events sway is of no use for keys, so the IPC is given up whole: bindsKeys()
        // turns false and windows are announced without waiting for a pid.
        ipc_.reset();
    }
    if (ipc_) {
        bindings_ = std::make_unique<SwayBindings>(*ipc_);
    }
}

WlrootsBackend::~WlrootsBackend() {
    // The order matters from here on: the keys are released while the IPC still exists, and the
    // listener is emptied before the round trip, whose events would otherwise reach it during
    // destruction.
    unbindKeys();
    listener_ = {};
    // Without sway, a window the last round trip reads asks for no pid.
    bindings_.reset();
    ipc_.reset();
    if (connection_.foreignToplevels() != nullptr && !connection_.lost()) {
        // Windows announced but not yet handled would leave their handles
        // behind: the list is stopped, and what it sent until then taken.
        zwlr_foreign_toplevel_manager_v1_stop(connection_.foreignToplevels());
        connection_.roundtrip();
    }
    // After the round trip, which may have asked for one more.
    if (awaiting_ != nullptr) {
        wl_callback_destroy(awaiting_);
    }
    for (auto& [id, h] : handles_) {
        zwlr_foreign_toplevel_handle_v1_destroy(h.handle);
    }
}

void WlrootsBackend::awaitPids() {
    // One callback serves all windows waiting. If three new windows are done before it fires, the
    // first makes the request and the others find awaiting_ set, so the tree is read once.
    if (awaiting_ == nullptr) {
        awaiting_ = wl_display_sync(connection_.display());
        wl_callback_add_listener(awaiting_, &kAwaitedListener, this);
    }
}

void WlrootsBackend::announceAwaited() {
    // Cleared before the tree is read, so that a window arriving later can ask for a callback of
    // its own.
    wl_callback_destroy(awaiting_);
    awaiting_ = nullptr;
    std::multimap<std::pair<std::string, std::string>, int> pids;
    // With the IPC gone by now, or the request failed, pids stays empty. The waiting windows are
    // still announced, with pid 0.
    if (ipc_) {
        if (auto tree = ipc_->request(SwayIpc::kGetTree, "")) {
            collectPids(*tree, pids);
        }
    }
    // In the list's order; a listener may not add or remove windows here.
    for (auto& [id, h] : handles_) {
        if (h.awaitingPid) {
            h.awaitingPid = false;
            h.announced = true;
            // The lookup uses the title and app id as they are now, including changes that came in
            // while the window waited. They must match sway's tree exactly.
            h.window.pid = onlyPid(pids, h.window);
            if (listener_.changed) {
                listener_.changed(h.window);
            }
        }
    }
}

WlrootsBackend::Handle* WlrootsBackend::find(zwlr_foreign_toplevel_handle_v1* handle) {
    for (auto& [id, h] : handles_) {
        if (h.handle == handle) {
            return &h;
        }
    }
    return nullptr;
}

bool WlrootsBackend::listsWindows() const {
    return connection_.foreignToplevels() != nullptr;
}

bool WlrootsBackend::activate(std::uint64_t id) {
    auto it = handles_.find(id);
    // The protocol's activate request names a seat, so without one there is nothing to send.
    if (it == handles_.end() || connection_.seat() == nullptr) {
        return false;
    }
    if (it->second.window.minimized) {
        zwlr_foreign_toplevel_handle_v1_unset_minimized(it->second.handle);
    }
    zwlr_foreign_toplevel_handle_v1_activate(it->second.handle, connection_.seat());
    // The result speaks for the sending only. Whether the window became active is learned from a
    // later state event, and the entry is not touched here.
    return connection_.flush();
}

bool WlrootsBackend::minimize(std::uint64_t id) {
    auto it = handles_.find(id);
    if (it == handles_.end()) {
        return false;
    }
    zwlr_foreign_toplevel_handle_v1_set_minimized(it->second.handle);
    return connection_.flush();
}

bool WlrootsBackend::restore(std::uint64_t id) {
    auto it = handles_.find(id);
    if (it == handles_.end()) {
        return false;
    }
    zwlr_foreign_toplevel_handle_v1_unset_minimized(it->second.handle);
    return connection_.flush();
}

bool WlrootsBackend::bindKeys(const std::vector<keys::HotCombination>& combinations) {
    return bindings_ && bindings_->bind(combinations);
}

void WlrootsBackend::unbindKeys() {
    if (bindings_) {
        bindings_->unbind();
    }
}

bool WlrootsBackend::dispatch() {
    // Without sway there are no events to read here, which is not a failure. This also holds for
    // calls after the IPC was dropped below.
    if (!ipc_) {
        return true;
    }
    // Only noted inside the callback, so the keys are bound again after readEvents has returned,
    // and once however many reloads it read.
    bool reloaded = false;
    bool ok = ipc_->readEvents([&](std::uint32_t type, const nlohmann::json& event) {
        if (type == SwayIpc::kWorkspaceEvent) {
            reloaded = reloaded || event.value("change", std::string()) == "reload";
            return;
        }
        if (type != SwayIpc::kBindingEvent) {
            return;
        }
        // bindings_ needs no test: it is made whenever ipc_ survives the constructor, and both are
        // reset together.
        if (auto combination = bindings_->heard(event); combination && listener_.keyPressed) {
            listener_.keyPressed(*combination);
        }
    });
    if (!ok) {
        // Only the events may have failed: a sway that still runs would go
        // on taking the keys for no one.
        bindings_->unbind();
        // Before ipc_, because the bindings were built on a reference to it.
        bindings_.reset();
        ipc_.reset();
        return false;
    }
    if (reloaded && !bindings_->bound().empty()) {
        // A reload drops every binding made at run time: ours are made again.
        const std::vector<keys::HotCombination> keys = bindings_->bound();
        // Given a copy, so the list passed in does not depend on what bindings_ does with its own
        // while binding.
        bindings_->bind(keys);
    }
    return true;
}

}  // namespace pm::presenter::wayland
