// The user's manual viewer: shows HKL.DOC from the program's directory in an
// editable field; what the user types there is not kept.
#ifndef HKL_SHELL_MANUALDLG_H
#define HKL_SHELL_MANUALDLG_H

#include "pm.h"

// Closes with the id of the command it receives: 1 for Ok, 2 for Esc.
MRESULT EXPENTRY ManualDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
