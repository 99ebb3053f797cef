/*
 * Compares each full window list with what the last call left in ids_ and windows_, and tells the
 * listener only the differences. Both maps are settled before the first callback, so desktopId()
 * already answers for new windows and no longer for removed ones while the listener runs.
 */
#include "presenter/wayland/windowdiff.h"

#include <algorithm>
#include <set>

namespace pm::presenter::wayland {

namespace {

bool same(const ListedWindow& a, const ListedWindow& b) {
    return a.title == b.title && a.appId == b.appId && a.pid == b.pid && a.activated == b.activated &&
           a.minimized == b.minimized;
}

}  // namespace

void WindowDiff::update(std::vector<std::pair<std::string, ListedWindow>> list,
                        const DesktopBackend::Listener& listener) {
    std::set<std::uint64_t> present;
    std::vector<ListedWindow> changed;
    for (auto& [desktopId, window] : list) {
        // nextId_ is used up only by an unknown desktop id. It never goes back, so a window that
        // leaves the list and returns gets a new number.
        auto [it, added] = ids_.try_emplace(desktopId, nextId_);
        if (added) {
            ++nextId_;
        }
        window.id = it->second;
        present.insert(window.id);
        auto known = windows_.find(window.id);
        if (known == windows_.end() || !same(known->second, window)) {
            windows_[window.id] = window;
            changed.push_back(window);
        }
    }
    std::vector<std::uint64_t> gone;
    for (auto it = ids_.begin(); it != ids_.end();) {
        if (!present.contains(it->second)) {
            gone.push_back(it->second);
            windows_.erase(it->second);
            it = ids_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::uint64_t id : gone) {
        if (listener.removed) {
            listener.removed(id);
        }
    }
    // Stable, so the rest keeps the list's order: A (activated), B, C is reported as B, C, A.
    std::stable_partition(changed.begin(), changed.end(), [](const ListedWindow& w) { return !w.activated; });
    for (const ListedWindow& w : changed) {
        if (listener.changed) {
            listener.changed(w);
        }
    }
}

std::string WindowDiff::desktopId(std::uint64_t id) const {
    for (const auto& [desktopId, ours] : ids_) {
        if (ours == id) {
            return desktopId;
        }
    }
    return {};
}

}  // namespace pm::presenter::wayland
