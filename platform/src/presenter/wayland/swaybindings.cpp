/*
 * Turns a set of key combinations into one run of sway commands and reads the list of results to
 * learn how far sway got. bind takes the new keys first, then gives back either the old ones left
 * out or, after a failure, the new ones just taken. The symbol name ties it together: it goes into
 * the command, tells which keys two sets share, and lets heard find the combination again in
 * bound_.
 */
#include "presenter/wayland/swaybindings.h"

#include <algorithm>
#include <cstdio>

namespace pm::presenter::wayland {

namespace {

// For the symbol name a this gives "bindsym --no-repeat --no-warn Ctrl+Shift+a nop
// pmlinux-hotkey:a". The nop does nothing in sway, but its text comes back in the binding event,
// where heard looks for it.
std::string bindCommand(const keys::HotCombination& c) {
    return "bindsym --no-repeat --no-warn Ctrl+Shift+" + c.symName + " nop " +
           std::string(SwayBindings::kMarker) + c.symName;
}

// Gives the keys back. sway stops a run at the first command that fails
// (a key no longer bound, say): the rest go in a run of their own.
void giveBack(SwayIpc& ipc, const std::vector<keys::HotCombination>& combinations) {
    // from skips what sway has answered for, the failed command included. With keys a, b, c and b
    // no longer bound, the first answer holds two results, so the second run starts at c. An empty
    // answer would never move from on, hence the return.
    std::size_t from = 0;
    while (from < combinations.size()) {
        std::string commands;
        for (std::size_t i = from; i < combinations.size(); ++i) {
            commands += "unbindsym Ctrl+Shift+" + combinations[i].symName + ";";
        }
        const auto answer = ipc.request(SwayIpc::kRunCommand, commands);
        if (!answer || !answer->is_array() || answer->empty()) {
            return;
        }
        from += answer->size();
    }
}

bool holds(const std::vector<keys::HotCombination>& set, const std::string& symName) {
    return std::any_of(set.begin(), set.end(),
                       [&](const keys::HotCombination& c) { return c.symName == symName; });
}

// The key as its cap is labelled, as the X11 presenter names keys.
std::string label(const std::string& symName) {
    std::string key = symName;
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
        key[0] = static_cast<char>(key[0] - 'a' + 'A');
    }
    return "Ctrl+Shift+" + key;
}

}  // namespace

bool SwayBindings::bind(const std::vector<keys::HotCombination>& combinations) {
    if (combinations.empty()) {
        unbind();
        return true;
    }
    std::string commands;
    for (const keys::HotCombination& c : combinations) {
        commands += bindCommand(c) + ";";
    }
    // sway answers each command it ran, in order, and stops at the first
    // that fails.
    const auto answer = ipc_.request(SwayIpc::kRunCommand, commands);
    // Counts the successes before the first failure, so it is also the index of the key refused:
    // with two successes and then a failure it is 2, and combinations[2] is named.
    std::size_t done = 0;
    std::string failure;
    if (!answer || !answer->is_array()) {
        failure = "sway did not answer when the hot keys changed";
    } else {
        for (const auto& result : *answer) {
            if (!result.is_object() || !result.value("success", false)) {
                break;
            }
            ++done;
        }
        if (done < combinations.size()) {
            std::string why = done < answer->size() && (*answer)[done].is_object()
                                  ? (*answer)[done].value("error", std::string())
                                  : std::string();
            failure =
                "sway refused " + label(combinations[done].symName) + (why.empty() ? "" : " (" + why + ")");
        }
    }
    if (failure.empty()) {
        // With a and b bound and b and c wanted, only a is given back; b was bound again by the
        // run above.
        std::vector<keys::HotCombination> gone;
        for (const keys::HotCombination& old : bound_) {
            if (!holds(combinations, old.symName)) {
                gone.push_back(old);
            }
        }
        giveBack(ipc_, gone);
        bound_ = combinations;
        return true;
    }
    // What it took of the new keys goes back; without an answer that may be
    // any of them.
    std::vector<keys::HotCombination> taken;
    // With a and b bound and b, c, d wanted, a refusal of d leaves done at 2: b is skipped as it
    // was bound before, and c goes back. Without an answer both c and d are tried.
    const std::size_t took = answer ? done : combinations.size();
    for (std::size_t i = 0; i < took; ++i) {
        if (!holds(bound_, combinations[i].symName)) {
            taken.push_back(combinations[i]);
        }
    }
    giveBack(ipc_, taken);
    std::fprintf(stderr, "pm: %s; %s\n", failure.c_str(),
                 bound_.empty() ? "no key is a hot key here" : "the hot keys stay as they were");
    return false;
}

void SwayBindings::unbind() {
    giveBack(ipc_, bound_);
    bound_.clear();
}

std::optional<keys::HotCombination> SwayBindings::heard(const nlohmann::json& event) const {
    if (!event.is_object() || !event.contains("binding")) {
        return std::nullopt;
    }
    const nlohmann::json& binding = event["binding"];
    if (!binding.is_object() || !binding.contains("command") || !binding["command"].is_string()) {
        return std::nullopt;
    }
    const std::string command = binding["command"].get<std::string>();
    const std::string prefix = "nop " + std::string(kMarker);
    if (!command.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::string name = command.substr(prefix.size());
    for (const keys::HotCombination& c : bound_) {
        if (c.symName == name) {
            return c;
        }
    }
    return std::nullopt;
}

}  // namespace pm::presenter::wayland
