// The keyboard model: what WM_CHAR a key press makes on a US keyboard layout.
#pragma once

#include "core/input.h"

namespace pm::core {

// A key that types a character. The Shift flag follows from the character
// (an upper-case letter or a shifted symbol) unless Caps Lock inverts it for
// letters; extraFlags adds KC_CTRL, KC_ALT or KC_SHIFT. With Ctrl held a
// letter still carries its character, never a control code.
KeyEvent keyForChar(char ch, USHORT extraFlags = 0, bool capsLock = false);

// A key without a character of its own, or with one that the virtual key
// describes better (Enter, Tab, Backspace, Esc, Space).
KeyEvent keyForVirtualKey(USHORT vk, USHORT extraFlags = 0);

// The release of a key.
KeyEvent keyUpOf(const KeyEvent& down);

// The n-th message of a key held down (n from 1): the first is a plain
// press, every later one carries KC_PREVDOWN.
KeyEvent repeatOf(const KeyEvent& down, int n);

}  // namespace pm::core
