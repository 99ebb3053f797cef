// The entry dialog: defines a new entry or changes the one under the list's
// cursor.
#ifndef HKL_SHELL_ENTRYDLG_H
#define HKL_SHELL_ENTRYDLG_H

#include "pm.h"

#define ENTRY_DIALOG_CHANGE 0
#define ENTRY_DIALOG_NEW 1

// What the next opening of the entry dialog does: ENTRY_DIALOG_NEW adds an
// entry, ENTRY_DIALOG_CHANGE changes the entry under the list's cursor. The
// commands set it just before they open the dialog.
extern int entryDialogMode;

// Closes with DID_OK after writing the entry, with DID_CANCEL (Cancel, Esc)
// without writing anything.
MRESULT EXPENTRY EntryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
