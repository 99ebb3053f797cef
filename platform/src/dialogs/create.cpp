// Making a dialog from its template: WinCreateDlg and WinLoadDlg.
//
// The frame comes first, hidden, with the frame controls that the template's
// frame flags ask for; then the controls in template order, each with the
// dialog as parent and owner. Positions and sizes are dialog units. The
// template's size is the area inside the frame, where the controls lie: they
// reach up to its top edge, so the frame is that area with the border and
// the title bar around it, and a control's position counts from the area's
// lower left corner. The frame's position counts from the lower left corner
// of the parent (with FS_SCREENALIGN, of the screen). Then the procedure
// hears WM_INITDLG, and a dialog whose template has WS_VISIBLE is shown.
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/frame.h"
#include "core/desktop.h"
#include "core/lifecycle.h"
#include "core/monitors.h"
#include "dialogs/dialog.h"
#include "dialogs/items.h"

using pm::core::desktop;
using pm::core::Window;

namespace {

LONG unitsX(LONG units) {
    return units * PM_DLGUNIT_CX;
}
LONG unitsY(LONG units) {
    return units * PM_DLGUNIT_CY;
}

// A block of presentation parameters as WinCreateWindow takes it; empty for
// none. The bytes come from operator new, aligned for the block's header.
std::vector<BYTE> presParamBlock(PCPRESPARAMDEF params, ULONG count) {
    std::vector<BYTE> block;
    if (params == nullptr || count == 0) {
        return block;
    }
    block.resize(sizeof(ULONG));
    auto append = [&](const void* bytes, size_t n) {
        const auto* p = static_cast<const BYTE*>(bytes);
        block.insert(block.end(), p, p + n);
    };
    for (ULONG i = 0; i < count; ++i) {
        const PRESPARAMDEF& param = params[i];
        if (param.pv == nullptr && param.cb != 0) {
            continue;
        }
        append(&param.id, sizeof param.id);
        append(&param.cb, sizeof param.cb);
        append(param.pv, param.cb);
    }
    auto cb = static_cast<ULONG>(block.size() - sizeof(ULONG));
    std::memcpy(block.data(), &cb, sizeof cb);
    return block;
}

PVOID blockOrNull(std::vector<BYTE>& block) {
    return block.empty() ? nullptr : block.data();
}

// A control's id: a template item without one (DID_NONE) gets 65535, as
// every window id is 16 bits.
ULONG itemId(ULONG id) {
    return id == DID_NONE || id > 0xFFFF ? 0xFFFF : id;
}

POINTL dialogOrigin(HWND parent, const DLGTEMPLATEDEF& t) {
    POINTL origin{unitsX(t.x), unitsY(t.y)};
    if ((t.flStyle & FS_SCREENALIGN) && parent != HWND_DESKTOP) {
        WinMapWindowPoints(HWND_DESKTOP, parent, &origin, 1);
    }
    return origin;
}

bool createItems(HWND dlg, const DLGTEMPLATEDEF& t, const pm::controls::FrameInsets& inside) {
    for (ULONG i = 0; i < t.cItems; ++i) {
        const DLGITEMDEF& item = t.aItems[i];
        std::vector<BYTE> params = presParamBlock(item.aPresParams, item.cPresParams);
        // Each control goes in front of the ones before it: see dialogs/items.h.
        HWND hwnd =
            WinCreateWindow(dlg, item.pszClass, item.pszText, item.flStyle, inside.left + unitsX(item.x),
                            inside.bottom + unitsY(item.y), unitsX(item.cx), unitsY(item.cy), dlg, HWND_TOP,
                            itemId(item.id), nullptr, blockOrNull(params));
        if (hwnd == NULLHANDLE) {
            return false;
        }
    }
    return true;
}

// The title bar and the other frame controls stay in front of the controls.
void raiseFrameControls(HWND dlg) {
    Window* frame = desktop().find(dlg);
    if (frame == nullptr) {
        return;
    }
    std::vector<HWND> children = frame->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window* c = desktop().find(*it);
        if (c != nullptr && pm::dialogs::isFrameControlId(c->id)) {
            pm::core::placeInZOrder(*c, HWND_TOP);
        }
    }
}

// The first tab stop that can take the focus; failing that, the first
// control other than a static; failing that, the dialog itself.
HWND initialFocus(HWND dlg) {
    std::vector<HWND> items = pm::dialogs::itemsOf(dlg);
    for (HWND item : items) {
        if ((WinQueryWindowULong(item, QWL_STYLE) & WS_TABSTOP) && pm::dialogs::canTakeFocus(item)) {
            return item;
        }
    }
    for (HWND item : items) {
        if (!(pm::dialogs::dialogCode(item) & DLGC_STATIC) && pm::dialogs::canTakeFocus(item)) {
            return item;
        }
    }
    return dlg;
}

