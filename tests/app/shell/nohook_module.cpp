// A hook module that lacks one of its two entry points: built once without
// the hook (ordinal 2) and once without DLL_SetHwnd (ordinal 1), chosen by
// HKL_TEST_LACKS_ORDINAL.
#include "pm.h"

#if HKL_TEST_LACKS_ORDINAL == 2
extern "C" VOID EXPENTRY DLL_SetHwnd(HWND hwndDesktop, HWND hwndNotify);

VOID EXPENTRY DLL_SetHwnd(HWND hwndDesktop, HWND hwndNotify) {
    (void)hwndDesktop;
    (void)hwndNotify;
}

PM_MODULE_EXPORTS(PM_EXPORT(1, DLL_SetHwnd))
#else
extern "C" BOOL EXPENTRY DLL_Hook(HAB hab, PQMSG pqmsg);

BOOL EXPENTRY DLL_Hook(HAB hab, PQMSG pqmsg) {
    (void)hab;
    (void)pqmsg;
    return FALSE;
}

PM_MODULE_EXPORTS(PM_EXPORT(2, DLL_Hook))
#endif
