// The dialog keyboard: what a dialog does with the keys that its controls
// leave to it (the controls pass an unused WM_CHAR to their owner, the
// dialog).
//
//   Tab, Shift+Tab   the next or previous WS_TABSTOP control, wrapping
//   arrow keys       the next or previous control of the WS_GROUP group,
//                    wrapping; a radio button moved to is clicked (checked)
//   Enter            the focused push button, else the default button
//   Esc              WM_COMMAND DID_CANCEL to the dialog
//   a mnemonic       with or without Alt: presses the button with it, or
//                    moves to the control after the static text with it
//
// Disabled and invisible controls are passed over; statics are never moved to.
#pragma once

#include "pmwin.h"

namespace pm::dialogs {

// True when the key was one of the dialog's.
bool dialogKey(HWND dlg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::dialogs
