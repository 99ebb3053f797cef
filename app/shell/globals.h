// The program's globals, one of each per process: the anchor block, where the
// program lives and keeps its profile, the one entry list, and the hook
// library with its two entry points.
#ifndef HKL_SHELL_GLOBALS_H
#define HKL_SHELL_GLOBALS_H

#include "entrylist.h"
#include "pm.h"

// DLL_SetHwnd of the hook library: the desktop and the window that is to
// receive the hot-key notifications.
typedef VOID(EXPENTRY* PFNSETHWND)(HWND hwndDesktop, HWND hwndNotify);

extern HAB hab;
extern char* programDirectory;  // owned by start-up for the whole run
extern char* profilePath;       // programDirectory, the separator and HKL.DAT
extern EntryList* entryList;    // from the client's WM_CREATE to its WM_DESTROY
extern HMODULE hmodHook;
extern PFNSETHWND pfnSetHwnd;
extern PFN pfnHook;
extern BOOL listFilled;  // the list box has been filled once
extern int keysMode;     // KEYS_ALL or KEYS_ENTRIES (options.h)
extern int againMode;    // AGAIN_STAY, AGAIN_NEXT or AGAIN_MINIMISE (entrylist.h)

// The private messages of the main client window are in hkl.h; the main
// window's class and title:
#define HKL_CLIENT_CLASS "TRV_HKL"
#define HKL_TITLE "Quintelbarrow"

#endif
