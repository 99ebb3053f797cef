// Painting a window: the presentation spaces of WinBeginPaint and WinGetPS,
// validation, and painting at once.
#include "core/desktop.h"
#include "core/paint.h"
#include "paint/ps.h"
#include "pmgpi.h"

using pm::core::desktop;
using pm::core::Window;

// The region to paint is the invalid region plus paintDue. Both are copied and cleared before the
// space is handed out, so an invalidation made while the program paints is kept for the next round
// instead of being wiped by this one. An unknown window gives NULLHANDLE and leaves the caller's
// rectangle untouched.
HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclUpdate) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) {
        return NULLHANDLE;
    }
    pm::graphics::Region update = w->invalid;
    update.add(w->paintDue);
    w->invalid.clear();
    w->paintDue.clear();
    HPS hps = pm::paint::createPresentationSpace(hwnd, &update, true);
    // These bounds are already cut to what is visible, so they can be smaller than the region just
    // cleared, or empty for a hidden window.
    if (prclUpdate != nullptr) {
        *prclUpdate = pm::paint::presentationSpace(hps)->updateBounds();
    }
    return hps;
}

// The flag must match the one the space was created with: a handle from WinGetPS is refused here
// and stays in the table.
BOOL WinEndPaint(HPS hps) {
    return pm::paint::releasePresentationSpace(hps, true) ? TRUE : FALSE;
}

HPS WinGetPS(HWND hwnd) {
    if (desktop().find(hwnd) == nullptr) {
        return NULLHANDLE;
    }
    return pm::paint::createPresentationSpace(hwnd, nullptr, false);
}

BOOL WinReleasePS(HPS hps) {
    return pm::paint::releasePresentationSpace(hps, false) ? TRUE : FALSE;
}

BOOL WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (prcl == nullptr) {
        pm::core::validate(*w, nullptr, fIncludeChildren != FALSE);
    } else {
        pm::graphics::Rect r{prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop};
        pm::core::validate(*w, &r, fIncludeChildren != FALSE);
    }
    return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    // The rectangle is written even when nothing is invalid; the return value is what tells the
    // two cases apart.
    pm::graphics::Rect b = w->invalid.bounds();
    if (prcl != nullptr) {
        *prcl = RECTL{b.x0, b.y0, b.x1, b.y1};
    }
    return w->invalid.empty() ? FALSE : TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
    if (desktop().find(hwnd) == nullptr) {
        return FALSE;
    }
    pm::core::updateWindow(hwnd);
    return TRUE;
}
