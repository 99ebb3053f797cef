// The multi-line entry field's state, for the presenters that draw it.
#pragma once

#include <cstddef>
#include <vector>

#include "controls/entryfield.h"

namespace pm::controls {

// The text limit of a multi-line entry field until MLM_SETTEXTLIMIT
// changes it.
inline constexpr size_t kMleDefaultLimit = 64 * 1024;

// Lines end at a line feed; the text keeps its line feeds as they were set
// or typed. Up and Down move by these lines: word wrapping (MLS_WORDWRAP)
// is how the presenter lays a long line out, not a change of the text.
struct MleState : core::WindowExtension {
    EditText edit{kMleDefaultLimit};
    size_t goalColumn = 0;  // the column that successive Up and Down keys aim for
    bool vertical = false;  // the last key was Up, Down, Page Up or Page Down
    size_t firstLine = 0;   // the first line shown, as scrolling left it
    bool changed = false;   // since MLM_SETCHANGED cleared it
    bool readOnly = false;
};

const MleState* mleState(HWND hwnd);

// The field as it is drawn: the text area (inside the border and the scroll
// bars), and the rows the text is laid out in, each a range of the text.
// With MLS_WORDWRAP a line breaks after its last blank that fits.
inline constexpr LONG kMleIndent = 2;  // from the text area's left edge to the text
struct MleRow {
    size_t start;
    size_t end;
};
RECTL mleTextArea(HWND hwnd);
std::vector<MleRow> mleRows(HWND hwnd);
// The row that the first line shown begins.
size_t mleFirstRow(HWND hwnd, const std::vector<MleRow>& rows);

// Paints the field where it is invalid (mle_paint.cpp).
void paintMle(HWND hwnd);

}  // namespace pm::controls
