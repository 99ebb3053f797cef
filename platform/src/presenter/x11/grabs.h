// The system-wide hot keys: the Ctrl+Shift keys grabbed on the root window.
//
// For every key (the default set) each press freezes the keyboard, so that
// it can be consumed or handed on to the focused client. For a listed set
// only the keys whose character is in the set are grabbed, and without the
// freeze, since every one of them is taken; a key that is in the set in
// some groups of the layout but not in others keeps the freeze.
//
// X grabs match the exact modifier state, so each key is grabbed with and
// without Alt and under every combination of the lock modifiers (Caps Lock
// and whichever modifier Num Lock is on here). Modifier keys are left out: a
// modifier pressed while Ctrl+Shift are held would otherwise freeze the
// keyboard for nothing. The first grab is all or nothing: when another
// client holds one of the combinations, what was taken is released again.
// Later changes (another key map, another set) go without a gap: what is new
// is grabbed before what is gone is let go, and a combination that another
// client took meanwhile is left to it while the rest holds.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pm::core {
class HookKeySet;
}

namespace pm::presenter::x11 {

class ServerKeyboard;

class KeyGrabs {
  public:
    // The keys are worked out through keyboard, the presenter's map, which
    // its owner reads again before it asks for a refresh.
    KeyGrabs(::Display* display, ::Window root, ServerKeyboard& keyboard);

    // The keys to grab from now on; while the grab is held, it changes to
    // them at once. Answers what could not be taken (see refresh).
    std::vector<std::string> setKeys(const core::HookKeySet& keys);
    // Takes every combination; false (holding none) when one is taken.
    bool grab();
    void release();
    bool active() const { return active_; }
    // The key map changed (and keyboard was read again): grab the keys of
    // the new map; nothing happens when they are the same. Answers the names
    // of the keys that another client holds now and that were not reported
    // before, for the user.
    std::vector<std::string> refresh();

    // How many key codes the grab holds; which modifier masks it uses.
    int keyCount() const;
    const std::vector<unsigned>& masks() const { return masks_; }
    // Whether this combination is held, and with the keyboard frozen.
    bool holds(unsigned keycode, unsigned mask) const { return grabbed_.count(combo(keycode, mask)) != 0; }
    bool freezes(unsigned keycode, unsigned mask) const;

  private:
    // A key code with a modifier mask, and whether its press freezes.
    using Combo = std::uint32_t;
    using Grabs = std::map<Combo, bool>;
    static Combo combo(unsigned keycode, unsigned mask) { return (keycode << 16) | (mask & 0xFFFF); }

    Grabs wanted();
    // Grabs what wanted has anew, then releases what it no longer has; the
    // combinations refused.
    std::vector<Combo> change(const Grabs& wanted);
    std::vector<std::string> report(const std::vector<Combo>& refused);

    ::Display* display_;
    ::Window root_;
    ServerKeyboard& keyboard_;
    bool active_ = false;
    // Held apart: its header and Xlib's protocol headers both define BOOL.
    std::shared_ptr<const core::HookKeySet> keys_;
    std::vector<unsigned> masks_;
    Grabs grabbed_;
    std::vector<Combo> reported_;  // refusals the user has heard of
};

// The modifier mask that Num Lock sets, from the server's modifier map; 0
// when no modifier carries it.
unsigned numLockMask(::Display* display);

}  // namespace pm::presenter::x11
