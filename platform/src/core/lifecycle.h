// Creating and destroying windows, shared by the API calls that do either.
#pragma once

#include "core/window.h"

namespace pm::core {

struct CreateParams {
    HWND parent = HWND_DESKTOP;
    PCSZ className = nullptr;
    PCSZ text = nullptr;
    ULONG style = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    HWND owner = NULLHANDLE;
    HWND insertBehind = HWND_TOP;
    ULONG id = 0;
    PVOID ctlData = nullptr;
    PVOID presParams = nullptr;
};

// Creates the window and delivers WM_CREATE (and WM_SIZE when it has a size)
// before returning; NULLHANDLE when the class is unknown or WM_CREATE refused.
HWND createWindow(const CreateParams& params);
// Delivers WM_DESTROY to the window and then to its children, and frees them.
bool destroyWindow(HWND hwnd);

// Places the window among its siblings behind insertBehind (or HWND_TOP,
// HWND_BOTTOM).
void placeInZOrder(Window& window, HWND insertBehind);

}  // namespace pm::core
