// The keyboard model: what WM_CHAR a key press makes on a US keyboard layout.
#pragma once

#include "core/input.h"

namespace pm::core {

// The virtual key that the key typing ch carries besides the character:
// VK_SPACE, VK_NEWLINE (Enter, carriage return), VK_TAB, VK_ESC and
// VK_BACKSPACE; 0 for a character whose key carries none. Every presenter
// that turns a host's keys into WM_CHAR follows this, so that a hook sees the
// same key whichever presenter typed it.
USHORT virtualKeyForChar(UCHAR ch);

// A key that types a character; one that carries a virtual key
// (virtualKeyForChar) is made as keyForVirtualKey makes it. The Shift flag follows from the character
// (an upper-case letter or a shifted symbol) unless Caps Lock inverts it for
// letters; extraFlags adds KC_CTRL, KC_ALT or KC_SHIFT. With Ctrl held a
// letter still carries its character, never a control code.
KeyEvent keyForChar(char ch, USHORT extraFlags = 0, bool capsLock = false);

// A key without a character of its own, or with one that the virtual key
// describes better (Enter, keypad Enter, Tab, Backspace, Esc, Space): these
// carry both the virtual key and the character, with KC_VIRTUALKEY and
// KC_CHAR.
KeyEvent keyForVirtualKey(USHORT vk, USHORT extraFlags = 0);

// The letter (lower case) that the key with this scan code types on the US
// layout; 0 for a key that types none.
char usLetterForScan(UCHAR scan);

// The release of a key.
KeyEvent keyUpOf(const KeyEvent& down);

// The n-th message of a key held down (n from 1): the first is a plain
// press, every later one carries KC_PREVDOWN.
KeyEvent repeatOf(const KeyEvent& down, int n);

}  // namespace pm::core
