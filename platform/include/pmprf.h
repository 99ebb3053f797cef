// Profile calls: texts that a program keeps for its user between runs, under
// an application name and a key, in the platform's configuration folder.
//
// Only the user's profile is offered; a program's own data files (its
// profile of entries, say) are its own business.
#ifndef PM_PMPRF_H
#define PM_PMPRF_H

#include "pmdef.h"

typedef LHANDLE HINI;

#define HINI_PROFILE ((HINI)0)
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)

PM_BEGIN_DECLS

// Copies the text stored under pszApp and pszKey into pBuffer, cut to
// cchBufferMax - 1 characters and zero-terminated; without one, pszDefault
// (when not NULL). Answers the number of bytes copied with the terminating
// zero, 0 when nothing was (no text and no default, an empty buffer, or a
// profile other than HINI_USERPROFILE or HINI_PROFILE).
PMAPI ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                                  ULONG cchBufferMax);
// Stores pszData under pszApp and pszKey in the user's profile; NULL
// removes the key. FALSE when a name is empty or holds a tab or a line end,
// the text holds a line end, the profile is or would grow larger than 64 KiB,
// or it cannot be written.
PMAPI BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);

PM_END_DECLS

#endif
