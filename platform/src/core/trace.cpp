/*
 * Prints a line per traced message, indented two spaces for each enclosing scope on the same
 * thread.
 */
#include "core/trace.h"

#include <cstdio>
#include <cstdlib>

namespace pm::core {

namespace {
thread_local int depth = 0;
}

bool traceEnabled() {
    // Read once; later changes to the environment have no effect.
    static const bool enabled = std::getenv("PMLINUX_TRACE") != nullptr;
    return enabled;
}

TraceScope::TraceScope(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const char* how)
    : active_(traceEnabled()) {
    if (!active_) {
        return;
    }
    std::fprintf(stderr, "pm: %*s%s %08x msg %04x mp1 %08lx mp2 %08lx\n", depth * 2, "", how, hwnd, msg,
                 static_cast<unsigned long>(LONGFROMMP(mp1)), static_cast<unsigned long>(LONGFROMMP(mp2)));
    ++depth;
}

TraceScope::~TraceScope() {
    // Only a scope that raised the depth lowers it.
    if (active_) {
        --depth;
    }
}

}  // namespace pm::core
