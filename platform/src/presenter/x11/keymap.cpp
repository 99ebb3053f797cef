/*
 * Translates X key input into the platform's terms: state bits become KC_ flags, a key code
 * becomes a symbol through XKB, and a symbol with its flags becomes a key event. HeldKeys keeps
 * one bit for each key code, so that a press can be told from a repeat.
 */
#include "presenter/x11/keymap.h"

#include <X11/XKBlib.h>

#include "presenter/keys/keyevent.h"

namespace pm::presenter::x11 {

USHORT modifierFlags(unsigned state) {
    USHORT flags = 0;
    if (state & ShiftMask) {
        flags |= KC_SHIFT;
    }
    if (state & ControlMask) {
        flags |= KC_CTRL;
    }
    if (state & Mod1Mask) {
        flags |= KC_ALT;
    }
    return flags;
}

KeySym lookupKeySym(::Display* display, unsigned keycode, unsigned state) {
    KeySym sym = NoSymbol;
    unsigned consumed = 0;
    // Ctrl and Alt choose no level on any common layout; leaving them out
    // keeps a letter a letter.
    XkbLookupKeySym(display, static_cast<KeyCode>(keycode), state & ~(ControlMask | Mod1Mask), &consumed,
                    &sym);
    return sym;
}

core::KeyEvent keyEventFor(KeySym sym, unsigned keycode, unsigned state, bool release, bool prevDown) {
    return keys::keyEventOf(static_cast<std::uint32_t>(sym), keycode, modifierFlags(state), release,
                            prevDown);
}

bool HeldKeys::press(unsigned keycode) {
    // Codes beyond the 256 bits are not recorded, so each press of one counts as a first press;
    // test and set would throw for them.
    if (keycode >= down_.size()) {
        return false;
    }
    bool was = down_.test(keycode);
    down_.set(keycode);
    return was;
}

void HeldKeys::release(unsigned keycode) {
    if (keycode < down_.size()) {
        down_.reset(keycode);
    }
}

}  // namespace pm::presenter::x11
