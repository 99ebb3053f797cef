// The program's message boxes, the dialog procedure that they share with the
// product information dialog, and the rule that centres the program's
// dialogs on the screen.
#ifndef HKL_SHELL_MESSAGEBOX_H
#define HKL_SHELL_MESSAGEBOX_H

#include "pm.h"

// The screen's size in pixels. 0 until the main client window's WM_CREATE
// fills them; every dialog of the program comes after that.
extern LONG screenWidth;
extern LONG screenHeight;

// Shows text in a modal box titled title and answers the id of the button
// that closed it. Style MB_YESNOCANCEL (5) shows the query box, which answers
// 1 for Yes, 7 for No and 2 for Cancel; every other style shows the notice
// box, which answers 1 for Ok. Esc closes either with 2. A null owner stands
// for the desktop.
ULONG messageBox(HWND owner, PCSZ text, PCSZ title, USHORT style);

// Centres the dialog on the screen when it opens and closes it with the id
// of whatever command it receives.
MRESULT EXPENTRY SimpleDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Moves a dialog, without changing its size or z-order, to
// ((screenWidth - width) / 2, (screenHeight - height) / 2): a dialog larger
// than the screen overhangs both edges equally.
void centreDialog(HWND hwnd);

#endif
