// PmOpenPlainFile.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/durable.h"
#include "host/files.h"
#include "pmfile.h"

// Once both pointers are known to be non-null, a failure leaves *ppf null; on success the caller
// owns the stream.
APIRET PmOpenPlainFile(PCSZ pszFile, FILE** ppf) {
    if (pszFile == nullptr || ppf == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *ppf = nullptr;
    if (*pszFile == '\0') {
        return ERROR_FILE_NOT_FOUND;
    }
    int fd = pm::host::openRegularFile(pszFile);
    if (fd < 0) {
        return pm::host::fileErrorFrom(errno);
    }
    FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        // Reads errno before close can change it; a failed fdopen leaves the descriptor open, so
        // it must be closed here.
        APIRET rc = pm::host::fileErrorFrom(errno);
        ::close(fd);
        return rc;
    }
    *ppf = stream;
    return NO_ERROR;
}
