// Reaping the programs that the platform starts, so that none of them stays a
// zombie. Each child gets a small thread of its own that waits for it; nothing
// touches SIGCHLD, so the rest of the process may wait for its own children as
// it likes.
#pragma once

#include <sys/types.h>

namespace pm::host {

void reapWhenDone(pid_t pid);

}  // namespace pm::host
