// The frame window's state and layout, for the dialogs and the presenters.
#pragma once

#include "core/window.h"

namespace pm::controls {

struct FrameState : core::WindowExtension {
    ULONG createFlags = 0;  // FCF_
    HMODULE hmodResources = NULLHANDLE;
    ULONG idResources = 0;
    ULONG iconId = 0;  // the icon resource shown by FCF_ICON, 0 for none
};

FrameState* frameState(HWND hwnd);

// The width of the frame's border for its styles and creation flags.
LONG borderWidth(ULONG frameStyle, ULONG createFlags);

// How far the decorations reach in from each edge of a frame with these
// styles and creation flags: the border all round, and under the top border
// the title bar row and the menu bar. What is left inside is the client area.
struct FrameInsets {
    LONG left = 0;
    LONG bottom = 0;
    LONG right = 0;
    LONG top = 0;
};
FrameInsets frameInsets(ULONG frameStyle, ULONG createFlags);

// Places the frame controls and the client inside the frame's current size.
void layoutFrame(HWND frame);

// A key that reached a frame (or a dialog) unused: Alt+Space or Shift+Esc
// opens the system menu. True when it did.
bool offerSystemMenuKey(HWND frame, MPARAM mp1, MPARAM mp2);

// Move or Size from the system menu (frame_track.cpp): by the host's window
// manager where there is one, else by the keyboard until Enter or Esc.
void trackFrame(HWND frame, bool size, bool byPointer);

// Paint the frame and its title bar where they are invalid (frame_paint.cpp).
void paintFrame(HWND hwnd);
void paintTitleBar(HWND hwnd);

}  // namespace pm::controls
