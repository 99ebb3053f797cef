// What the menu's files share: finding a menu window's state, the chain of
// pop-ups open from a menu, menu mode, and the handlers that the window
// procedure calls. The window procedure and the MM_ messages are in
// menu.cpp, pop-ups and menu mode in menu_popup.cpp, the keyboard in
// menu_keys.cpp and the mouse in menu_mouse.cpp.
#pragma once

#include "controls/control.h"
#include "controls/menu.h"
#include "core/desktop.h"

namespace pm::controls::menu_detail {

// mp2 of the MM_ENDMENUMODE that a pop-up posts when another window takes
// the activation away from it: a click elsewhere.
inline constexpr USHORT kEndedByClickElsewhere = 1;

inline bool isPopup(const MenuState& s) {
    return s.opener != NULLHANDLE;
}

// --- pop-ups and menu mode (menu_popup.cpp) ----------------------------------------
HWND rootOf(HWND hwnd);
void enterMenuMode(HWND root);
void closePopupsOf(HWND hwnd);
void endMenuMode(HWND root, bool restoreFocus);
bool openSubmenu(HWND hwnd, LONG pos, bool highlightFirst);
void choose(HWND hwnd, LONG pos);
void activateItem(HWND hwnd, LONG pos);
void startKeyboardMenuMode(HWND root);
MRESULT onActivate(HWND hwnd, MPARAM mp1, MPARAM mp2);
MRESULT onSetFocus(HWND hwnd, MPARAM mp1, MPARAM mp2);

// --- the keyboard (menu_keys.cpp) -----------------------------------------------------
MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2);

// --- the mouse (menu_mouse.cpp) -------------------------------------------------------
void noteClosingClick(HWND root, LONG openItem);
MRESULT onButton(HWND hwnd, ULONG msg, MPARAM mp1);
MRESULT onMouseMove(HWND hwnd, MPARAM mp1);

}  // namespace pm::controls::menu_detail
