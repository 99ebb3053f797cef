// The menu's item tree and its layout: the items that a template makes, the
// searches that the MM_ messages need, and where each item sits in the
// window that shows it.
#pragma once

#include <optional>
#include <vector>

#include "controls/menu.h"
#include "pmdlg.h"

namespace pm::controls {

bool isSelectable(const MenuItem& item);  // not a separator or static text
bool isChoosable(const MenuItem& item);   // selectable and not disabled
bool hasSubmenu(const MenuItem& item);

std::vector<MenuItem> itemsFromTemplate(PCMENUITEMDEF defs, ULONG count);

// The first selectable item whose mnemonic is ch, in either case; -1 for none.
LONG mnemonicPosition(const std::vector<MenuItem>& items, USHORT ch);
// The next selectable position from `from` in steps of delta, wrapping
// around; from -1 starts at the first (or last) item. -1 when none is.
LONG stepPosition(const std::vector<MenuItem>& items, LONG from, int delta);

struct FoundItem {
    std::vector<MenuItem>* list;
    size_t position;
    bool enclosingEnabled;  // no submenu on the way down is disabled

    MenuItem& item() const { return (*list)[position]; }
};

// The item with this id in the list or, when deep, in its submenus.
std::optional<FoundItem> findItem(std::vector<MenuItem>& list, USHORT id, bool deep);
// The position in the list of the item with this id or, when deep, of the
// item whose submenu holds it; -1 for none.
LONG topLevelPosition(std::vector<MenuItem>& list, USHORT id, bool deep);

// An action bar lays its items out in a row, title-bar buttons side by side,
// a pop-up (or a menu of neither style) in a column.
enum class MenuLayout { Bar, Buttons, Column };
MenuLayout layoutOf(const core::Window& menu, const MenuState& state);

struct MenuSize {
    LONG cx;
    LONG cy;
};
// The size of a pop-up that shows these items in the font of a window.
MenuSize popupSize(const std::vector<MenuItem>& items, HWND fontOf);

std::vector<RECTL> layoutItems(const core::Window& menu, const MenuState& state);
// The position of the item under a point of the window, -1 for none.
LONG itemAt(const core::Window& menu, const MenuState& state, LONG x, LONG y);

}  // namespace pm::controls
