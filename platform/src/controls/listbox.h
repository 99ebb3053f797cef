// The list box's rows, for the presenters that draw it and the driver that
// reads it.
#pragma once

#include <string>
#include <vector>

#include "core/window.h"

namespace pm::controls {

struct ListBoxItem {
    std::string text;
    ULONG handle = 0;
    bool selected = false;
};

struct ListBoxState : core::WindowExtension {
    std::vector<ListBoxItem> items;
    LONG topIndex = 0;
    LONG cursor = -1;     // the row with the keyboard cursor, -1 for none
    LONG itemHeight = 0;  // 0: from the font
    LONG widest = -1;     // the widest row's text in pixels, for the scroll bar; -1 until measured
};

const ListBoxState* listBoxState(HWND hwnd);
LONG itemHeight(HWND hwnd);
// Where the rows are shown, inside the border and above the horizontal
// scroll bar; and where one row is, empty when it is scrolled out of view.
RECTL rowsArea(HWND hwnd);
RECTL rowRect(HWND hwnd, LONG index);

// Paints the list box where it is invalid (listbox_paint.cpp).
void paintListBox(HWND hwnd);

}  // namespace pm::controls
