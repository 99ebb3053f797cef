// Our hot keys as sway's key bindings: each combination bound with
// `bindsym --no-repeat` to a `nop` with our marker and the key's symbol
// name, and told apart again when sway's binding event names that command.
//
// A new set of keys replaces the old without a gap: the new keys are bound
// first, and only once sway took every one are the keys left out given back.
// When sway refuses one or does not answer, the keys bound before stay as
// they were (the new ones it took meanwhile are given back) and one line on
// standard error names what failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "presenter/keys/xkbkeyboard.h"
#include "presenter/wayland/swayipc.h"

namespace pm::presenter::wayland {

class SwayBindings {
  public:
    // The marker that our bindings' nop carries, before the key's symbol name.
    static constexpr std::string_view kMarker = "pmlinux-hotkey:";

    explicit SwayBindings(SwayIpc& ipc) : ipc_(ipc) {}

    // True when sway bound every combination; false leaves the keys bound
    // before.
    bool bind(const std::vector<keys::HotCombination>& combinations);
    // Gives back every key bound.
    void unbind();
    const std::vector<keys::HotCombination>& bound() const { return bound_; }

    // The combination that a binding event of sway's names, when it is one
    // of ours.
    std::optional<keys::HotCombination> heard(const nlohmann::json& event) const;

  private:
    SwayIpc& ipc_;
    std::vector<keys::HotCombination> bound_;
};

}  // namespace pm::presenter::wayland
