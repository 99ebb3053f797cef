// X key events in the platform's keyboard model: what an X state's bits
// mean, a key symbol's WM_CHAR at a state, which keys are held. Key codes
// become WM_CHARs through the server's map in ServerKeyboard.
#pragma once

#include <X11/Xlib.h>

#include <bitset>

#include "core/input.h"

namespace pm::presenter::x11 {

// The key symbol of a key code at a modifier state, through the server's map.
KeySym lookupKeySym(::Display* display, unsigned keycode, unsigned state);

// The KC_SHIFT, KC_CTRL and KC_ALT of an X modifier state, for keys and the
// mouse alike.
USHORT modifierFlags(unsigned state);

// The WM_CHAR of a key symbol at an X state: pressed (prevDown when it was
// down already, an automatic repeat) or released.
core::KeyEvent keyEventFor(KeySym sym, unsigned keycode, unsigned state, bool release, bool prevDown);

// Which key codes are down, so that a press of a key already down is known
// as a repeat. The server reports held keys as repeated presses without
// releases once detectable auto-repeat is on.
class HeldKeys {
  public:
    // True when the key was down already.
    bool press(unsigned keycode);
    void release(unsigned keycode);

  private:
    std::bitset<256> down_;
};

}  // namespace pm::presenter::x11
