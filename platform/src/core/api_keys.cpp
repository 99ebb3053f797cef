// The keyboard's state as a program asks for it.
#include "core/desktop.h"

namespace {

constexpr LONG kToggled = 0x0001;

}  // namespace

LONG WinGetKeyState(HWND, LONG vkey) {
    if (vkey == VK_CAPSLOCK) {
        return pm::core::desktop().capsLock() ? kToggled : 0;
    }
    return 0;
}
