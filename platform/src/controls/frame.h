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

// Places the frame controls and the client inside the frame's current size.
void layoutFrame(HWND frame);

// Paint the frame and its title bar where they are invalid (frame_paint.cpp).
void paintFrame(HWND hwnd);
void paintTitleBar(HWND hwnd);

}  // namespace pm::controls
