// File services beside the C runtime's streams: removing a file, and replacing
// one in a single step so that a failed write never costs its former contents.
//
// Names are host paths, taken as the C runtime's fopen takes them, so that a
// stream opened with fopen and these calls always mean the same file.
#ifndef PM_PMFILE_H
#define PM_PMFILE_H

#include <stdio.h>

#include "pmdef.h"
#include "pmdos.h"

// Return codes of a write that did not reach the disk.
#define ERROR_WRITE_FAULT 29
#define ERROR_DISK_FULL 112

PM_BEGIN_DECLS

// Removes a file and makes the removal durable. ERROR_FILE_NOT_FOUND when it
// is not there, ERROR_PATH_NOT_FOUND when a folder on the way is a file, and
// ERROR_ACCESS_DENIED for a folder, a read-only file or a folder that cannot
// be written. A symbolic link is removed, not the file it leads to, and only
// when that file could be written.
PMAPI APIRET DosDelete(PCSZ pszFile);

// Opens a new, empty file for writing (*ppf, close-on-exec) that is to take
// the place of pszFile; pszFile itself is not touched. The new file lies
// beside the file that pszFile really is, a symbolic link resolved, and has
// its permissions. Its name goes to pszNew: *pcbNew is the buffer's size and
// becomes the name's (with the NUL); when it is too small, ERROR_BUFFER_OVERFLOW
// and nothing is created. ERROR_ACCESS_DENIED when pszFile is read-only or is
// not a plain file.
PMAPI APIRET PmOpenReplacement(PCSZ pszFile, FILE** ppf, PSZ pszNew, PULONG pcbNew);

// Flushes pf to the disk, closes it and renames the new file pszNew over the
// file it was opened for, and then makes the rename durable. On a failure
// before the rename (ERROR_DISK_FULL or ERROR_WRITE_FAULT for contents that
// did not all reach the disk, a write that failed earlier included) the new
// file is removed and the former file is as it was; a rename that could not be
// made durable is a failure too, though the new file is then in place. A name
// that PmOpenReplacement did not answer is refused with
// ERROR_INVALID_PARAMETER, and nothing is done.
PMAPI APIRET PmCommitReplacement(FILE* pf, PCSZ pszNew);

// Closes pf (when not NULL) and removes the new file pszNew, leaving the file
// it was to replace as it is.
PMAPI APIRET PmDiscardReplacement(FILE* pf, PCSZ pszNew);

PM_END_DECLS

#endif