// A dialog on the desktop goes on its owner's monitor (the primary for a
// dialog of the desktop's own): where the program placed it, unless that
// reaches onto another monitor; then at the same place on the owner's
// monitor as the program chose on the whole screen.
void putOnOwnersMonitor(HWND dlg) {
    auto& d = desktop();
    Window* w = d.find(dlg);
    if (w == nullptr || w->parent != HWND_DESKTOP) {
        return;
    }
    const std::vector<pm::presenter::Monitor> monitors = pm::core::monitors();
    const pm::presenter::Monitor* monitor = nullptr;
    Window* owner = d.find(d.topLevelOf(w->owner));
    if (owner != nullptr && owner->parent == HWND_DESKTOP) {
        monitor = &pm::core::monitorOf(RECTL{owner->x, owner->y, owner->x + owner->cx, owner->y + owner->cy},
                                       monitors);
    } else {
        monitor = &pm::core::monitorOf(RECTL{}, monitors);  // the primary
    }
    const POINTL at = pm::core::placeOnMonitor(RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy}, *monitor,
                                               monitors, d.presenter().screenSize());
    if (at.x != w->x || at.y != w->y) {
        WinSetWindowPos(dlg, NULLHANDLE, at.x, at.y, 0, 0, SWP_MOVE);
    }
}

// Where the focus goes when the procedure left it to the platform. A dialog
// that is not shown yet keeps it as the window to focus when it is.
void giveInitialFocus(HWND dlg, HWND target, bool show) {
    if (show) {
        WinSetWindowPos(dlg, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW);
        pm::dialogs::focusItem(target);
        return;
    }
    if (Window* w = desktop().find(dlg)) {
        w->lastFocus = target == dlg ? NULLHANDLE : target;
    }
    if (target != dlg && (pm::dialogs::dialogCode(target) & DLGC_ENTRYFIELD)) {
        WinSendMsg(target, EM_SETSEL, MPFROM2SHORT(0, 0xFFFF), nullptr);
    }
}

}  // namespace

HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PCDLGTEMPLATEDEF pdlgt,
                  PVOID pCreateParams) {
    if (pdlgt == nullptr || (pdlgt->aItems == nullptr && pdlgt->cItems != 0)) {
        return NULLHANDLE;
    }
    const DLGTEMPLATEDEF& t = *pdlgt;
    HWND parent = hwndParent == NULLHANDLE ? HWND_DESKTOP : hwndParent;
    FRAMECDATA fcd{};
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = t.flCreateFlags;
    fcd.idResources = t.id;
    std::vector<BYTE> params = presParamBlock(t.aPresParams, t.cPresParams);
    POINTL origin = dialogOrigin(parent, t);
    const pm::controls::FrameInsets inside = pm::controls::frameInsets(t.flStyle, t.flCreateFlags);
    HWND dlg = WinCreateWindow(
        parent, WC_FRAME, t.pszTitle != nullptr ? t.pszTitle : "", t.flStyle & ~WS_VISIBLE, origin.x,
        origin.y, inside.left + unitsX(t.cx) + inside.right, inside.bottom + unitsY(t.cy) + inside.top,
        hwndOwner, HWND_TOP, t.id, &fcd, blockOrNull(params));
    Window* w = desktop().find(dlg);
    if (w == nullptr) {
        return NULLHANDLE;
    }
    w->dialog = std::make_unique<pm::dialogs::DialogState>();
    w->proc = pfnDlgProc != nullptr ? pfnDlgProc : WinDefDlgProc;

    if (!createItems(dlg, t, inside)) {
        WinDestroyWindow(dlg);  // a dialog without all of its controls would not work as designed
        return NULLHANDLE;
    }
    raiseFrameControls(dlg);

    HWND target = initialFocus(dlg);
    bool focusSet = WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(target), pCreateParams) != nullptr;
    pm::dialogs::DialogState* state = pm::dialogs::dialogState(dlg);
    if (state == nullptr) {
        return NULLHANDLE;  // the procedure destroyed it
    }
    putOnOwnersMonitor(dlg);
    bool show = (t.flStyle & WS_VISIBLE) && !state->dismissedEarly;
    if (!focusSet && desktop().find(target) != nullptr) {
        giveInitialFocus(dlg, target, show);
    }
    if (show) {
        WinSetWindowPos(dlg, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE);
    }
    return dlg;
}

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
    const PMRESOURCE* resource = PmFindResource(hmod, RT_DIALOG, idDlg);
    if (resource == nullptr || resource->pv == nullptr) {
        return NULLHANDLE;
    }
    return WinCreateDlg(hwndParent, hwndOwner, pfnDlgProc, static_cast<PCDLGTEMPLATEDEF>(resource->pv),
                        pCreateParams);
}
