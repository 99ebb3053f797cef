// Placement, visibility, enabling, focus, activation and system values.
//
// WinSetWindowPos applies exactly the SWP_ flags it is given: a position
// without SWP_MOVE, a size without SWP_SIZE or an insert-behind window without
// SWP_ZORDER has no effect.
#include <algorithm>
#include <cstring>

#include "core/desktop.h"
#include "core/lifecycle.h"
#include "core/metrics.h"
#include "core/paint.h"
#include "core/presparams.h"

using pm::core::desktop;
using pm::core::Window;

using namespace pm::core;  // the metrics

namespace {

// Gathers what one WinSetWindowPos changes into one report to the presenter
// per window.
class PlacementBatch {
  public:
    // The scope object pairs each beginPlacement with an endPlacement, also on the early returns
    // taken when a window procedure destroys the window midway.
    PlacementBatch() { desktop().beginPlacement(); }
    ~PlacementBatch() { desktop().endPlacement(); }
    // A copy would call endPlacement a second time without its own beginPlacement.
    PlacementBatch(const PlacementBatch&) = delete;
    PlacementBatch& operator=(const PlacementBatch&) = delete;
};

// Returns whether the visibility changed; when it did not, nothing is noted or sent.
bool showWindow(Window& w, bool show) {
    bool visible = w.hasStyle(WS_VISIBLE);
    if (visible == show) {
        return false;
    }
    HWND hwnd = w.hwnd;
    if (show) {
        w.style |= WS_VISIBLE;
    } else {
        w.style &= ~WS_VISIBLE;
    }
    desktop().notePlacement(hwnd, show ? SWP_SHOW : SWP_HIDE);
    desktop().callWindowProc(w, WM_SHOW, MPFROMSHORT(show ? TRUE : FALSE), nullptr);
    // WM_SHOW may have destroyed the window, so w is not touched after the call; the handle saved
    // earlier is looked up instead.
    if (!show && desktop().find(hwnd) != nullptr) {
        desktop().focusLeaving(hwnd);
    }
    return true;
}

// The new size is stored before WM_SIZE goes out, so the handler already finds it in the window.
// The message carries the old size in mp1 and the new one in mp2. The caller must look the window
// up again afterwards, since the handler may destroy it.
void resize(Window& w, LONG cx, LONG cy) {
    if (w.cx == cx && w.cy == cy) {
        return;
    }
    LONG oldCx = w.cx;
    LONG oldCy = w.cy;
    w.cx = cx;
    w.cy = cy;
    desktop().notePlacement(w.hwnd, SWP_SIZE);
    desktop().callWindowProc(w, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(cx, cy));
}

void move(Window& w, LONG x, LONG y) {
    if (w.x == x && w.y == y) {
        return;
    }
    w.x = x;
    w.y = y;
    desktop().notePlacement(w.hwnd, SWP_MOVE);
}

// Must run before the style bits change, because it saves only a normal window's rectangle. A
// window at 10,20 sized 300 by 200 that is minimized and then maximized keeps those numbers, and
// restoring it from there brings them back.
void rememberRestorePosition(Window& w) {
    if (!w.hasStyle(WS_MINIMIZED) && !w.hasStyle(WS_MAXIMIZED)) {
        w.restoreX = w.x;
        w.restoreY = w.y;
        w.restoreCx = w.cx;
        w.restoreCy = w.cy;
    }
}

// Compares the parent's child list before and after, so that a request which leaves the order as
// it was is not reported.
void reorder(Window& w, HWND insertBehind) {
    Window* parent = desktop().resolve(w.parent);
    std::vector<HWND> before = parent != nullptr ? parent->children : std::vector<HWND>{};
    pm::core::placeInZOrder(w, insertBehind);
    if (parent != nullptr && parent->children != before) {
        desktop().notePlacement(w.hwnd, SWP_ZORDER);
    }
}

}  // namespace

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    Window* w = desktop().resolve(hwnd);
    if (w == nullptr || pswp == nullptr) {
        return FALSE;
    }
    *pswp = SWP{};
    pswp->hwnd = hwnd;
    pswp->x = w->x;
    pswp->y = w->y;
    pswp->cx = w->cx;
    pswp->cy = w->cy;
    if (w->hasStyle(WS_MINIMIZED)) {
        pswp->fl |= SWP_MINIMIZE;
    }
    if (w->hasStyle(WS_MAXIMIZED)) {
        pswp->fl |= SWP_MAXIMIZE;
    }
    pswp->fl |= w->hasStyle(WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    return TRUE;
}

