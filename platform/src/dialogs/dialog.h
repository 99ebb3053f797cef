// What a dialog window keeps beyond its frame: the result it was dismissed
// with, and the modal loop that runs it.
//
// A dialog is a WC_FRAME window whose procedure is the dialog procedure;
// WinDefDlgProc adds the dialog's own default processing to the frame's.
#pragma once

#include "core/window.h"
#include "pmdlg.h"

namespace pm::dialogs {

// One WinProcessDlg in progress. It lives on that call's stack, so that the
// loop ends properly even when the dialog window goes away inside it.
struct ModalRun {
    bool done = false;
    ULONG result = DID_ERROR;
    HWND disabledOwner = NULLHANDLE;  // the owner's top-level window that this run disabled
};

struct DialogState : core::WindowExtension {
    ULONG result = DID_ERROR;
    // Dismissed while no modal loop ran (in WM_INITDLG, say): the next
    // WinProcessDlg returns the result at once.
    bool dismissedEarly = false;
    ModalRun* run = nullptr;
};

DialogState* dialogState(HWND hwnd);

// Gives the owner back its input, if this run took it away.
void releaseOwner(ModalRun& run);

}  // namespace pm::dialogs
