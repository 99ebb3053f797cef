// The default dialog procedure: the dialog's own default processing on top of
// the frame's.
//
// WM_COMMAND that the dialog procedure passes on dismisses the dialog with
// the command's id, as the real platform's default dialog procedure does; so
// a dialog whose procedure handles only some commands still closes on the
// others, among them DID_CANCEL from Esc and from a Cancel button (2).
// WM_CLOSE (the system menu's Close) dismisses with DID_CANCEL instead of
// ending the thread's message loop as it does for other windows. Alt+Space
// and Shift+Esc open the system menu, as in any frame. Keys the
// dialog keyboard does not use end here: they do not go on to the dialog's
// owner, whose input a modal dialog holds back.
#include "controls/frame.h"
#include "core/desktop.h"
#include "dialogs/keys.h"
#include "pmdlg.h"

using pm::core::desktop;
using pm::core::Window;

namespace {

MRESULT frameDefault(const Window& w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP base = w.cls != nullptr ? w.cls->proc : nullptr;
    if (base == nullptr || base == WinDefDlgProc) {
        base = WinDefWindowProc;
    }
    return base(w.hwnd, msg, mp1, mp2);
}

}  // namespace

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = desktop().find(hwndDlg);
    if (w == nullptr) {
        return nullptr;
    }
    switch (msg) {
        case WM_INITDLG:
            return MRFROMSHORT(FALSE);  // the platform gives the initial focus
        case WM_CHAR:
            if (pm::controls::offerSystemMenuKey(hwndDlg, mp1, mp2)) {
                return MRFROMSHORT(TRUE);
            }
            return MRFROMSHORT(pm::dialogs::dialogKey(hwndDlg, mp1, mp2) ? TRUE : FALSE);
        case WM_COMMAND:
            WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
            return nullptr;
        case WM_CLOSE:
            WinDismissDlg(hwndDlg, DID_CANCEL);
            return nullptr;
        default:
            return frameDefault(*w, msg, mp1, mp2);
    }
}
