#include "presenter/x11/grabs.h"

#include <X11/keysym.h>

#include <algorithm>
#include <bitset>
#include <set>

#include "core/hook_keys.h"
#include "presenter/keys/keyevent.h"
#include "presenter/x11/connection.h"
#include "presenter/x11/keymap.h"
#include "presenter/x11/serverkeyboard.h"

namespace pm::presenter::x11 {

namespace {

class ModifierMap {
  public:
    explicit ModifierMap(::Display* display) : map_(XGetModifierMapping(display)) {}
    ~ModifierMap() {
        if (map_ != nullptr) {
            XFreeModifiermap(map_);
        }
    }
    ModifierMap(const ModifierMap&) = delete;
    ModifierMap& operator=(const ModifierMap&) = delete;

    // Every key code that is some modifier's key.
    std::bitset<256> keys() const {
        std::bitset<256> out;
        if (map_ != nullptr) {
            // The map is eight rows, one per modifier, of max_keypermod slots each; a zero slot is
            // unused.
            for (int i = 0; i < 8 * map_->max_keypermod; ++i) {
                if (KeyCode kc = map_->modifiermap[i]; kc != 0) {
                    out.set(kc);
                }
            }
        }
        return out;
    }
    unsigned maskOf(KeyCode keycode) const {
        if (map_ == nullptr || keycode == 0) {
            return 0;
        }
        for (int mod = 0; mod < 8; ++mod) {
            for (int k = 0; k < map_->max_keypermod; ++k) {
                if (map_->modifiermap[mod * map_->max_keypermod + k] == keycode) {
                    // The row number is the mask's bit: a key in row 4 gives 1 << 4 = 16, which is
                    // Mod2Mask.
                    return 1u << mod;
                }
            }
        }
        return 0;
    }

