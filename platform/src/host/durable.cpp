/*
 * Helpers around changing files on disk; syncFolderOf turns its failures into platform codes
 * through fileErrorFrom, which leaves to errorFromErrno what it has no case for.
 */
#include "host/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/errors.h"
#include "pmfile.h"

namespace pm::host {

bool mayWriteOver(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

APIRET syncFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return fileErrorFrom(errno);
    }
    APIRET rc = NO_ERROR;
    // fsync answers EINVAL for a descriptor that does not support syncing, so that counts as
    // success.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        rc = fileErrorFrom(errno);
    }
    ::close(fd);
    return rc;
}

APIRET fileErrorFrom(int err) {
    switch (err) {
        // errorFromErrno would answer NO_ERROR here and make a failed call look successful.
        case 0:
            return ERROR_INVALID_FUNCTION;
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case EIO:
            return ERROR_WRITE_FAULT;
        default:
            return errorFromErrno(err);
    }
}

}  // namespace pm::host
