// The switch list: our own task-list frames and the host's windows, in the
// order they joined it.
#include <algorithm>
#include <cstring>

#include "core/desktop.h"
#include "core/hostwindow.h"
#include "pmdos.h"
#include "pmshapi.h"

using pm::core::desktop;
using pm::core::SwitchItem;

namespace {

// Clears the whole record first, so whatever is not set here reads as zero. The title is cut to
// one byte less than the array, which leaves room for the terminator even under the longest title.
void fill(const SwitchItem& item, SWCNTRL& out) {
    out = SWCNTRL{};
    out.hwnd = item.hwnd;
    out.idProcess = item.pid;
    out.uchVisibility = item.visibility;
    out.fbJump = item.jump;
    size_t n = std::min(item.title.size(), sizeof out.szSwtitle - 1);
    std::memcpy(out.szSwtitle, item.title.data(), n);
    out.szSwtitle[n] = '\0';
}

}  // namespace

// With a null buffer or a length of 0 this only reports how many entries the list has; otherwise
// it returns how many were copied, which can be fewer.
ULONG WinQuerySwitchList(HAB, PSWBLOCK pswblk, ULONG usDataLength) {
    const auto& items = desktop().switchList();
    if (pswblk == nullptr || usDataLength == 0) {
        return static_cast<ULONG>(items.size());
    }
    // A buffer too short for even the count is left untouched.
    if (usDataLength < sizeof(ULONG)) {
        return 0;
    }
    // As many whole items as the buffer holds behind the count.
    size_t room = (usDataLength - offsetof(SWBLOCK, aswentry)) / sizeof(SWENTRY);
    // With room for 3 entries and 5 items in the list, the first 3 are copied and both the count
    // and the result are 3.
    size_t n = std::min(room, items.size());
    for (size_t i = 0; i < n; ++i) {
        pswblk->aswentry[i].hswitch = items[i].hswitch;
        fill(items[i], pswblk->aswentry[i].swctl);
    }
    pswblk->cswentry = static_cast<ULONG>(n);
    return static_cast<ULONG>(n);
}

// An entry whose window can no longer be found is answered like an unknown handle.
ULONG WinSwitchToProgram(HSWITCH hswitch) {
    SwitchItem* item = desktop().switchItem(hswitch);
    if (item == nullptr || desktop().find(item->hwnd) == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    HWND hwnd = item->hwnd;
    if (pm::core::isHostWindow(hwnd)) {
        // Another application's window: only the host can bring it forward;
        // the presenter reports the activation back when it happens.
        auto& presenter = desktop().presenter();
        bool minimized = (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) != 0;
        // Restoring comes before activating, and if it fails the activation is not asked for.
        if (minimized && !presenter.restoreHostWindow(hwnd)) {
            return ERROR_INVALID_HANDLE;
        }
        return presenter.activateHostWindow(hwnd) ? NO_ERROR : ERROR_INVALID_HANDLE;
    }
    ULONG fl = SWP_ACTIVATE | SWP_ZORDER | SWP_SHOW;
    if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) {
        fl |= SWP_RESTORE;
    }
    // The zeros for position and size have no effect, because fl holds neither SWP_MOVE nor
    // SWP_SIZE.
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, fl);
    return NO_ERROR;
}

// The window decides when one is given; pid counts only when hwnd is NULLHANDLE. If a process has
// several entries, the one that joined the list first is returned.
HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid) {
    for (const SwitchItem& item : desktop().switchList()) {
        if ((hwnd != NULLHANDLE && item.hwnd == hwnd) || (hwnd == NULLHANDLE && item.pid == pid)) {
            return item.hswitch;
        }
    }
    return NULLHANDLE;
}

// The caller gets a copy: edits to it reach the list only through WinChangeSwitchEntry.
ULONG WinQuerySwitchEntry(HSWITCH hswitch, PSWCNTRL pswctl) {
    SwitchItem* item = desktop().switchItem(hswitch);
    if (item == nullptr || pswctl == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    fill(*item, *pswctl);
    return NO_ERROR;
}

// A visibility or jump value of 0 is replaced by SWL_VISIBLE or SWL_JUMPABLE. The title is
// measured with strnlen, since it may fill its array without a terminator.
HSWITCH WinAddSwitchEntry(PSWCNTRL pswctl) {
    if (pswctl == nullptr) {
        return NULLHANDLE;
    }
    SwitchItem item;
    item.hwnd = pswctl->hwnd;
    item.pid = pswctl->idProcess;
    item.title = std::string(pswctl->szSwtitle, strnlen(pswctl->szSwtitle, sizeof pswctl->szSwtitle));
    item.visibility = pswctl->uchVisibility != 0 ? pswctl->uchVisibility : SWL_VISIBLE;
    item.jump = pswctl->fbJump != 0 ? pswctl->fbJump : SWL_JUMPABLE;
    return desktop().addSwitchItem(item);
}

ULONG WinRemoveSwitchEntry(HSWITCH hswitch) {
    return desktop().removeSwitchItem(hswitch) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

// Overwrites every field taken from pswctl, so a caller that wants to change one of them should
// start from WinQuerySwitchEntry. Unlike in WinAddSwitchEntry, a 0 in visibility or jump is stored
// as it is.
ULONG WinChangeSwitchEntry(HSWITCH hswitch, PSWCNTRL pswctl) {
    SwitchItem* item = desktop().switchItem(hswitch);
    if (item == nullptr || pswctl == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    item->hwnd = pswctl->hwnd;
    item->pid = pswctl->idProcess;
    item->title = std::string(pswctl->szSwtitle, strnlen(pswctl->szSwtitle, sizeof pswctl->szSwtitle));
    item->title.resize(std::min<size_t>(item->title.size(), MAXNAMEL));
    item->visibility = pswctl->uchVisibility;
    item->jump = pswctl->fbJump;
    return NO_ERROR;
}
