#include "presenter/x11/grabs.h"

#include <X11/Xproto.h>
#include <X11/keysym.h>

#include <bitset>

#include "presenter/x11/connection.h"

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

bool KeyGrabs::grab() {
    if (active_) {
        return true;
    }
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
    keycodes_.clear();
    for (int kc = minKeycode; kc <= maxKeycode && kc < 256; ++kc) {
        if (!modifierKeys.test(static_cast<size_t>(kc))) {
            keycodes_.push_back(static_cast<unsigned>(kc));
        }
    }

    ErrorTrap trap(display_);
    for (unsigned mask : masks_) {
        for (unsigned kc : keycodes_) {
            XGrabKey(display_, static_cast<int>(kc), mask, root_, False, GrabModeAsync, GrabModeSync);
        }
    }
    // The refusals arrive only with the replies.
    trap.sync();
    if (trap.errors() > 0) {
        ungrabAll();
        return false;
    }
    active_ = true;
    return true;
}

void KeyGrabs::ungrabAll() {
    ErrorTrap trap(display_);
    // One request for each modifier set, for any key: an ungrab touches only
    // this client's grabs, and the server looks through every client's grabs
    // on the root for each request, so one a key cost seconds on a desktop
    // whose shortcuts hold thousands of them.
    for (unsigned mask : masks_) {
        XUngrabKey(display_, AnyKey, mask, root_);
    }
    trap.sync();
}

void KeyGrabs::release() {
    if (!active_) {
        return;
    }
    ungrabAll();
    active_ = false;
}

bool KeyGrabs::refresh() {
    if (!active_) {
        return true;
    }
    release();
    return grab();
}

}  // namespace pm::presenter::x11
