// What passes between the module HKLHOOK and the program that loads it: the
// notification that the module posts for every hot key.
#ifndef HKLHOOK_H
#define HKLHOOK_H

#include "pmwin.h"

// Posted to the notification window for every Ctrl+Shift key press, with the
// key's WM_CHAR parameters unchanged: mp1 holds the KC_ flags (KC_SCANCODE,
// KC_SHIFT and KC_CTRL set, KC_KEYUP clear), the repeat count and the scan
// code; mp2 the character code (at most 0xFFFA) and a virtual key of 0.
#define UM_HOTKEY (WM_USER + 1)

#endif