  private:
    XModifierKeymap* map_;
};

}  // namespace

unsigned numLockMask(::Display* display) {
    ModifierMap map(display);
    return map.maskOf(XKeysymToKeycode(display, XK_Num_Lock));
}

KeyGrabs::KeyGrabs(::Display* display, ::Window root, ServerKeyboard& keyboard)
    : display_(display),
      root_(root),
      keyboard_(keyboard),
      keys_(std::make_shared<core::HookKeySet>(core::HookKeySet::all())) {}

KeyGrabs::Grabs KeyGrabs::wanted() {
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
    ModifierMap map(display_);
    const std::bitset<256> modifierKeys = map.keys();
    const unsigned numLock = map.maskOf(XKeysymToKeycode(display_, XK_Num_Lock));

    masks_.clear();
    const unsigned base = ControlMask | ShiftMask;
    const unsigned locks[] = {0, LockMask, numLock, LockMask | numLock};
    for (unsigned alt : {0u, static_cast<unsigned>(Mod1Mask)}) {
        for (unsigned lock : locks) {
            unsigned mask = base | alt | lock;
            bool seen = false;
            for (unsigned m : masks_) {
                seen = seen || m == mask;
            }
            if (!seen) {
                masks_.push_back(mask);  // without a Num Lock modifier two of them coincide
            }
        }
    }
    Grabs out;
    for (int kc = minKeycode; kc <= maxKeycode && kc < 256; ++kc) {
        if (modifierKeys.test(static_cast<size_t>(kc))) {
            continue;
        }
        const auto code = static_cast<unsigned>(kc);
        for (unsigned mask : masks_) {
            if (keys_->everyKey()) {
                out.emplace(combo(code, mask), true);
                continue;
            }
            // A grab ignores the layout's group, which may change the key's
            // character: a key in the set in every group is always taken.
            int inSet = 0;
            for (unsigned group = 0; group < 4; ++group) {
                const core::KeyEvent key = keyboard_.key(code, mask | (group << 13), false, false);
                inSet += keys::offersKey(*keys_, key) ? 1 : 0;
            }
            if (inSet > 0) {
                out.emplace(combo(code, mask), inSet < 4);
            }
        }
    }
    return out;
}

std::vector<KeyGrabs::Combo> KeyGrabs::change(const Grabs& wanted) {
    ErrorTrap trap(display_);
    std::vector<std::pair<Combo, unsigned long>> asked;
    for (const auto& [c, freeze] : wanted) {
        auto held = grabbed_.find(c);
        if (held != grabbed_.end() && held->second == freeze) {
            continue;
        }
        // A grab of ours for the same combination is replaced, mode and all.
        asked.emplace_back(c, NextRequest(display_));
        XGrabKey(display_, static_cast<int>(c >> 16), c & 0xFFFF, root_, False, GrabModeAsync,
                 freeze ? GrabModeSync : GrabModeAsync);
    }
    // The refusals arrive only with the replies.
    trap.sync();
    std::vector<Combo> refused;
    for (const auto& [c, serial] : asked) {
        if (trap.failed(serial)) {
            refused.push_back(c);
        }
    }
    Grabs next;
    for (const auto& [c, freeze] : wanted) {
        if (std::find(refused.begin(), refused.end(), c) == refused.end()) {
            next.emplace(c, freeze);
        } else if (auto held = grabbed_.find(c); held != grabbed_.end()) {
            next.emplace(*held);  // still ours, in its old mode
        }
    }
    // Only now what is gone: a key pressed meanwhile was under one grab or
    // the other. A failed grab left no passive grab of ours for that
    // combination, so ungrabbing touches nobody else's.
    for (const auto& [c, freeze] : grabbed_) {
        if (next.count(c) == 0) {
            XUngrabKey(display_, static_cast<int>(c >> 16), c & 0xFFFF, root_);
        }
    }
    trap.sync();
    grabbed_ = std::move(next);
    std::erase_if(reported_, [&](Combo c) { return grabbed_.count(c) != 0; });
    return refused;
}

bool KeyGrabs::grab() {
    if (active_) {
        return true;
    }
    if (!change(wanted()).empty()) {
        release();
        return false;
    }
    active_ = true;
    return true;
}

void KeyGrabs::release() {
    ErrorTrap trap(display_);
    // One request for each modifier set, for any key: an ungrab touches only
    // this client's grabs, and the server looks through every client's grabs
    // on the root for each request, so one a key cost seconds on a desktop
    // whose shortcuts hold thousands of them.
    std::set<unsigned> masks;
    for (const auto& [c, freeze] : grabbed_) {
        masks.insert(c & 0xFFFF);
    }
    for (unsigned mask : masks) {
        XUngrabKey(display_, AnyKey, mask, root_);
    }
    trap.sync();
    grabbed_.clear();
    reported_.clear();
    active_ = false;
}

std::vector<std::string> KeyGrabs::refresh() {
    if (!active_) {
        return {};
    }
    Grabs next = wanted();
    if (next == grabbed_) {
        return {};
    }
    return report(change(next));
}

std::vector<std::string> KeyGrabs::setKeys(const core::HookKeySet& keys) {
    keys_ = std::make_shared<core::HookKeySet>(keys);
    return refresh();
}

std::vector<std::string> KeyGrabs::report(const std::vector<Combo>& refused) {
    std::vector<std::string> names;
    for (Combo c : refused) {
        if (std::find(reported_.begin(), reported_.end(), c) != reported_.end()) {
            continue;
        }
        reported_.push_back(c);
        const unsigned mask = c & 0xFFFF;
        const KeySym sym = lookupKeySym(display_, c >> 16, 0);
        const char* symName = XKeysymToString(sym);
        std::string name = (mask & Mod1Mask) ? "Ctrl+Shift+Alt+" : "Ctrl+Shift+";
        std::string key = symName != nullptr ? symName : "#" + std::to_string(c >> 16);
        if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
            key[0] = static_cast<char>(key[0] - 'a' + 'A');  // as the key is labelled
        }
        name += key;
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

int KeyGrabs::keyCount() const {
    std::set<unsigned> codes;
    for (const auto& [c, freeze] : grabbed_) {
        codes.insert(c >> 16);
    }
    return static_cast<int>(codes.size());
}

bool KeyGrabs::freezes(unsigned keycode, unsigned mask) const {
    auto held = grabbed_.find(combo(keycode, mask));
    return held != grabbed_.end() && held->second;
}

}  // namespace pm::presenter::x11
