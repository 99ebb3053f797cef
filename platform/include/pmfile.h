// File services beside the C runtime's streams: opening a file for reading
// only when it is a plain file, removing a file, and replacing one in a single
// step so that a failed write never costs its former contents.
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

// Opens a stream (*ppf, binary, close-on-exec) for reading pszFile, only when
// it is a plain file (a symbolic link followed). The open never waits: a FIFO,
// a device, a socket or a folder in its place is refused with
// ERROR_ACCESS_DENIED, without opening a device. ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND when it is not there.
PMAPI APIRET PmOpenPlainFile(PCSZ pszFile, FILE** ppf);

// Removes a file and makes the removal durable. ERROR_FILE_NOT_FOUND when it
// is not there, ERROR_PATH_NOT_FOUND when a folder on the way is a file, and
// ERROR_ACCESS_DENIED for a folder, a read-only file or a folder that cannot
// be written. A symbolic link is removed, not the file it leads to, and only
// when that file could be written.
PMAPI APIRET DosDelete(PCSZ pszFile);

// Opens a stream (*ppf, close-on-exec) for the new contents of pszFile;
// pszFile itself is not touched until the commit. The new contents go to a
// file beside the file that pszFile really is (a symbolic link resolved), with
// its permissions and, where the process may give it away, its owner. That
// file has no name until the commit where the file system allows, so a
// process that dies meanwhile leaves nothing; elsewhere it is named
// "<file>.<pid>-<n>.new", and such files of processes that are gone are
// removed here. Where the folder takes no new file but pszFile may be
// written, or pszFile has other hard links, the commit rewrites pszFile in
// place. ERROR_ACCESS_DENIED when pszFile is read-only or is not a plain
// file, ERROR_PATH_NOT_FOUND when its folder is missing.
PMAPI APIRET PmOpenReplacement(PCSZ pszFile, FILE** ppf);

// Flushes pf to the disk, closes it and puts the new contents in the place of
// the file it was opened for (a rename, or the rewrite in place), and then
// makes that durable. On a failure before the rename (ERROR_DISK_FULL or
// ERROR_WRITE_FAULT for contents that did not all reach the disk, a write that
// failed earlier included) nothing is left of the new contents and the former
// file is as it was; a rename that could not be made durable is a failure too,
// though the new file is then in place. A stream that PmOpenReplacement did
// not answer is refused with ERROR_INVALID_PARAMETER, and left open.
PMAPI APIRET PmCommitReplacement(FILE* pf);

// Closes pf and drops the new contents, leaving the file it was to replace
// as it is. ERROR_INVALID_PARAMETER, and nothing done, for a stream that
// PmOpenReplacement did not answer.
PMAPI APIRET PmDiscardReplacement(FILE* pf);

PM_END_DECLS

#endif
