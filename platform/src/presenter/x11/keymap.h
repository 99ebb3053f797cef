// X key events in the platform's keyboard model.
//
// The X server's keyboard map (XKB, so the user's layout counts) turns a key
// code and the modifier state into a key symbol; this turns the symbol into
// the WM_CHAR that the platform's keyboard would give: the KC_ flags from
// the modifiers actually held, the scan code (the key code less 8, which on
// Linux is the PC keyboard's scan code), the character in the desktop's code
// page, and the virtual key for keys that have one. With Ctrl held a letter
// keeps its character: the symbol is looked up without Ctrl, so no control
// code is made.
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

// The WM_CHAR of a key: pressed (prevDown when it was down already, an
// automatic repeat) or released.
core::KeyEvent keyEventFor(KeySym sym, unsigned keycode, unsigned state, bool release, bool prevDown);

// The WM_CHAR of a key code at a state (its group included), through the
// server's map. A Ctrl+Shift key whose character the desktop's code page has
// no form for (a Cyrillic letter, say) carries a Latin letter instead, as
// desktops match their own shortcuts: the key's letter in the first group of
// the map that gives it one, else its letter on the US layout.
core::KeyEvent keyEventAt(::Display* display, unsigned keycode, unsigned state, bool release, bool prevDown);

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
