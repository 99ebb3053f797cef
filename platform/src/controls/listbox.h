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
};

const ListBoxState* listBoxState(HWND hwnd);
LONG itemHeight(HWND hwnd);

}  // namespace pm::controls
