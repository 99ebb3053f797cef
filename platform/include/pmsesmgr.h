// Session manager: starting programs as sessions of their own.
#ifndef PM_PMSESMGR_H
#define PM_PMSESMGR_H

#include "pmdef.h"

#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1

#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1

#define SSF_TRACEOPT_NONE 0
#define SSF_TRACEOPT_TRACE 1
#define SSF_TRACEOPT_TRACEALL 2

#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1

#define SSF_TYPE_DEFAULT 0
#define SSF_TYPE_FULLSCREEN 1
#define SSF_TYPE_WINDOWABLEVIO 2
#define SSF_TYPE_PM 3
#define SSF_TYPE_VDM 4
#define SSF_TYPE_GROUP 5
#define SSF_TYPE_DLL 6
#define SSF_TYPE_WINDOWEDVDM 7

#define SSF_CONTROL_VISIBLE 0x0000
#define SSF_CONTROL_INVISIBLE 0x0001
#define SSF_CONTROL_MAXIMIZE 0x0002
#define SSF_CONTROL_MINIMIZE 0x0004
#define SSF_CONTROL_NOAUTOCLOSE 0x0008
#define SSF_CONTROL_SETPOS 0x8000

#define ERROR_SMG_INVALID_PROGRAM_TYPE 349
#define ERROR_SMG_INVALID_SESSION_ID 369
#define ERROR_SMG_START_IN_BACKGROUND 457
// Codes of this platform: the host lacks the program that a session type
// runs in.
#define ERROR_SMG_NO_TERMINAL_EMULATOR 1800
#define ERROR_SMG_NO_DOS_EMULATOR 1801

// Length counts the bytes of the record in its original 32-bit layout, up to
// and including the last field that the caller fills; later fields are not
// read. These are the two lengths in use.
#define STARTDATA_LENGTH_THROUGH_INITYSIZE 50
#define STARTDATA_LENGTH_FULL 60

typedef struct _STARTDATA {
    USHORT Length;
    USHORT Related;
    USHORT FgBg;
    USHORT TraceOpt;
    PSZ PgmTitle;
    PSZ PgmName;
    PBYTE PgmInputs;
    PBYTE TermQ;
    PBYTE Environment;
    USHORT InheritOpt;
    USHORT SessionType;
    PSZ IconFile;
    ULONG PgmHandle;
    USHORT PgmControl;
    USHORT InitXPos;
    USHORT InitYPos;
    USHORT InitXSize;
    USHORT InitYSize;
    USHORT Reserved;
    PSZ ObjectBuffer;
    ULONG ObjectBuffLen;
} STARTDATA, *PSTARTDATA;

PM_BEGIN_DECLS

PMAPI APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);

PM_END_DECLS

#endif
