// Running a dialog modally: WinProcessDlg, WinDismissDlg and WinDlgBox.
//
// The modal loop is an ordinary message loop on the dialog's thread, so every
// posted message of that thread goes on being dispatched, to every window,
// while the dialog is open. Only input is kept from the owner: its top-level
// window is disabled for the run (the core refuses input to a disabled window
// and to everything inside it), and enabled again when the dialog is
// dismissed, before the dialog hides, so that the activation goes back to it.
//
// The loop ends on WinDismissDlg, on WM_QUIT (which it posts again, so that
// the loop around it ends too) and when the dialog window is destroyed.
#include "core/desktop.h"
#include "dialogs/dialog.h"

using pm::core::desktop;
using pm::core::Window;
using pm::dialogs::DialogState;
using pm::dialogs::ModalRun;

namespace pm::dialogs {

DialogState* dialogState(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    return w == nullptr ? nullptr : dynamic_cast<DialogState*>(w->dialog.get());
}

void releaseOwner(ModalRun& run) {
    if (run.disabledOwner != NULLHANDLE) {
        WinEnableWindow(run.disabledOwner, TRUE);
        run.disabledOwner = NULLHANDLE;
    }
}

}  // namespace pm::dialogs

namespace {

// The owner's top-level window, disabled for the run unless it already is
// (by an outer dialog of the same owner, which then also enables it again).
HWND disableOwner(const Window& dlg) {
    if (dlg.owner == NULLHANDLE) {
        return NULLHANDLE;
    }
    HWND top = desktop().topLevelOf(dlg.owner);
    if (top == NULLHANDLE || top == dlg.hwnd || !WinIsWindowEnabled(top)) {
        return NULLHANDLE;
    }
    WinEnableWindow(top, FALSE);
    return top;
}

}  // namespace

ULONG WinProcessDlg(HWND hwndDlg) {
    Window* w = desktop().find(hwndDlg);
    DialogState* state = pm::dialogs::dialogState(hwndDlg);
    if (w == nullptr || state == nullptr || state->run != nullptr) {
        return DID_ERROR;
    }
    if (state->dismissedEarly) {
        state->dismissedEarly = false;
        return state->result;
    }
    HAB hab = WinQueryAnchorBlock(hwndDlg);
    HMQ hmq = w->hmq;
    ModalRun run;
    state->run = &run;
    run.disabledOwner = disableOwner(*w);
    WinSetWindowPos(hwndDlg, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE);

    QMSG qmsg{};
    bool quit = false;
    while (!run.done) {
        if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            quit = qmsg.msg == WM_QUIT;
            break;
        }
        WinDispatchMsg(hab, &qmsg);
        if (desktop().find(hwndDlg) == nullptr) {
            break;  // destroyed inside the loop; its state went with it
        }
    }

    HWND owner = run.disabledOwner;
    pm::dialogs::releaseOwner(run);
    if (owner != NULLHANDLE && WinQueryActiveWindow(HWND_DESKTOP) == NULLHANDLE) {
        // The dialog went while its owner could not take the activation.
        WinSetActiveWindow(HWND_DESKTOP, owner);
    }
    if ((state = pm::dialogs::dialogState(hwndDlg)) != nullptr) {
        state->run = nullptr;
        if (!run.done) {
            // Ended without a dismissal: treat it as one, after the owner
            // can take the activation back.
            state->result = quit ? DID_CANCEL : DID_ERROR;
            WinShowWindow(hwndDlg, FALSE);
        }
    }
    if (quit) {
        WinPostQueueMsg(hmq, WM_QUIT, qmsg.mp1, qmsg.mp2);
    }
    if (run.done) {
        return run.result;
    }
    return quit ? DID_CANCEL : DID_ERROR;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    DialogState* state = pm::dialogs::dialogState(hwndDlg);
    if (state == nullptr) {
        return FALSE;
    }
    state->result = usResult;
    if (state->run != nullptr) {
        state->run->done = true;
        state->run->result = usResult;
        pm::dialogs::releaseOwner(*state->run);
    } else {
        state->dismissedEarly = true;
    }
    WinShowWindow(hwndDlg, FALSE);
    return TRUE;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
    HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (dlg == NULLHANDLE) {
        return DID_ERROR;
    }
    ULONG result = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    return result;
}
