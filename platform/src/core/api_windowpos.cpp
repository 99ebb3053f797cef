// WinStoreWindowPos and WinRestoreWindowPos: a window's normal placement and
// whether it is minimised or maximised, kept in the platform's store under an
// application and a key (host/window_store.h).
#include "core/desktop.h"
#include "core/monitors.h"
#include "host/window_store.h"
#include "pmwp.h"
#include "presenter/presenter.h"

using pm::core::desktop;
using pm::core::Window;
using pm::host::StoredPlacement;
using pm::host::WindowState;

BOOL WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr || pszAppName == nullptr || pszKeyName == nullptr) {
        return FALSE;
    }
    StoredPlacement placement{w->x, w->y, w->cx, w->cy, WindowState::Normal};
    if (auto own = desktop().presenter().ownPlacement(hwnd)) {
        placement = StoredPlacement{own->x, own->y, own->cx, own->cy, WindowState::Normal};
    }
    // A minimised or maximised window keeps its normal placement aside.
    if (w->hasStyle(WS_MINIMIZED) || w->hasStyle(WS_MAXIMIZED)) {
        placement =
            StoredPlacement{w->restoreX, w->restoreY, w->restoreCx, w->restoreCy,
                            w->hasStyle(WS_MINIMIZED) ? WindowState::Minimized : WindowState::Maximized};
    }
    return pm::host::storePlacement(pszAppName, pszKeyName, placement) ? TRUE : FALSE;
}

BOOL WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr || pszAppName == nullptr || pszKeyName == nullptr) {
        return FALSE;
    }
    std::optional<StoredPlacement> placement = pm::host::loadPlacement(pszAppName, pszKeyName);
    if (!placement) {
        return FALSE;
    }
    // The screen may have changed since: a monitor unplugged, a smaller one,
    // or a record no screen could hold. The window comes back on the monitor
    // it was on, else the primary, and at a size that monitor holds; the
    // record itself stays as it is until the next store.
    if (w->parent == HWND_DESKTOP) {
        const RECTL fitted = pm::core::fitRestored(placement->x, placement->y, placement->cx, placement->cy,
                                                   pm::core::monitors(), pm::core::frameMinimumSize(*w));
        placement->x = fitted.xLeft;
        placement->y = fitted.yBottom;
        placement->cx = fitted.xRight - fitted.xLeft;
        placement->cy = fitted.yTop - fitted.yBottom;
    }
    // First the normal placement, shown; then the state on top of it, so that
    // a later restore from minimised or maximised comes back to it.
    ULONG normal = SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_RESTORE;
    if (placement->state == WindowState::Normal) {
        normal |= SWP_ACTIVATE;
    }
    if (!WinSetWindowPos(hwnd, NULLHANDLE, placement->x, placement->y, placement->cx, placement->cy,
                         normal)) {
        return FALSE;
    }
    if (placement->state == WindowState::Minimized) {
        return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    }
    if (placement->state == WindowState::Maximized) {
        return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ACTIVATE);
    }
    return TRUE;
}
