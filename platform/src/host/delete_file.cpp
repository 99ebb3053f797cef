// DosDelete.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/durable.h"
#include "pmfile.h"

APIRET DosDelete(PCSZ pszFile) {
    if (pszFile == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    struct stat st {};
    if (::lstat(pszFile, &st) != 0) {
        return pm::host::fileErrorFrom(errno);
    }
    // A read-only file is kept, and so is a link to one: the user made it so
    // that it stays.
    if (S_ISDIR(st.st_mode) || !pm::host::mayWriteOver(pszFile)) {
        return ERROR_ACCESS_DENIED;
    }
    if (::unlink(pszFile) != 0) {
        return pm::host::fileErrorFrom(errno);
    }
    return pm::host::syncFolderOf(pszFile);
}
