// How a multi-line entry field looks: a sunken white field (MLS_BORDER), the
// rows of its text from the first line shown, the selection in the highlight
// colours, a text cursor while it has the focus, and its scroll bars
// (MLS_VSCROLL at the right, MLS_HSCROLL at the bottom, a face-coloured
// square where they meet).
#include <algorithm>

#include "controls/control.h"
#include "controls/look.h"
#include "controls/mle.h"
#include "core/presparams.h"
#include "core/textmetrics.h"

namespace pm::controls {

// Draws back to front: field, border, rows with selection and cursor, then scroll bars. Every path
// after look::begin must reach WinEndPaint, so the branch for a missing window or state ends the
// paint before it returns.
void paintMle(HWND hwnd) {
    RECTL r;
    HPS hps = look::begin(hwnd, r);
    core::Window* w = windowOf(hwnd);
    const MleState* s = stateOf<MleState>(hwnd);
    if (w == nullptr || s == nullptr) {
        WinEndPaint(hps);
        return;
    }
    bool enabled = !w->hasStyle(WS_DISABLED);
    RECTL inner = (w->style & MLS_BORDER) ? look::inset(r, look::kFieldBorder) : r;
    look::fill(hps, inner, enabled ? look::background(hwnd, SYSCLR_WINDOW) : look::rgb(SYSCLR_BUTTONMIDDLE));
    if (w->style & MLS_BORDER) {
        look::fieldBorder(hps, r);
    }
    RECTL area = mleTextArea(hwnd);
    std::string font = core::fontNameSize(hwnd);
    core::TextMetrics m = core::textMetrics(font);
    const std::string& text = s->edit.text();
    std::vector<MleRow> rows = mleRows(hwnd);
    size_t first = mleFirstRow(hwnd, rows);
    bool focused = WinQueryFocus(HWND_DESKTOP) == hwnd;
    LONG ink = enabled ? look::foreground(hwnd, SYSCLR_WINDOWTEXT) : look::disabledForeground(hwnd);
    size_t selFrom = s->edit.selectionStart();
    size_t selTo = s->edit.selectionEnd();
    size_t shownRows = 0;
    // i runs through the whole layout while shownRows counts from the top of the text area. y
    // grows upwards: with yTop 100 and a line height of 16, the third row shown has its top at 100
    // - 32 = 68 and its bottom at 52. A row that fits only in part is still drawn.
    for (size_t i = first; i < rows.size(); ++i, ++shownRows) {
        LONG top = area.yTop - static_cast<LONG>(shownRows) * m.lineHeight;
        if (top <= area.yBottom) {
            break;
        }
        const MleRow& row = rows[i];
        std::string_view line = std::string_view(text).substr(row.start, row.end - row.start);
        RECTL box{area.xLeft, top - m.lineHeight, area.xRight, top};
        WinDrawText(hps, static_cast<LONG>(line.size()), line.data(), &box, ink, 0, DT_LEFT | DT_TOP);
        // The offsets are relative to the row, and both the selection and the cursor may sit at
        // row.end, so edges must hold one entry more than the row has characters.
        std::vector<LONG> edges = core::textEdges(font, line);
        // Clamping cuts the selection to this row. A selection of 5 to 20 gives 10 to 18 in a row
        // of 10 to 18, and an empty range in a row that starts at 20.
        size_t from = std::clamp(selFrom, row.start, row.end);
        size_t to = std::clamp(selTo, row.start, row.end);
        if (focused && to > from) {
            RECTL sel{area.xLeft + edges[from - row.start], box.yBottom, area.xLeft + edges[to - row.start],
                      top};
            // The row is already drawn in the normal ink, so the fill must come before the
            // selected part is drawn again over it.
            look::fill(hps, sel, look::rgb(SYSCLR_HILITEBACKGROUND));
            std::string_view part = std::string_view(text).substr(from, to - from);
            WinDrawText(hps, static_cast<LONG>(part.size()), part.data(), &sel,
                        look::rgb(SYSCLR_HILITEFOREGROUND), 0, DT_LEFT | DT_TOP);
        }
        size_t cursor = s->edit.cursor();
        // An offset can be the end of one row and the start of the next. With wrapped rows 0-6 and
        // 6-11, cursor 6 shows in the second; with a line feed at 5 and rows 0-5 and 6-11, cursor
        // 5 stays at the end of the first.
        bool cursorHere =
            cursor >= row.start &&
            (cursor < row.end || (cursor == row.end && (i + 1 == rows.size() || rows[i + 1].start > cursor)));
        if (focused && cursorHere) {
            LONG x = std::min(area.xLeft + edges[cursor - row.start], area.xRight - 1);
            look::fill(hps, RECTL{x, box.yBottom, x + 1, top}, look::rgb(SYSCLR_WINDOWTEXT));
        }
    }
    LONG bars = look::kScrollBarSize;
    const RECTL& field = inner;
    bool vertical = (w->style & MLS_VSCROLL) != 0;
    bool horizontal = (w->style & MLS_HSCROLL) != 0;
    if (vertical) {
        RECTL bar{field.xRight - bars, horizontal ? field.yBottom + bars : field.yBottom, field.xRight,
                  field.yTop};
        // An area lower than one line would give a page of 0, hence the minimum of 1.
        LONG page = std::max<LONG>(1, (area.yTop - area.yBottom) / m.lineHeight);
        look::scrollBar(hps, bar, false, static_cast<LONG>(first), page, static_cast<LONG>(rows.size()));
    }
    if (horizontal) {
        RECTL bar{field.xLeft, field.yBottom, vertical ? field.xRight - bars : field.xRight,
                  field.yBottom + bars};
        LONG widest = 0;
        for (const MleRow& row : rows) {
            widest = std::max(
                widest, core::textWidth(font, std::string_view(text).substr(row.start, row.end - row.start)));
        }
        look::scrollBar(hps, bar, true, 0, area.xRight - area.xLeft, widest);
    }
    if (vertical && horizontal) {
        look::fill(hps, RECTL{field.xRight - bars, field.yBottom, field.xRight, field.yBottom + bars},
                   look::rgb(SYSCLR_BUTTONMIDDLE));
    }
    WinEndPaint(hps);
}

}  // namespace pm::controls
