// Control program services: modules, the current drive and directory, and
// sleeping; with the platform's return codes.
#ifndef PM_PMDOS_H
#define PM_PMDOS_H

#include "pmdef.h"

#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DRIVE 15
#define ERROR_NOT_READY 21
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_INVALID_ORDINAL 182
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_FILENAME_EXCED_RANGE 206

// A module's table of exports. ELF has no ordinals, so a module declares each
// export with its ordinal and name through PM_MODULE_EXPORTS, and
// DosQueryProcAddr resolves through that table.
typedef struct _PMEXPORT {
    ULONG ordinal;
    PCSZ pszName;
    PFN pfn;
} PMEXPORT;
typedef const PMEXPORT* PCPMEXPORT;

typedef struct _PMEXPORTTABLE {
    ULONG cExports;
    PCPMEXPORT aExports;
} PMEXPORTTABLE;

// The symbol under which a module publishes its export table.
#define PM_EXPORT_TABLE_SYMBOL "PmModuleExports"

#define PM_EXPORT(ordinal, fn) \
    { (ordinal), #fn, (PFN)(fn) }

// Declares the exports of a module, for example
//   PM_MODULE_EXPORTS(PM_EXPORT(1, DLL_SetHwnd), PM_EXPORT(2, DLL_Hook))
#define PM_MODULE_EXPORTS(...)                                                                 \
    static const PMEXPORT pmModuleExportList[] = {__VA_ARGS__};                                \
    PM_EXTERN_C __attribute__((visibility("default"))) const PMEXPORTTABLE PmModuleExports = { \
        (ULONG)(sizeof(pmModuleExportList) / sizeof(pmModuleExportList[0])), pmModuleExportList};

PM_BEGIN_DECLS

PMAPI APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod);
PMAPI APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PPFN ppfn);
PMAPI APIRET DosFreeModule(HMODULE hmod);
PMAPI APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCH pch);

// Drives are numbered 1 (A:) to 26 (Z:).
PMAPI APIRET DosSetDefaultDisk(ULONG disknum);
PMAPI APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
PMAPI APIRET DosSetCurrentDir(PCSZ pszDir);
PMAPI APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);

PMAPI APIRET DosSleep(ULONG msec);

PM_END_DECLS

#endif
