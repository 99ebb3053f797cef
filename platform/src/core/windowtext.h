// Answering the window-text messages (WM_QUERYWINDOWPARAMS and
// WM_SETWINDOWPARAMS) for whoever keeps a window's text: the default window
// procedure, and the controls that keep it their own way.
#pragma once

#include <string_view>

#include "pmwin.h"

namespace pm::core {

// Fills what a WM_QUERYWINDOWPARAMS asks of the text: its length, and a copy
// cut to the caller's buffer.
MRESULT answerTextQuery(std::string_view text, WNDPARAMS* wp);

// The text that a WM_SETWINDOWPARAMS brings, empty when it brings none.
std::string_view textOf(const WNDPARAMS& wp);

}  // namespace pm::core
