// The menu's items and layout, for the presenters that draw menus and the
// driver that works them.
//
// A menu window shows a list of items: an action bar in a row, title-bar
// buttons side by side, a pop-up in a column. A submenu is data inside its
// item; opening it makes a pop-up, a top-level menu window of its own that
// shows that submenu and goes away when the menu closes.
#pragma once

#include <string>
#include <vector>

#include "core/window.h"

namespace pm::controls {

struct MenuItem {
    std::string text;
    USHORT id = 0;
    USHORT style = 0;               // MIS_
    USHORT attribute = 0;           // MIA_
    std::vector<MenuItem> submenu;  // the items of a MIS_SUBMENU item
};

struct MenuState : core::WindowExtension {
    MenuState() = default;
    MenuState(const MenuState&) = delete;
    MenuState& operator=(const MenuState&) = delete;

    std::vector<MenuItem> items;            // the menu's own items; a pop-up has none
    std::vector<MenuItem>* shown = &items;  // what the window shows: its own items or a submenu
    HWND opener = NULLHANDLE;               // a pop-up: the menu window whose item opened it
    HWND popup = NULLHANDLE;                // the pop-up open from one of our items
    LONG highlighted = -1;                  // the highlighted position, -1 for none
    LONG pressed = -1;                      // where mouse button 1 went down, -1 for none

    // Menu mode belongs to the root menu (the one without an opener).
    bool menuMode = false;
    HWND focusBefore = NULLHANDLE;  // where the focus goes back to when menu mode ends
    bool altAlone = false;          // Alt is down and no other key came since
    bool swallowPress = false;      // the next press is the click that closed the pop-up
};

const MenuState* menuState(HWND menu);

// A key that reached the frame of an action bar unused; true when the bar
// took it to start the menu.
bool offerFrameKey(HWND bar, MPARAM mp1, MPARAM mp2);

// Alt+Space or Shift+Esc in a frame: opens its system menu (a title-bar button's menu)
// as the keyboard does, its first item highlighted; true when it opened.
bool openSystemMenuByKeys(HWND sysMenu);

// The item's text as shown, without the mnemonic marker.
std::string menuItemLabel(const std::string& text);

// The rectangles of the items that the window shows, in its own coordinates.
std::vector<RECTL> menuItemRects(HWND menu);

// The innermost pop-up open from a menu, or NULLHANDLE.
HWND openMenuPopup(HWND menu);

// True while the menu (or the menu that a pop-up belongs to) is in menu mode.
bool menuInMenuMode(HWND menu);

// Paints the menu window where it is invalid (menu_paint.cpp).
void paintMenu(HWND menu);

}  // namespace pm::controls
