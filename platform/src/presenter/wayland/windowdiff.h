// A desktop's window list as a backend gets it whole, each time, made into
// the changes the presenter hears: the windows that went, then each new or
// changed one, the one that lost the activation before the one that has it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "presenter/wayland/backend.h"

namespace pm::presenter::wayland {

class WindowDiff {
  public:
    // The list in the desktop's order, each window under the desktop's own
    // id for it (its id field is ignored and given ours).
    void update(std::vector<std::pair<std::string, ListedWindow>> list,
                const DesktopBackend::Listener& listener);
    // The desktop's id for one of ours; empty when there is none.
    std::string desktopId(std::uint64_t id) const;

  private:
    std::map<std::string, std::uint64_t> ids_;
    std::map<std::uint64_t, ListedWindow> windows_;
    std::uint64_t nextId_ = 1;
};

}  // namespace pm::presenter::wayland
