// Sleeping, through the presenter: a real sleep under X11, the virtual clock
// on the headless desktop.
#include "core/desktop.h"
#include "pmdos.h"

APIRET DosSleep(ULONG msec) {
    pm::core::desktop().presenter().sleep(msec);
    return NO_ERROR;
}
