/*
 * Builds the item tree from a template, searches it by id or mnemonic, and works out where each
 * shown item sits. Submenus are vectors nested inside their items, and a search result points into
 * those vectors, so it holds only until the list is changed. Nothing about the layout is stored:
 * layoutItems computes it from the text, font and window size on each call, and itemAt tests
 * points against the same rectangles. popupSize adds up the same row heights and borders that the
 * column layout uses, so the two must change together.
 */
#include "controls/menu_items.h"

#include <algorithm>
#include <cctype>

#include "core/presparams.h"
#include "core/textmetrics.h"

namespace pm::controls {

namespace {

constexpr LONG kBarPadding = 6;       // left and right of an action-bar item's text
constexpr LONG kPopupBorder = 2;      // around a pop-up's column of items
constexpr LONG kPopupMargin = 14;     // left of a pop-up item's text (check mark) and right (submenu arrow)
constexpr LONG kRowPadding = 4;       // above and below a pop-up item's text
constexpr LONG kSeparatorHeight = 6;  // a separator row
constexpr int kMaxTemplateDepth =
    16;  // templates are data: a submenu that names itself must not recurse forever

// Only the first tilde counts: "E~xit" gives 'x'. Without a tilde, or with the first one at the
// very end, the result is '\0', which no key matches because mnemonicPosition turns 0 away.
char mnemonicOf(const std::string& text) {
    auto tilde = text.find('~');
    if (tilde == std::string::npos || tilde + 1 >= text.size()) {
        return '\0';
    }
    // tolower is undefined for negative values, which a plain char above 0x7F can be; hence the
    // cast.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[tilde + 1])));
}

std::vector<MenuItem> itemsFrom(PCMENUITEMDEF defs, ULONG count, int depth) {
    std::vector<MenuItem> items;
    // Depth starts at 0, so 17 levels are filled (0 to 16) and a submenu below them comes out
    // empty.
    if (defs == nullptr || depth > kMaxTemplateDepth) {
        return items;
    }
    items.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
        const MENUITEMDEF& d = defs[i];
        MenuItem item;
        item.text = d.pszText != nullptr ? d.pszText : "";
        item.id = d.id;
        item.style = d.afStyle;
        item.attribute = d.afAttribute;
        // Sub-items are followed only under MIS_SUBMENU; without the style the template's sub-item
        // fields are ignored.
        if (d.afStyle & MIS_SUBMENU) {
            item.submenu = itemsFrom(d.aSubItems, d.cSubItems, depth + 1);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Looks through the whole level before going into any submenu, so with duplicate ids the shallower
// item wins within a branch, and among submenus the earlier one.
std::optional<FoundItem> findBelow(std::vector<MenuItem>& list, USHORT id, bool deep, bool enabled) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id) {
            return FoundItem{&list, i, enabled};
        }
    }
    if (deep) {
        for (MenuItem& item : list) {
            if (hasSubmenu(item)) {
                // Once one submenu on the way is disabled, everything below it counts as disabled
                // too. The found item's own attribute is not included; callers check that with
                // isChoosable.
                bool open = enabled && (item.attribute & MIA_DISABLED) == 0;
                if (auto found = findBelow(item.submenu, id, true, open)) {
                    return found;
                }
            }
        }
    }
    return std::nullopt;
}

struct TextMetrics {
    std::string font;
    LONG lineHeight;
};

TextMetrics metricsOf(HWND hwnd) {
    std::string font = core::fontNameSize(hwnd);
    return TextMetrics{font, core::textMetrics(font).lineHeight};
}

LONG textWidth(const MenuItem& item, const TextMetrics& m) {
    return core::textWidth(m.font, menuItemLabel(item.text));
}

LONG rowHeight(const MenuItem& item, const TextMetrics& m) {
    // With a line height of 16 a text row is 16 + 2 * 4 = 24 high, and a separator is 6 whatever
    // the font.
    return (item.style & MIS_SEPARATOR) ? kSeparatorHeight : m.lineHeight + 2 * kRowPadding;
}

}  // namespace

bool isSelectable(const MenuItem& item) {
    return (item.style & (MIS_SEPARATOR | MIS_STATIC)) == 0;
}

// Stricter than isSelectable: the arrow keys may highlight a disabled item, but it can't be
// chosen.
bool isChoosable(const MenuItem& item) {
    return isSelectable(item) && (item.attribute & MIA_DISABLED) == 0;
}

bool hasSubmenu(const MenuItem& item) {
    return (item.style & MIS_SUBMENU) != 0;
}

std::vector<MenuItem> itemsFromTemplate(PCMENUITEMDEF defs, ULONG count) {
    return itemsFrom(defs, count, 0);
}