// Applies the flags in a fixed order: minimize, maximize or restore (the first one set wins), then
// move, size, z-order, show or hide, and activation last. FALSE means only that the window did not
// exist at the start; if a handler destroys it on the way, the remaining steps are dropped and the
// answer is TRUE.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    auto& d = desktop();
    Window* w = d.find(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    PlacementBatch batch;
    // Taken before any step changes the window, for placementChanged to compare with at the end.
    const pm::core::Placement before = pm::core::placementOf(*w);
    if (fl & SWP_MINIMIZE) {
        if (!w->hasStyle(WS_MINIMIZED)) {
            rememberRestorePosition(*w);
            w->style = (w->style & ~WS_MAXIMIZED) | WS_MINIMIZED;
            d.notePlacement(hwnd, SWP_MINIMIZE);
        }
        d.callWindowProc(*w, WM_MINMAXFRAME, MPFROMHWND(hwnd), nullptr);
        d.focusLeaving(hwnd);
    } else if (fl & SWP_MAXIMIZE) {
        rememberRestorePosition(*w);
        if (!w->hasStyle(WS_MAXIMIZED)) {
            d.notePlacement(hwnd, SWP_MAXIMIZE);
        }
        w->style = (w->style & ~WS_MINIMIZED) | WS_MAXIMIZED;
        Window* parent = d.resolve(w->parent);
        move(*w, 0, 0);
        // Runs even for a window that is already maximized, so a repeated request fits it to the
        // parent's present size.
        resize(*w, parent ? parent->cx : w->cx, parent ? parent->cy : w->cy);
    } else if (fl & SWP_RESTORE) {
        if (w->hasStyle(WS_MINIMIZED) || w->hasStyle(WS_MAXIMIZED)) {
            bool wasMaximized = w->hasStyle(WS_MAXIMIZED);
            w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
            d.notePlacement(hwnd, SWP_RESTORE);
            if (wasMaximized) {
                move(*w, w->restoreX, w->restoreY);
                resize(*w, w->restoreCx, w->restoreCy);
            }
        }
    }
    // The messages sent above may have destroyed the window, which would leave w dangling. The
    // same lookup follows each later step that can send a message.
    if ((w = d.find(hwnd)) == nullptr) {
        return TRUE;
    }
    // Comes after the restore, so an explicit position or size overrides the restored one.
    if (fl & SWP_MOVE) {
        move(*w, x, y);
    }
    if (fl & SWP_SIZE) {
        // A negative extent becomes 0: a cx of -5 gives a width of 0.
        resize(*w, cx < 0 ? 0 : cx, cy < 0 ? 0 : cy);
    }
    if ((w = d.find(hwnd)) == nullptr) {
        return TRUE;
    }
    if (fl & SWP_ZORDER) {
        reorder(*w, hwndInsertBehind);
    }
    if (fl & SWP_SHOW) {
        showWindow(*w, true);
    } else if (fl & SWP_HIDE) {
        showWindow(*w, false);
    }
    if ((w = d.find(hwnd)) == nullptr) {
        return TRUE;
    }
    pm::core::placementChanged(*w, before, (fl & SWP_ZORDER) != 0);
    // Only a top-level window that is not minimized can be activated here.
    if ((fl & SWP_ACTIVATE) && w->parent == HWND_DESKTOP && !w->hasStyle(WS_MINIMIZED)) {
        d.activate(hwnd);
    } else if (fl & SWP_DEACTIVATE) {
        d.deactivate(hwnd);
    }
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
    Window* w = desktop().resolve(hwnd);
    if (w == nullptr || prcl == nullptr) {
        return FALSE;
    }
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

// Adds up the offsets from each window to the desktop and shifts the points by the difference. For
// a child at 10,5 in a top-level window at 100,50 the origin is 110,55, so its point 3,4 becomes
// 113,59 on the desktop. NULLHANDLE counts as the desktop.
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    auto& d = desktop();
    auto origin = [&](HWND hwnd, POINTL& out) {
        out = POINTL{0, 0};
        if (hwnd == HWND_DESKTOP || hwnd == NULLHANDLE) {
            return true;
        }
        for (Window* w = d.find(hwnd); w != nullptr; w = d.find(w->parent)) {
            out.x += w->x;
            out.y += w->y;
            if (w->parent == HWND_DESKTOP) {
                return true;
            }
        }
        // The parent chain broke off before it reached the desktop, so there is no origin to map
        // from.
        return false;
    };
    POINTL from;
    POINTL to;
    // Both origins are known before the first point is changed, so a failed call leaves the array
    // as it was.
    if (prgptl == nullptr || !origin(hwndFrom, from) || !origin(hwndTo, to)) {
        return FALSE;
    }
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x += from.x - to.x;
        prgptl[i].y += from.y - to.y;
    }
    return TRUE;
}

HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
    // The point is in hwnd's own coordinates. The answer is the visible
    // child there (with fChildren the deepest window there), hwnd itself
    // where no child is, and no window outside hwnd.
    auto& d = desktop();
    Window* w = d.resolve(hwnd);
    if (w == nullptr || pptl == nullptr || pptl->x < 0 || pptl->y < 0 || pptl->x >= w->cx ||
        pptl->y >= w->cy) {
        return NULLHANDLE;
    }
    HWND found = hwnd;
    LONG x = pptl->x;
    LONG y = pptl->y;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (HWND child : w->children) {  // frontmost first
            Window* c = d.find(child);
            if (c == nullptr || !c->hasStyle(WS_VISIBLE) || c->hasStyle(WS_MINIMIZED) || x < c->x ||
                y < c->y || x >= c->x + c->cx || y >= c->y + c->cy) {
                continue;
            }
            found = child;
            x -= c->x;
            y -= c->y;
            w = c;
            deeper = fChildren != FALSE;
            break;
        }
    }
    return found;
}

