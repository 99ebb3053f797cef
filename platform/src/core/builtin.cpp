/*
 * Collects the window classes announced by BuiltinClass constructors and registers them with the
 * desktop, followed by the host window class, when registerBuiltinClasses runs.
 */
#include "core/builtin.h"

#include <vector>

#include "core/desktop.h"
#include "core/hostwindow.h"

namespace pm::core {

namespace {

struct Registration {
    PCSZ name;
    PFNWP proc;
    ULONG style;
    ULONG cbWindowData;
};

std::vector<Registration>& registry() {
    // Created on first use, so BuiltinClass objects in other source files can add to it during
    // static initialization, whatever their order.
    static std::vector<Registration> classes;
    return classes;
}

}  // namespace

BuiltinClass::BuiltinClass(PCSZ name, PFNWP proc, ULONG style, ULONG cbWindowData) {
    registry().push_back({name, proc, style, cbWindowData});
}

void registerBuiltinClasses() {
    for (const Registration& r : registry()) {
        desktop().registerClass(r.name, r.proc, r.style, r.cbWindowData);
    }
    registerHostWindowClass();
}

}  // namespace pm::core