LONG mnemonicPosition(const std::vector<MenuItem>& items, USHORT ch) {
    // Codes above 0xFF are refused because the cast below would cut them down: 0x141 would pass
    // for 0x41, 'A'.
    if (ch == 0 || ch > 0xFF) {
        return -1;
    }
    char key = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i < items.size(); ++i) {
        if (isSelectable(items[i]) && mnemonicOf(items[i].text) == key) {
            return static_cast<LONG>(i);
        }
    }
    return -1;
}

LONG stepPosition(const std::vector<MenuItem>& items, LONG from, int delta) {
    auto n = static_cast<LONG>(items.size());
    LONG at = from;
    for (LONG i = 0; i < n; ++i) {
        // Adding n keeps the remainder from going negative: from 0 with delta -1 and 4 items, (0 -
        // 1 + 4) % 4 is 3. The n tries end on the starting position, so a lone selectable item
        // leads back to itself. An empty list never gets here.
        at = at < 0 ? (delta > 0 ? 0 : n - 1) : (at + delta + n) % n;
        if (isSelectable(items[static_cast<size_t>(at)])) {
            return at;
        }
    }
    return -1;
}

std::optional<FoundItem> findItem(std::vector<MenuItem>& list, USHORT id, bool deep) {
    return findBelow(list, id, deep, true);
}

// Direct matches are tried first. If id 12 is only in the submenu of the third item, a deep search
// gives 2 and a shallow one -1.
LONG topLevelPosition(std::vector<MenuItem>& list, USHORT id, bool deep) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id) {
            return static_cast<LONG>(i);
        }
    }
    if (deep) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (hasSubmenu(list[i]) && findItem(list[i].submenu, id, true)) {
                return static_cast<LONG>(i);
            }
        }
    }
    return -1;
}

MenuLayout layoutOf(const core::Window& menu, const MenuState& state) {
    // Tested before the style bits, so a pop-up is a column whatever style its window has.
    if (state.opener != NULLHANDLE) {
        return MenuLayout::Column;
    }
    if (menu.style & MS_ACTIONBAR) {
        return MenuLayout::Bar;
    }
    if (menu.style & MS_TITLEBUTTON) {
        return MenuLayout::Buttons;
    }
    return MenuLayout::Column;
}

MenuSize popupSize(const std::vector<MenuItem>& items, HWND fontOf) {
    TextMetrics m = metricsOf(fontOf);
    LONG width = 0;
    LONG height = 0;
    for (const MenuItem& item : items) {
        width = std::max(width, textWidth(item, m));
        height += rowHeight(item, m);
    }
    // A widest text of 80 gives 80 + 28 + 4 = 112. Two rows of 24 and a separator of 6 give 54 + 4
    // = 58.
    return MenuSize{width + 2 * kPopupMargin + 2 * kPopupBorder, height + 2 * kPopupBorder};
}

std::vector<RECTL> layoutItems(const core::Window& menu, const MenuState& state) {
    TextMetrics m = metricsOf(menu.hwnd);
    const std::vector<MenuItem>& items = *state.shown;
    std::vector<RECTL> rects;
    rects.reserve(items.size());
    switch (layoutOf(menu, state)) {
        case MenuLayout::Bar: {
            LONG x = 0;
            for (const MenuItem& item : items) {
                LONG cx = textWidth(item, m) + 2 * kBarPadding;
                rects.push_back(RECTL{x, 0, x + cx, menu.cy});
                x += cx;
            }
            break;
        }
        case MenuLayout::Buttons: {
            auto n = static_cast<LONG>(items.size());
            for (LONG i = 0; i < n; ++i) {
                // Multiplying before dividing spreads the remainder and makes neighbours meet: a
                // width of 50 with 3 buttons puts the edges at 0, 16, 33 and 50.
                rects.push_back(RECTL{i * menu.cx / n, 0, (i + 1) * menu.cx / n, menu.cy});
            }
            break;
        }
        case MenuLayout::Column: {
            // Window coordinates grow upwards, so the first item starts at the top and top moves
            // down. In a pop-up 58 high, rows of 24, 24 and 6 cover 32 to 56, 8 to 32 and 2 to 8,
            // leaving the border of 2.
            LONG top = menu.cy - kPopupBorder;
            for (const MenuItem& item : items) {
                LONG cy = rowHeight(item, m);
                rects.push_back(RECTL{kPopupBorder, top - cy, menu.cx - kPopupBorder, top});
                top -= cy;
            }
            break;
        }
    }
    return rects;
}

LONG itemAt(const core::Window& menu, const MenuState& state, LONG x, LONG y) {
    std::vector<RECTL> rects = layoutItems(menu, state);
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECTL& r = rects[i];
        // Left and bottom edges belong to the item, right and top ones don't, so a point on a
        // shared edge hits one item only. Separators and disabled items are reported too.
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) {
            return static_cast<LONG>(i);
        }
    }
    return -1;
}

std::string menuItemLabel(const std::string& text) {
    std::string label;
    label.reserve(text.size());
    for (char c : text) {
        if (c != '~') {
            label.push_back(c);
        }
    }
    return label;
}

}  // namespace pm::controls
