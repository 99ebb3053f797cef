// What the entry field and the multi-line entry field share beyond their
// editable text: the state made on WM_CREATE, which takes over the window's
// text, and a text set through WM_SETWINDOWPARAMS.
#pragma once

#include <memory>

#include "controls/control.h"
#include "core/windowtext.h"

namespace pm::controls {

// The field's own copy of the text is the one that counts from now on.
template <class State>
MRESULT createEditState(HWND hwnd, ULONG readOnlyStyle) {
    core::Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return MRFROMSHORT(TRUE);
    }
    auto state = std::make_unique<State>();
    state->readOnly = (w->style & readOnlyStyle) != 0;
    state->edit.setText(w->text);
    w->text.clear();
    w->control = std::move(state);
    return nullptr;
}

// textSet() puts the view back to the start and tells the owner.
template <class State, class TextSet>
MRESULT setEditWindowParams(State& s, const WNDPARAMS* wp, TextSet textSet) {
    if (wp == nullptr) {
        return MRFROMSHORT(FALSE);
    }
    if (wp->fsStatus & WPM_TEXT) {
        s.edit.setText(core::textOf(*wp));
        textSet();
    }
    return MRFROMSHORT(TRUE);
}

}  // namespace pm::controls
