// A hook module that lacks its hook: it exports DLL_SetHwnd as ordinal 1 and
// nothing as ordinal 2.
#include "pm.h"

extern "C" VOID EXPENTRY DLL_SetHwnd(HWND hwndDesktop, HWND hwndNotify);

VOID EXPENTRY DLL_SetHwnd(HWND hwndDesktop, HWND hwndNotify) {
    (void)hwndDesktop;
    (void)hwndNotify;
}

PM_MODULE_EXPORTS(PM_EXPORT(1, DLL_SetHwnd))
