// A message trace around every dispatch and send, written to standard error
// when PMLINUX_TRACE is set: the one place to watch the message flow.
#pragma once

#include "pmwin.h"

namespace pm::core {

bool traceEnabled();

class TraceScope {
  public:
    TraceScope(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const char* how);
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

  private:
    bool active_;
};

}  // namespace pm::core
