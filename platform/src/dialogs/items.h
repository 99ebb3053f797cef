// The controls of a dialog as the dialog keyboard sees them: their order,
// their WS_GROUP groups, and what kind of control each one is.
//
// Item order is creation order, which for a dialog is template order. Each
// item is created in front of the ones before it, so that a control placed
// inside a group box (and listed after it) is in front of the box and takes
// the mouse; the item order is therefore the reverse of the z-order. The
// frame controls (title bar, system menu, ...) are not items.
#pragma once

#include <vector>

#include "pmwin.h"

namespace pm::dialogs {

bool isFrameControlId(ULONG id);

// The items of a dialog (or of any window with controls), in order.
std::vector<HWND> itemsOf(HWND parent);

// The item of parent that is hwnd or contains it; NULLHANDLE for none.
HWND itemContaining(HWND parent, HWND hwnd);

// The items of the group that item belongs to, in order: a group runs from
// an item with WS_GROUP up to the next item with WS_GROUP. Items before the
// first WS_GROUP form a group of their own.
std::vector<HWND> groupOf(HWND item);

// The control's answer to WM_QUERYDLGCODE (DLGC_).
ULONG dialogCode(HWND item);

// Visible and enabled: an item that the keyboard may move to.
bool canTakeFocus(HWND item);

// Gives an item the focus as the dialog keyboard does: an entry field that
// gets it this way has its whole text selected.
void focusItem(HWND item);

}  // namespace pm::dialogs
