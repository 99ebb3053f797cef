// The input hook chain of the system queue.
#include "core/desktop.h"

using pm::core::desktop;

BOOL WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod) {
    // Only the system queue's input hook is offered: it sees every message
    // that any queue of the desktop hands out.
    if (hab == NULLHANDLE || hmq != NULLHANDLE || iHook != HK_INPUT || pfnHook == nullptr) {
        return FALSE;
    }
    // The first hook takes the system-wide keys from the host, which may
    // refuse them (another program holds them): see Desktop::setHook.
    return desktop().setHook(reinterpret_cast<PFNINPUTHOOK>(pfnHook), hmod) ? TRUE : FALSE;
}

BOOL WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod) {
    if (hab == NULLHANDLE || hmq != NULLHANDLE || iHook != HK_INPUT || pfnHook == nullptr) {
        return FALSE;
    }
    // A hook that is not installed (one whose WinSetHook failed, or one
    // released before) leaves nothing to release: that is no failure, and the
    // hooks that are installed stay as they are.
    desktop().releaseHook(reinterpret_cast<PFNINPUTHOOK>(pfnHook), hmod);
    return TRUE;
}

BOOL WinSetHookKeys(HAB hab, ULONG flKeys, PCSZ pszKeys) {
    if (hab == NULLHANDLE) {
        return FALSE;
    }
    switch (flKeys) {
        case HOOKKEYS_ALL:
            desktop().setHookKeys(pm::core::HookKeySet::all());
            return TRUE;
        case HOOKKEYS_LISTED:
            // An empty list is a set all the same: no Ctrl+Shift key at all.
            desktop().setHookKeys(pm::core::HookKeySet::listed(pszKeys != nullptr ? pszKeys : ""));
            return TRUE;
        default:
            return FALSE;
    }
}