// The zeros have no effect, as neither SWP_MOVE, SWP_SIZE nor SWP_ZORDER is set.
BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

// One hidden ancestor is enough to make the window count as not visible, whatever its own style
// says.
BOOL WinIsWindowVisible(HWND hwnd) {
    auto& d = desktop();
    Window* w = d.find(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    for (; w != nullptr; w = d.find(w->parent)) {
        if (!w->hasStyle(WS_VISIBLE)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL WinIsWindowShowing(HWND hwnd) {
    auto& d = desktop();
    if (!WinIsWindowVisible(hwnd)) {
        return FALSE;
    }
    Window* top = d.find(d.topLevelOf(hwnd));
    return top != nullptr && !top->hasStyle(WS_MINIMIZED) ? TRUE : FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    bool enabled = !w->hasStyle(WS_DISABLED);
    if (enabled == (fEnable != FALSE)) {
        return TRUE;
    }
    if (fEnable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
    }
    // Invalidated before WM_ENABLE is sent, because the handler may destroy the window.
    pm::core::invalidate(*w, nullptr, false);
    desktop().callWindowProc(*w, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    return w != nullptr && !w->hasStyle(WS_DISABLED) ? TRUE : FALSE;
}

BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
    Window* w = desktop().resolve(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (hwnd == HWND_DESKTOP) {
        // The desktop has no pixels of its own: every top-level window is painted again.
        for (HWND top : w->children) {
            // A handle that no longer has a window is skipped.
            if (Window* t = desktop().find(top)) {
                pm::core::invalidate(*t, nullptr, true);
            }
        }
        return TRUE;
    }
    if (prcl == nullptr) {
        pm::core::invalidate(*w, nullptr, fIncludeChildren != FALSE);
    } else {
        pm::graphics::Rect r{prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop};
        pm::core::invalidate(*w, &r, fIncludeChildren != FALSE);
    }
    return TRUE;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
    return desktop().setCapture(hwnd) ? TRUE : FALSE;
}

HWND WinQueryCapture(HWND) {
    return desktop().capture();
}

BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
    return desktop().setFocus(hwndNewFocus) ? TRUE : FALSE;
}

HWND WinQueryFocus(HWND) {
    return desktop().focus();
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    HWND top = desktop().topLevelOf(hwnd);
    return top != NULLHANDLE && desktop().activate(top) ? TRUE : FALSE;
}

HWND WinQueryActiveWindow(HWND) {
    return desktop().active();
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
    auto size = desktop().presenter().screenSize();
    switch (iSysValue) {
        case SV_CXSCREEN:
            return size.cx;
        case SV_CYSCREEN:
            return size.cy;
        case SV_CXDBLCLK:
        case SV_CYDBLCLK:
            return 4;
        case SV_DBLCLKTIME:
            return 500;
        case SV_CYTITLEBAR:
            return kTitleBarHeight;
        case SV_CYMENU:
            return kMenuHeight;
        case SV_CXSIZEBORDER:
        case SV_CYSIZEBORDER:
            return kSizeBorder;
        case SV_CXDLGFRAME:
        case SV_CYDLGFRAME:
            return kDialogBorder;
        default:
            return 0;
    }
}

// --- presentation parameters --------------------------------------------------------

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr || (pbParam == nullptr && cbParam != 0)) {
        return FALSE;
    }
    pm::core::setPresParam(*w, id, pbParam, cbParam);
    pm::core::invalidate(*w, nullptr, true);  // the children inherit it
    desktop().callWindowProc(*w, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
    return TRUE;
}

// Answers the number of bytes copied, cut to the buffer: a 12-byte value with a cbBuf of 8 gives
// 8. A result of 0 can mean that no parameter was found, that its value is empty or that cbBuf is
// 0.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
    const pm::core::PresParam* p = pm::core::findPresParam(hwnd, id1, id2, (fs & QPF_NOINHERIT) == 0);
    if (p == nullptr) {
        return 0;
    }
    if (pulId != nullptr) {
        *pulId = p->id;
    }
    ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(p->value.size()));
    if (pbBuf != nullptr && n > 0) {
        std::memcpy(pbBuf, p->value.data(), n);
    }
    return n;
}

// Fails without a repaint or a message when there was nothing to remove. Otherwise the children
// are repainted too, since they may have inherited the value.
BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr || !pm::core::removePresParam(*w, id)) {
        return FALSE;
    }
    pm::core::invalidate(*w, nullptr, true);
    desktop().callWindowProc(*w, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
    return TRUE;
}
