/*
 * Sorts errno values into the platform's return codes with one switch; several values share a
 * code, so the errno cannot be recovered from the result.
 */
#include "host/errors.h"

#include <cerrno>

#include "pmdos.h"

namespace pm::host {

APIRET errorFromErrno(int err) {
    switch (err) {
        // Zero passes through as success, so a caller that knows its call failed must handle 0
        // itself, as fileErrorFrom does.
        case 0:
            return NO_ERROR;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
            return ERROR_ACCESS_DENIED;
        case ENOEXEC:
        case ELIBBAD:
            return ERROR_BAD_EXE_FORMAT;
        case ENOMEM:
        case EAGAIN:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
        case ELOOP:
            return ERROR_FILENAME_EXCED_RANGE;
        case E2BIG:
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

}  // namespace pm::host
