// How a list box looks: a sunken white field of rows from the top index
// down, the selected rows in the highlight colours, the cursor row framed by
// the focus rectangle while the list box has the focus, and with
// LS_HORZSCROLL a horizontal scroll bar along the bottom.
#include <algorithm>

#include "controls/control.h"
#include "controls/listbox.h"
#include "controls/look.h"
#include "core/presparams.h"
#include "core/textmetrics.h"

namespace pm::controls {

namespace {

constexpr LONG kTextIndent = 2;  // from the field's left edge to a row's text

}  // namespace

void paintListBox(HWND hwnd) {
    RECTL r;
    RECTL update;
    HPS hps = look::begin(hwnd, r, &update);
    core::Window* w = windowOf(hwnd);
    ListBoxState* s = stateOf<ListBoxState>(hwnd);
    if (w == nullptr || s == nullptr) {
        WinEndPaint(hps);
        return;
    }
    look::fieldBorder(hps, r);
    RECTL area = rowsArea(hwnd);
    LONG window = look::background(hwnd, SYSCLR_WINDOW);
    look::fill(hps, area, window);
    bool enabled = !w->hasStyle(WS_DISABLED);
    bool focused = WinQueryFocus(HWND_DESKTOP) == hwnd;
    LONG text = enabled ? look::foreground(hwnd, SYSCLR_WINDOWTEXT) : look::disabledForeground(hwnd);
    LONG count = static_cast<LONG>(s->items.size());
    for (LONG i = std::max<LONG>(0, s->topIndex); i < count; ++i) {
        RECTL row = rowRect(hwnd, i);
        if (row.yTop <= row.yBottom) {
            break;
        }
        if (!look::overlaps(row, update)) {
            continue;  // valid: only what changed is drawn again
        }
        const ListBoxItem& item = s->items[static_cast<size_t>(i)];
        LONG ink = text;
        if (item.selected) {
            look::fill(hps, row, look::rgb(SYSCLR_HILITEBACKGROUND));
            ink = look::rgb(SYSCLR_HILITEFOREGROUND);
        }
        RECTL box{row.xLeft + kTextIndent, row.yBottom, row.xRight, row.yTop};
        WinDrawText(hps, static_cast<LONG>(item.text.size()), item.text.data(), &box, ink, 0,
                    DT_LEFT | DT_VCENTER);
        if (focused && i == s->cursor) {
            look::focusRect(hps, row);
        }
    }
    RECTL bar = look::inset(r, look::kFieldBorder);
    bar.yTop = bar.yBottom + look::kScrollBarSize;
    if ((w->style & LS_HORZSCROLL) && look::overlaps(bar, update)) {
        if (s->widest < 0) {
            std::string font = core::fontNameSize(hwnd);
            s->widest = 0;
            for (const ListBoxItem& item : s->items) {
                s->widest = std::max(s->widest, core::textWidth(font, item.text));
            }
        }
        look::scrollBar(hps, bar, true, 0, area.xRight - area.xLeft, s->widest + 2 * kTextIndent);
    }
    WinEndPaint(hps);
}

}  // namespace pm::controls
