#include "globals.h"

#include "options.h"

HAB hab = NULLHANDLE;
char* programDirectory = nullptr;
char* profilePath = nullptr;
EntryList* entryList = nullptr;
HMODULE hmodHook = NULLHANDLE;
PFNSETHWND pfnSetHwnd = nullptr;
PFN pfnHook = nullptr;
BOOL listFilled = FALSE;
int keysMode = KEYS_ALL;
int againMode = AGAIN_STAY;
