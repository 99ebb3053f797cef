// PmOpenReplacement, PmCommitReplacement and PmDiscardReplacement: a file
// written whole beside the one it replaces, and put in its place by a rename
// once all of it is on the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/durable.h"
#include "pmfile.h"

namespace {

using pm::host::fileErrorFrom;

// The new file is named after the one it replaces, with an ending of the
// process and an attempt number: unique among the processes that save at the
// same time, and telling the commit which file it is to replace.
constexpr int kAttempts = 100;
constexpr std::string_view kNewEnding = ".new";

std::string replacementName(const std::string& target, long pid, int attempt) {
    return target + "." + std::to_string(pid) + "-" + std::to_string(attempt) + std::string(kNewEnding);
}

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The file that a replacement's name was made for; none for a name of any
// other form.
std::optional<std::string> targetOf(std::string_view name) {
    if (name.size() <= kNewEnding.size() || name.substr(name.size() - kNewEnding.size()) != kNewEnding) {
        return std::nullopt;
    }
    name.remove_suffix(kNewEnding.size());
    size_t dash = name.rfind('-');
    if (dash == std::string_view::npos || !isDigits(name.substr(dash + 1))) {
        return std::nullopt;
    }
    name = name.substr(0, dash);
    size_t dot = name.rfind('.');
    // A file's name comes before the ending, never a folder's.
    if (dot == std::string_view::npos || dot == 0 || name[dot - 1] == '/' ||
        !isDigits(name.substr(dot + 1))) {
        return std::nullopt;
    }
    return std::string(name.substr(0, dot));
}

// Where the new file must lie: a file reached through a symbolic link is
// replaced where it really is, so that the link stays.
APIRET realTarget(const char* file, std::string& target) {
    struct stat link {};
    if (::lstat(file, &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(file, nullptr);
        if (resolved == nullptr) {
            return fileErrorFrom(errno);
        }
        target = resolved;
        std::free(resolved);
        return NO_ERROR;
    }
    target = file;
    return NO_ERROR;
}

}  // namespace

APIRET PmOpenReplacement(PCSZ pszFile, FILE** ppf, PSZ pszNew, PULONG pcbNew) {
    if (pszFile == nullptr || ppf == nullptr || pcbNew == nullptr || (pszNew == nullptr && *pcbNew != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    *ppf = nullptr;
    if (*pszFile == '\0') {
        return ERROR_PATH_NOT_FOUND;
    }
    struct stat former {};
    bool exists = ::stat(pszFile, &former) == 0;
    if (!exists && errno != ENOENT) {
        return fileErrorFrom(errno);
    }
    // A file that the user made read-only is kept as it is, just as it could
    // not be written over.
    if (exists && (!S_ISREG(former.st_mode) || !pm::host::mayWriteOver(pszFile))) {
        return ERROR_ACCESS_DENIED;
    }
    std::string target;
    if (exists) {
        if (APIRET rc = realTarget(pszFile, target); rc != NO_ERROR) {
            return rc;
        }
    } else {
        target = pszFile;
    }

    long pid = static_cast<long>(::getpid());
    ULONG needed = static_cast<ULONG>(replacementName(target, pid, kAttempts - 1).size() + 1);
    if (*pcbNew < needed) {
        *pcbNew = needed;
        return ERROR_BUFFER_OVERFLOW;
    }

    // In the same folder, so that the rename cannot cross file systems;
    // O_EXCL keeps it from ever being someone else's file.
    std::string name;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        name = replacementName(target, pid, attempt);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        // Only a folder on the way can be missing for a file being created.
        return errno == ENOENT   ? ERROR_PATH_NOT_FOUND
               : errno == EEXIST ? ERROR_ACCESS_DENIED
                                 : fileErrorFrom(errno);
    }
    if (exists) {
        // Where the file system refuses, the new file keeps the usual
        // permissions.
        (void)::fchmod(fd, former.st_mode & 07777);
    }
    FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        APIRET rc = fileErrorFrom(errno);
        ::close(fd);
        ::unlink(name.c_str());
        return rc;
    }
    std::memcpy(pszNew, name.c_str(), name.size() + 1);
    *pcbNew = static_cast<ULONG>(name.size() + 1);
    *ppf = stream;
    return NO_ERROR;
}

APIRET PmCommitReplacement(FILE* pf, PCSZ pszNew) {
    if (pf == nullptr || pszNew == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::optional<std::string> target = targetOf(pszNew);
    if (!target) {
        return ERROR_INVALID_PARAMETER;
    }
    // A write that failed (a full disk) left the stream's error indicator
    // set; what is still buffered may fail in the flush, and what the disk
    // has not taken yet in the sync or the close. The first failure counts.
    APIRET rc = std::ferror(pf) != 0 ? ERROR_WRITE_FAULT : NO_ERROR;
    auto step = [&rc](bool done) {
        if (!done && rc == NO_ERROR) {
            rc = fileErrorFrom(errno);
        }
    };
    step(std::fflush(pf) == 0);
    step(::fsync(fileno(pf)) == 0);
    step(std::fclose(pf) == 0);
    if (rc == NO_ERROR) {
        step(std::rename(pszNew, target->c_str()) == 0);
    }
    if (rc != NO_ERROR) {
        ::unlink(pszNew);
        return rc;
    }
    return pm::host::syncFolderOf(*target);
}

APIRET PmDiscardReplacement(FILE* pf, PCSZ pszNew) {
    if (pszNew == nullptr || !targetOf(pszNew)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (pf != nullptr) {
        std::fclose(pf);
    }
    return ::unlink(pszNew) == 0 ? NO_ERROR : fileErrorFrom(errno);
}
