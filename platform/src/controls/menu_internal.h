// What the menu's files share: finding a menu window's state, the chain of
// pop-ups open from a menu, menu mode, and the handlers that the window
// procedure calls. The window procedure and the MM_ messages are in
// menu.cpp, pop-ups and menu mode in menu_popup.cpp, the keyboard in
// menu_keys.cpp and the mouse in menu_mouse.cpp.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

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

// --- painting what changed (menu.cpp) ------------------------------------------------

// What a menu window shows: its items, the highlighted one, and whether one
// has its pop-up open.
struct MenuLooks {
    LONG highlighted = -1;
    bool popupOpen = false;
    std::size_t items = 0;
    friend bool operator==(const MenuLooks&, const MenuLooks&) = default;
};

// Stands while a message or a key from outside works on a menu window, and
// when it goes paints again each window whose looks changed meanwhile: that
// window, and the menu it belongs to with the pop-ups open from it, since
// keys in a pop-up move along the action bar and item changes to the bar
// reach its open pop-ups.
class RepaintChanges {
  public:
    explicit RepaintChanges(HWND hwnd);
    ~RepaintChanges();
    RepaintChanges(const RepaintChanges&) = delete;
    RepaintChanges& operator=(const RepaintChanges&) = delete;

  private:
    std::vector<std::pair<HWND, MenuLooks>> before_;
};

// --- pop-ups and menu mode (menu_popup.cpp) ----------------------------------------
HWND rootOf(HWND hwnd);
void enterMenuMode(HWND root);
void closePopupsOf(HWND hwnd);
void endMenuMode(HWND root, bool restoreFocus);
bool openSubmenu(HWND hwnd, LONG pos, bool highlightFirst);
void choose(HWND hwnd, LONG pos, bool byPointer = false);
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
