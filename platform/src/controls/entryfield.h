// The entry field's state for the presenters, and the editable text that the
// entry field and the multi-line entry field share.
#pragma once

#include <string>
#include <string_view>

#include "core/window.h"

namespace pm::controls {

// An editable text with a limit and a selection. The selection runs from
// the anchor to the cursor (either may be the smaller); with both equal
// there is only the cursor. Positions count characters of the text.
class EditText {
  public:
    explicit EditText(size_t limit) : limit_(limit) {}

    const std::string& text() const { return text_; }
    size_t limit() const { return limit_; }
    size_t anchor() const { return anchor_; }
    size_t cursor() const { return cursor_; }
    size_t selectionStart() const { return anchor_ < cursor_ ? anchor_ : cursor_; }
    size_t selectionEnd() const { return anchor_ < cursor_ ? cursor_ : anchor_; }
    bool hasSelection() const { return anchor_ != cursor_; }

    // Replaces the whole text, cut to the limit; the cursor goes to the start.
    void setText(std::string_view text);
    // A limit below the text's length cuts the text.
    void setLimit(size_t limit);
    // Both positions are clamped to the text.
    void select(size_t anchor, size_t cursor);
    // Moves the cursor; extend keeps the anchor (Shift), otherwise the
    // selection collapses to the cursor.
    void moveCursor(size_t position, bool extend);

    // True when n characters would fit in place of the selection.
    bool fits(size_t n) const;
    // Puts as much of text as the limit allows in place of the selection and
    // leaves the cursor after it; answers how many characters went in.
    size_t replaceSelection(std::string_view text);
    // Backspace and Delete: the selection, or else one character before or
    // after the cursor. False when there was nothing to delete.
    bool eraseBackward();
    bool eraseForward();

  private:
    std::string text_;
    size_t limit_;
    size_t anchor_ = 0;
    size_t cursor_ = 0;
};

// The text limit of an entry field until EM_SETTEXTLIMIT changes it.
inline constexpr size_t kEntryFieldDefaultLimit = 32;

struct EntryFieldState : core::WindowExtension {
    EditText edit{kEntryFieldDefaultLimit};
    size_t firstChar = 0;  // the first character shown, as autoscrolling left it
    bool changed = false;  // since the last EM_QUERYCHANGED
    bool readOnly = false;
    bool insertMode = true;  // Insert toggles to overtyping
};

const EntryFieldState* entryFieldState(HWND hwnd);

// Where the field's text is drawn: inside its border with ES_MARGIN, its
// whole rectangle without; and the x at which the text shown starts.
RECTL entryTextArea(HWND hwnd);
LONG entryTextLeft(HWND hwnd);

// Paints the field where it is invalid (entryfield_paint.cpp).
void paintEntryField(HWND hwnd);

}  // namespace pm::controls
