// Workplace services: desktop objects, and the store of window positions.
#ifndef PM_PMWP_H
#define PM_PMWP_H

#include "pmdef.h"

PM_BEGIN_DECLS

// Finds an object by an id in angle brackets ("<NAME>") or by the path of a
// file or folder; NULLHANDLE when there is none.
PMAPI HOBJECT WinQueryObject(PCSZ pszObjectID);
// Applies a setup string to an object; "OPEN=DEFAULT" opens its default view.
PMAPI BOOL WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString);

PMAPI BOOL WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);
PMAPI BOOL WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);

PM_END_DECLS

#endif
