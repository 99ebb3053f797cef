// The screen as the user sees it, from the framebuffers of a presenter's
// top-level windows: the desktop's colour, and each visible window that is
// not minimised over those behind it.
#pragma once

#include "graphics/framebuffer.h"
#include "pmwin.h"

namespace pm::presenter {

class Presenter;

graphics::Framebuffer composeScreen(Presenter& presenter);
// The pixels of one window (a top-level window or a window inside one) as
// its top-level window's framebuffer holds them; empty when it has none.
graphics::Framebuffer windowPixels(Presenter& presenter, HWND hwnd);

}  // namespace pm::presenter
