// Shell services: the switch list (the desktop's list of running programs).
#ifndef PM_PMSHAPI_H
#define PM_PMSHAPI_H

#include "pmdef.h"

#define MAXNAMEL 60

typedef LHANDLE HPROGRAM;

// uchVisibility
#define SWL_INVISIBLE 0x01
#define SWL_GRAYED 0x02
#define SWL_VISIBLE 0x04
// fbJump
#define SWL_NOTJUMPABLE 0x01
#define SWL_JUMPABLE 0x02

typedef struct _SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    HPROGRAM hprog;
    PID idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
} SWCNTRL, *PSWCNTRL;

typedef struct _SWENTRY {
    HSWITCH hswitch;
    SWCNTRL swctl;
} SWENTRY, *PSWENTRY;

typedef struct _SWBLOCK {
    ULONG cswentry;
    SWENTRY aswentry[1];
} SWBLOCK, *PSWBLOCK;

PM_BEGIN_DECLS

// Without a buffer (or with length 0) answers the number of items; otherwise
// fills as many items as fit and answers how many it filled.
PMAPI ULONG WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG usDataLength);
PMAPI ULONG WinSwitchToProgram(HSWITCH hswitch);
PMAPI HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid);
PMAPI ULONG WinQuerySwitchEntry(HSWITCH hswitch, PSWCNTRL pswctl);
PMAPI HSWITCH WinAddSwitchEntry(PSWCNTRL pswctl);
PMAPI ULONG WinRemoveSwitchEntry(HSWITCH hswitch);
PMAPI ULONG WinChangeSwitchEntry(HSWITCH hswitch, PSWCNTRL pswctl);

PM_END_DECLS

#endif
