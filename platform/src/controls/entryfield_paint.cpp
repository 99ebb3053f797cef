// How an entry field looks: with ES_MARGIN a sunken border around a white
// field (grey when disabled), the text from the first character shown, the
// selection in the highlight colours, and while the field has the focus a
// text cursor at the cursor's position.
#include <algorithm>

#include "controls/control.h"
#include "controls/entryfield.h"
#include "controls/look.h"
#include "core/presparams.h"
#include "core/textmetrics.h"

namespace pm::controls {

void paintEntryField(HWND hwnd) {
    RECTL r;
    HPS hps = look::begin(hwnd, r);
    core::Window* w = windowOf(hwnd);
    const EntryFieldState* s = stateOf<EntryFieldState>(hwnd);
    if (w == nullptr || s == nullptr) {
        WinEndPaint(hps);
        return;
    }
    bool enabled = !w->hasStyle(WS_DISABLED);
    LONG field = enabled ? look::background(hwnd, SYSCLR_ENTRYFIELD) : look::rgb(SYSCLR_BUTTONMIDDLE);
    look::fill(hps, r, field);
    if (w->style & ES_MARGIN) {
        look::fieldBorder(hps, r);
    }
    RECTL area = entryTextArea(hwnd);
    std::string font = core::fontNameSize(hwnd);
    core::TextMetrics m = core::textMetrics(font);
    const std::string& text = s->edit.text();
    std::string shown = (w->style & ES_UNREADABLE) ? std::string(text.size(), '*') : text;
    std::string_view visible = std::string_view(shown).substr(std::min(s->firstChar, shown.size()));
    LONG left = entryTextLeft(hwnd);
    std::vector<LONG> edges = core::textEdges(font, visible);
    auto xOf = [&](size_t position) {
        size_t i = position < s->firstChar ? 0 : std::min(position - s->firstChar, visible.size());
        return left + edges[i];
    };
    LONG ink = enabled ? look::foreground(hwnd, SYSCLR_WINDOWTEXT) : look::disabledForeground(hwnd);
    RECTL box{left, area.yBottom, area.xRight, area.yTop};
    // The text box of one line, centred in the area.
    LONG bottom = area.yBottom + (area.yTop - area.yBottom - m.lineHeight) / 2;
    WinDrawText(hps, static_cast<LONG>(visible.size()), visible.data(), &box, ink, 0, DT_LEFT | DT_VCENTER);
    bool focused = WinQueryFocus(HWND_DESKTOP) == hwnd;
    if (focused && s->edit.hasSelection()) {
        size_t from = std::max(s->edit.selectionStart(), s->firstChar);
        size_t to = s->edit.selectionEnd();
        if (to > from) {
            RECTL sel{xOf(from), bottom, xOf(to), bottom + m.lineHeight};
            look::fill(hps, sel, look::rgb(SYSCLR_HILITEBACKGROUND));
            std::string_view part = std::string_view(shown).substr(from, to - from);
            RECTL partBox{sel.xLeft, area.yBottom, sel.xRight, area.yTop};
            WinDrawText(hps, static_cast<LONG>(part.size()), part.data(), &partBox,
                        look::rgb(SYSCLR_HILITEFOREGROUND), 0, DT_LEFT | DT_VCENTER);
        }
    }
    if (focused) {
        LONG x = std::min(xOf(s->edit.cursor()), area.xRight - 1);
        look::fill(hps, RECTL{x, bottom, x + 1, bottom + m.lineHeight}, look::rgb(SYSCLR_WINDOWTEXT));
    }
    WinEndPaint(hps);
}

}  // namespace pm::controls
