// The main window's client: a list box of the entries that fills it, and the
// handling of hot keys, picks in the list and menu commands.
#ifndef HKL_SHELL_MAINWINDOW_H
#define HKL_SHELL_MAINWINDOW_H

#include "pm.h"

MRESULT EXPENTRY MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
