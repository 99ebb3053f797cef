/*
 * Reads a window's controls afresh from the desktop's window tree on each call and keeps nothing
 * in between. itemsOf supplies the order that groupOf cuts into groups, and itemContaining leads
 * from a window deep inside a control up to the item around it.
 */
#include "dialogs/items.h"

#include <algorithm>

#include "core/desktop.h"
#include "pmdlg.h"

namespace pm::dialogs {

using core::desktop;
using core::Window;

bool isFrameControlId(ULONG id) {
    switch (id) {
        case FID_SYSMENU:
        case FID_TITLEBAR:
        case FID_MINMAX:
        case FID_MENU:
        case FID_VERTSCROLL:
        case FID_HORZSCROLL:
            return true;
        default:
            return false;
    }
}

std::vector<HWND> itemsOf(HWND parent) {
    std::vector<HWND> items;
    Window* p = desktop().find(parent);
    if (p == nullptr) {
        return items;
    }
    // The children run from front to back, so walking them backwards gives creation order.
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
        Window* c = desktop().find(*it);
        if (c != nullptr && !c->destroying && !isFrameControlId(c->id)) {
            items.push_back(*it);
        }
    }
    return items;
}

HWND itemContaining(HWND parent, HWND hwnd) {
    for (Window* w = desktop().find(hwnd); w != nullptr; w = desktop().find(w->parent)) {
        if (w->parent == parent) {
            return isFrameControlId(w->id) ? NULLHANDLE : w->hwnd;
        }
    }
    return NULLHANDLE;
}

std::vector<HWND> groupOf(HWND item) {
    Window* w = desktop().find(item);
    if (w == nullptr) {
        return {};
    }
    std::vector<HWND> items = itemsOf(w->parent);
    auto at = std::find(items.begin(), items.end(), item);
    // A frame control or a window being destroyed is not among the items, so it forms a group of
    // its own.
    if (at == items.end()) {
        return {item};
    }
    auto startsGroup = [](HWND hwnd) {
        Window* c = desktop().find(hwnd);
        return c != nullptr && c->hasStyle(WS_GROUP);
    };
    auto first = at;
    // With items A, B, C, D and WS_GROUP on A and C, item B steps back to A, and the search after
    // B stops at C: the group is A, B.
    while (first != items.begin() && !startsGroup(*first)) {
        --first;
    }
    auto last = std::find_if(std::next(at), items.end(), startsGroup);
    return std::vector<HWND>(first, last);
}

ULONG dialogCode(HWND item) {
    return LONGFROMMR(WinSendMsg(item, WM_QUERYDLGCODE, nullptr, nullptr));
}

bool canTakeFocus(HWND item) {
    Window* w = desktop().find(item);
    return w != nullptr && !w->destroying && w->hasStyle(WS_VISIBLE) && !w->hasStyle(WS_DISABLED);
}

void focusItem(HWND item) {
    WinSetFocus(HWND_DESKTOP, item);
    if (dialogCode(item) & DLGC_ENTRYFIELD) {
        WinSendMsg(item, EM_SETSEL, MPFROM2SHORT(0, 0xFFFF), nullptr);
    }
}

}  // namespace pm::dialogs
