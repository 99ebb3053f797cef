// The system-wide hot keys: every key code with Ctrl+Shift, grabbed on the
// root window with the keyboard frozen at each press, so that the press can
// be consumed or handed on to the focused client.
//
// X grabs match the exact modifier state, so each key is grabbed with and
// without Alt and under every combination of the lock modifiers (Caps Lock
// and whichever modifier Num Lock is on here). Modifier keys are left out: a
// modifier pressed while Ctrl+Shift are held would otherwise freeze the
// keyboard for nothing. The grab is all or nothing: when another client
// holds one of the combinations, what was taken is released again.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace pm::presenter::x11 {

class KeyGrabs {
  public:
    explicit KeyGrabs(::Display* display, ::Window root) : display_(display), root_(root) {}

    // Takes every combination; false (holding none) when one is taken.
    bool grab();
    void release();
    bool active() const { return active_; }
    // The key map changed: grab the keys of the new map.
    bool refresh();

    // How many key codes the last grab took; which modifier masks it used.
    int keyCount() const { return static_cast<int>(keycodes_.size()); }
    const std::vector<unsigned>& masks() const { return masks_; }

  private:
    void ungrabAll();

    ::Display* display_;
    ::Window root_;
    bool active_ = false;
    std::vector<unsigned> keycodes_;
    std::vector<unsigned> masks_;
};

// The modifier mask that Num Lock sets, from the server's modifier map; 0
// when no modifier carries it.
unsigned numLockMask(::Display* display);

}  // namespace pm::presenter::x11
