// The window classes that the platform itself provides (frame, title bar,
// list box, buttons, ...). Each class's source file registers itself with a
// BuiltinClass object; WinInitialize makes them all known.
#pragma once

#include "pmwin.h"

namespace pm::core {

struct BuiltinClass {
    BuiltinClass(PCSZ name, PFNWP proc, ULONG style, ULONG cbWindowData);
};

void registerBuiltinClasses();

// Window words that every built-in class has: room for a pointer at QWL_USER.
inline constexpr ULONG kBuiltinWindowWords = 8;

}  // namespace pm::core
