/*
 * Holds shared state, empty until start-up and the client window fill it.
 */
#include "globals.h"

HAB hab = NULLHANDLE;
char* programDirectory = nullptr;
char* profilePath = nullptr;
EntryList* entryList = nullptr;
HMODULE hmodHook = NULLHANDLE;
PFNSETHWND pfnSetHwnd = nullptr;
PFN pfnHook = nullptr;
BOOL listFilled = FALSE;
