// A key in the platform's keyboard model: what a presenter's map gives for a
// key (its symbol, the modifiers held) becomes the WM_CHAR that the
// platform's keyboard makes, the same way for every presenter.
#pragma once

#include <cstdint>
#include <functional>

#include "core/input.h"

namespace pm::core {
class HookKeySet;
}

namespace pm::presenter::keys {

// The WM_CHAR of a symbol: its virtual key or its character in the desktop's
// code page, the KC_SHIFT, KC_CTRL and KC_ALT given, the scan code of the key
// code (X's and xkb's codes are evdev's plus 8, and evdev's are the PC
// keyboard's), KC_PREVDOWN for an automatic repeat, or the key's release.
core::KeyEvent keyEventOf(std::uint32_t sym, std::uint32_t keycode, USHORT modifiers, bool release,
                          bool prevDown);

// One key as a presenter's map sees it.
struct KeyStroke {
    std::uint32_t keycode = 0;
    // The symbol at the modifiers held less Ctrl and Alt, which choose no
    // level on any common layout: so a letter keeps its character.
    std::uint32_t sym = 0;
    USHORT modifiers = 0;  // KC_SHIFT, KC_CTRL, KC_ALT held
    bool capsLock = false;
    bool release = false;
    bool prevDown = false;
};

// The key's symbol in one of the map's layouts (X's groups) at the level
// that the modifiers held choose there; 0 where it has none.
using SymInLayout = std::function<std::uint32_t(unsigned layout)>;

// The WM_CHAR of a key stroke. A Ctrl+Shift key whose character the
// desktop's code page has no form for (a Cyrillic letter, say) carries a
// Latin letter instead, as desktops match their own shortcuts: the key's
// letter in the first of the layouts that gives it one, else its letter in
// its place on the US layout, small with Caps Lock.
core::KeyEvent translateKey(const KeyStroke& stroke, unsigned layouts, const SymInLayout& symInLayout);

// Whether the hooks are offered a key with this WM_CHAR while the set of keys
// to take is the one given: what a presenter takes for the whole desktop.
bool offersKey(const core::HookKeySet& keys, const core::KeyEvent& key);

}  // namespace pm::presenter::keys
