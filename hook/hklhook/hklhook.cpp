// HKLHOOK: the system input hook of the hot-key launcher.
//
// The program hands its notification window to DLL_SetHwnd and installs
// DLL_Hook on the system input queue. From then on the window manager calls
// DLL_Hook for every message that any queue of the desktop retrieves; the
// hook takes the Ctrl+Shift key presses away from their windows and posts
// them to the notification window as UM_HOTKEY. It runs for every message of
// every queue, so it allocates nothing, calls no runtime library and takes no
// lock.
#include "hklhook.h"

#include <atomic>

#include "pm.h"

extern "C" {
VOID EXPENTRY DLL_SetHwnd(HWND hwndNewDesktop, HWND hwndNotify);
BOOL EXPENTRY DLL_Hook(HAB hab, PQMSG pqmsg);
ULONG EXPENTRY DLL_InitTerm(HMODULE hmod, ULONG flag);
}

namespace {

// A key press is a hot key when all of these flags are set ...
constexpr ULONG HOTKEY_FLAGS = KC_SCANCODE | KC_SHIFT | KC_CTRL;
// ... and mp2 is at most this: no virtual key, and a character up to 0xFFFA.
constexpr ULONG HOTKEY_MAX_MP2 = 0xFFFA;
// Asks for the parent of the window it is addressed to to be minimised.
constexpr ULONG MSG_MINIMIZE_PARENT = 0x0419;

// The module's data. It is one instance for every process of the desktop:
// all of a desktop's processes live in the one host process, so this single
// copy is what the hook reads in each of them, as a shared data segment
// would be. The host writes both handles, before it installs the hook; the
// hook then reads hwndHKL from whichever thread retrieves a message, hence
// atomic words (plain loads and stores of 32 bits, no lock).
std::atomic<HWND> hwndDesktop{NULLHANDLE};
std::atomic<HWND> hwndHKL{NULLHANDLE};
static_assert(std::atomic<HWND>::is_always_lock_free);

// Runs DLL_InitTerm when the module is first loaded, as the platform does for
// a module that initialises once for all processes.
__attribute__((constructor)) void initializeModule() {
    (void)DLL_InitTerm(NULLHANDLE, 0);
}

}  // namespace

ULONG EXPENTRY DLL_InitTerm(HMODULE hmod, ULONG flag) {
    (void)hmod;
    (void)flag;
    return 1;
}

VOID EXPENTRY DLL_SetHwnd(HWND hwndNewDesktop, HWND hwndNotify) {
    hwndDesktop.store(hwndNewDesktop, std::memory_order_relaxed);
    hwndHKL.store(hwndNotify, std::memory_order_relaxed);
}

BOOL EXPENTRY DLL_Hook(HAB hab, PQMSG pqmsg) {
    (void)hab;
    if (pqmsg->msg == WM_CHAR) {
        const ULONG flags = LONGFROMMP(pqmsg->mp1);
        if ((flags & HOTKEY_FLAGS) == HOTKEY_FLAGS && (flags & KC_KEYUP) == 0 &&
            LONGFROMMP(pqmsg->mp2) <= HOTKEY_MAX_MP2) {
            // Consumed whether or not the post succeeds.
            WinPostMsg(hwndHKL.load(std::memory_order_relaxed), UM_HOTKEY, pqmsg->mp1, pqmsg->mp2);
            return TRUE;
        }
    }
    if (pqmsg->msg == MSG_MINIMIZE_PARENT) {
        WinSetWindowPos(WinQueryWindow(pqmsg->hwnd, QW_PARENT), HWND_BOTTOM, 0, 0, 0, 0, SWP_MINIMIZE);
        return TRUE;
    }
    return FALSE;
}

PM_MODULE_EXPORTS(PM_EXPORT(1, DLL_SetHwnd), PM_EXPORT(2, DLL_Hook))
