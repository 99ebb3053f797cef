// How a menu looks: an action bar as a grey row of item texts with their
// mnemonics underlined, the highlighted (or opened) item in the highlight
// colours; a pop-up as a raised grey column of the same; the title-bar
// buttons as bevelled boxes with their glyphs (the system menu's bar, the
// minimise button's small square, the maximise button's large one), sunk in
// while their menu is open.
#include "controls/control.h"
#include "controls/look.h"
#include "controls/menu.h"
#include "controls/menu_items.h"

namespace pm::controls {

namespace {

constexpr LONG kPopupTextIndent = 14;  // a pop-up item's text from the row's left edge

LONG textColour(const MenuItem& item, bool highlighted) {
    if (item.attribute & MIA_DISABLED) {
        return look::rgb(SYSCLR_MENUDISABLEDTEXT);
    }
    return look::rgb(highlighted ? SYSCLR_MENUHILITE : SYSCLR_MENUTEXT);
}

void paintItemText(HPS hps, const MenuItem& item, RECTL box, bool highlighted, ULONG align) {
    if (item.style & MIS_SEPARATOR) {
        LONG y = (box.yBottom + box.yTop) / 2;
        look::fill(hps, RECTL{box.xLeft + 2, y, box.xRight - 2, y + 1}, look::rgb(SYSCLR_BUTTONDARK));
        look::fill(hps, RECTL{box.xLeft + 2, y - 1, box.xRight - 2, y}, look::rgb(SYSCLR_BUTTONLIGHT));
        return;
    }
    if (highlighted) {
        look::fill(hps, box, look::rgb(SYSCLR_MENUHILITEBGND));
    }
    RECTL text = box;
    if (align == DT_LEFT) {
        text.xLeft += kPopupTextIndent;
    }
    WinDrawText(hps, -1, item.text.c_str(), &text, textColour(item, highlighted), 0,
                align | DT_VCENTER | DT_MNEMONIC);
    if ((item.attribute & MIA_CHECKED) && align == DT_LEFT) {
        LONG y = (box.yBottom + box.yTop) / 2;
        for (LONG i = 0; i < 3; ++i) {
            look::fill(hps, RECTL{box.xLeft + 3 + i, y - i, box.xLeft + 4 + i, y - i + 2},
                       textColour(item, highlighted));
        }
        for (LONG i = 0; i < 4; ++i) {
            look::fill(hps, RECTL{box.xLeft + 6 + i, y - 2 + i, box.xLeft + 7 + i, y + i},
                       textColour(item, highlighted));
        }
    }
}

void buttonGlyph(HPS hps, const MenuItem& item, const RECTL& r) {
    LONG cx = (r.xLeft + r.xRight) / 2;
    LONG cy = (r.yBottom + r.yTop) / 2;
    LONG black = look::rgb(SYSCLR_WINDOWTEXT);
    if (item.id == SC_MINIMIZE) {
        RECTL box{cx - 2, cy - 2, cx + 2, cy + 2};
        look::outline(hps, box, black);
    } else if (item.id == SC_MAXIMIZE || item.id == SC_RESTORE) {
        RECTL box{cx - 5, cy - 4, cx + 5, cy + 5};
        look::outline(hps, box, black);
        look::fill(hps, RECTL{box.xLeft, box.yTop - 2, box.xRight, box.yTop}, black);
    } else {
        // The system menu: a bar with a shadow.
        RECTL bar{cx - 5, cy - 1, cx + 5, cy + 2};
        look::fill(hps, RECTL{bar.xLeft + 1, bar.yBottom - 1, bar.xRight + 1, bar.yTop - 1},
                   look::rgb(SYSCLR_SHADOW));
        look::fill(hps, bar, look::rgb(SYSCLR_BUTTONLIGHT));
        look::outline(hps, bar, black);
    }
}

}  // namespace

void paintMenu(HWND hwnd) {
    RECTL r;
    HPS hps = look::begin(hwnd, r);
    core::Window* w = windowOf(hwnd);
    const MenuState* s = menuState(hwnd);
    if (w == nullptr || s == nullptr) {
        WinEndPaint(hps);
        return;
    }
    look::fill(hps, r, look::rgb(SYSCLR_MENU));
    std::vector<RECTL> rects = menuItemRects(hwnd);
    const std::vector<MenuItem>& items = *s->shown;
    switch (layoutOf(*w, *s)) {
        case MenuLayout::Bar:
            look::fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, look::rgb(SYSCLR_BUTTONDARK));
            for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
                RECTL box = rects[i];
                box.yBottom += 1;
                paintItemText(hps, items[i], box, static_cast<LONG>(i) == s->highlighted, DT_CENTER);
            }
            break;
        case MenuLayout::Column:
            look::outline(hps, r, look::rgb(SYSCLR_WINDOWFRAME));
            look::bevel(hps, look::inset(r, 1), 1, true);
            for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
                paintItemText(hps, items[i], rects[i], static_cast<LONG>(i) == s->highlighted, DT_LEFT);
            }
            break;
        case MenuLayout::Buttons:
            for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
                bool pressed = static_cast<LONG>(i) == s->highlighted || (s->popup != NULLHANDLE && i == 0);
                look::bevel(hps, rects[i], 2, !pressed);
                buttonGlyph(hps, items[i], rects[i]);
            }
            break;
    }
    WinEndPaint(hps);
}

}  // namespace pm::controls
