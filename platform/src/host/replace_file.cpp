// PmOpenReplacement, PmCommitReplacement and PmDiscardReplacement: a file
// written whole beside the one it replaces, and put in its place by a rename
// once all of it is on the disk.
//
// The new file has no name until the commit where the file system allows it
// (O_TMPFILE), so a process that dies while it writes leaves nothing behind.
// Elsewhere it is named "<file>.<pid>-<n>.new", and such files of processes
// that are gone are removed by the next replacement in that folder. A folder
// that refuses new files, and a file with other hard links, are rewritten in
// place instead: the new contents are kept aside in memory until the commit,
// so that only the commit itself can leave the file half written, and the
// commit takes the room on the disk before it writes.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/durable.h"
#include "pmfile.h"

namespace {

using pm::host::fileErrorFrom;

constexpr int kAttempts = 100;
constexpr std::string_view kNewEnding = ".new";

enum class Kind {
    Unnamed,  // an O_TMPFILE, linked in at the commit
    Named,    // a file beside the target, renamed over it at the commit
    InPlace,  // kept in memory, and written over the target at the commit
};

struct Pending {
    Kind kind;
    std::string target;
    std::string name;   // Named: the new file
    int targetFd = -1;  // InPlace: the target, open for writing
};

// The replacements this process has open, by their stream.
class PendingTable {
  public:
    void add(FILE* pf, Pending pending) {
        std::lock_guard lock(mutex_);
        pending_.emplace(pf, std::move(pending));
    }
    std::optional<Pending> take(FILE* pf) {
        std::lock_guard lock(mutex_);
        auto found = pending_.find(pf);
        if (found == pending_.end()) {
            return std::nullopt;
        }
        Pending pending = std::move(found->second);
        pending_.erase(found);
        return pending;
    }
    bool holdsName(const std::string& name) const {
        std::lock_guard lock(mutex_);
        for (const auto& [pf, pending] : pending_) {
            if (pending.kind == Kind::Named && pending.name == name) {
                return true;
            }
        }
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::map<FILE*, Pending> pending_;
};

PendingTable& pendingTable() {
    static auto* const table = new PendingTable;
    return *table;
}

std::string newName(const std::string& target, long pid, int attempt) {
    return target + "." + std::to_string(pid) + "-" + std::to_string(attempt) + std::string(kNewEnding);
}

bool isDigits(std::string_view text) {
    return !text.empty() && text.size() < 12 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in a name "<base>.<pid>-<n>.new"; none for any other name.
std::optional<long> pidOfNewName(std::string_view name, std::string_view base) {
    if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base || name[base.size()] != '.') {
        return std::nullopt;
    }
    name.remove_prefix(base.size() + 1);
    if (name.size() <= kNewEnding.size() || name.substr(name.size() - kNewEnding.size()) != kNewEnding) {
        return std::nullopt;
    }
    name.remove_suffix(kNewEnding.size());
    size_t dash = name.find('-');
    if (dash == std::string_view::npos || !isDigits(name.substr(0, dash)) ||
        !isDigits(name.substr(dash + 1))) {
        return std::nullopt;
    }
    return std::strtol(std::string(name.substr(0, dash)).c_str(), nullptr, 10);
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the new files that earlier saves of target left when their
// process died: only names of our own form, only plain files of this user,
// only of processes that are gone (or of this one, when it holds no such
// replacement open).
void removeLeftovers(const std::string& target) {
    const std::string folder = folderOf(target);
    const std::string base = baseOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        std::optional<long> pid = pidOfNewName(entry->d_name, base);
        if (!pid || *pid <= 0) {
            continue;
        }
        // Spelt as newName spells it, so that one of ours is recognised.
        const std::string path = target.substr(0, target.size() - base.size()) + entry->d_name;
        if (*pid == self ? pendingTable().holdsName(path)
                         : (::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH)) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid()) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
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

bool refusedByFolder(int err) {
    return err == EACCES || err == EPERM;
}

// An unnamed file in the target's folder; -1 with errno where there is none.
// Linking it in later goes through /proc, so without /proc there is none.
int openUnnamed(const std::string& folder) {
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool unnamedUnsupported(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// A named new file beside target, made with O_EXCL so that it is never
// someone else's file; -1 with errno when none can be made.
int openNamed(const std::string& target, std::string& name) {
    const long pid = static_cast<long>(::getpid());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = newName(target, pid, attempt);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file of fd a name beside target.
APIRET linkUnnamed(int fd, const std::string& target, std::string& name) {
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    const long pid = static_cast<long>(::getpid());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = newName(target, pid, attempt);
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return NO_ERROR;
        }
        if (errno != EEXIST) {
            return fileErrorFrom(errno);
        }
    }
    return ERROR_ACCESS_DENIED;
}

// Takes the room that size bytes of the file need before anything of it is
// written, so that a full disk is met while the file still holds its former
// contents. The blocks are taken past the end without changing the file's
// length. Where the file system cannot reserve, its free room must hold what
// the file grows by. False, with errno, when the room is not there.
bool reserveRoom(int fd, off_t size) {
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
        return true;
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
    struct stat st {};
    struct statvfs vfs {};
    if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &vfs) != 0) {
        return false;
    }
    // One block more, for the last one that the growth begins in.
    const unsigned long long growth =
        size > st.st_size ? static_cast<unsigned long long>(size - st.st_size) + vfs.f_bsize : 0;
    if (growth > static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Writes the contents of the memory file from over the file to: the room
// reserved first, then the new bytes written in one go over the former ones,
// the rest of a longer former file cut off, and all of it synced. A failure
// before the write leaves the former contents whole.
APIRET writeOver(int from, int to) {
    const off_t size = ::lseek(from, 0, SEEK_END);
    if (size < 0 || !reserveRoom(to, size)) {
        return fileErrorFrom(errno);
    }
    if (size > 0) {
        void* mapped = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, from, 0);
        if (mapped == MAP_FAILED) {
            return fileErrorFrom(errno);
        }
        const char* bytes = static_cast<const char*>(mapped);
        APIRET rc = NO_ERROR;
        for (off_t at = 0; at < size;) {
            ssize_t n = ::pwrite(to, bytes + at, static_cast<size_t>(size - at), at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                rc = n == 0 ? ERROR_WRITE_FAULT : fileErrorFrom(errno);
                break;
            }
            at += n;
        }
        ::munmap(mapped, static_cast<size_t>(size));
        if (rc != NO_ERROR) {
            return rc;
        }
    }
    if (::ftruncate(to, size) != 0) {
        return fileErrorFrom(errno);
    }
    return ::fsync(to) == 0 ? NO_ERROR : fileErrorFrom(errno);
}

}  // namespace

APIRET PmOpenReplacement(PCSZ pszFile, FILE** ppf) {
    if (pszFile == nullptr || ppf == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *ppf = nullptr;
    if (*pszFile == '\0') {
        return ERROR_PATH_NOT_FOUND;
    }
    struct stat former {};
    const bool exists = ::stat(pszFile, &former) == 0;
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

    Pending pending{Kind::Unnamed, target, {}};
    int fd = -1;
    // A rename would split a file with other hard links from them.
    if (!(exists && former.st_nlink > 1)) {
        removeLeftovers(target);
        fd = openUnnamed(folderOf(target));
        if (fd < 0 && unnamedUnsupported(errno)) {
            pending.kind = Kind::Named;
            fd = openNamed(target, pending.name);
        }
        if (fd < 0 && !(exists && refusedByFolder(errno))) {
            // Only a folder on the way can be missing for a file being created.
            return errno == ENOENT   ? ERROR_PATH_NOT_FOUND
                   : errno == EEXIST ? ERROR_ACCESS_DENIED
                                     : fileErrorFrom(errno);
        }
    }
    if (fd < 0) {
        // The folder takes no new file, but the file itself may be written.
        pending = Pending{
            Kind::InPlace, target, {}, ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (pending.targetFd < 0) {
            return fileErrorFrom(errno);
        }
        // Still the regular file that was looked at: never write into a FIFO
        // or a device that took its place.
        struct stat opened {};
        if (::fstat(pending.targetFd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(pending.targetFd);
            return ERROR_ACCESS_DENIED;
        }
        fd = ::memfd_create("replacement", MFD_CLOEXEC);
        if (fd < 0) {
            APIRET rc = fileErrorFrom(errno);
            ::close(pending.targetFd);
            return rc;
        }
    } else if (exists) {
        // The owner first, since a change of owner clears the set-id bits.
        // Where the process may not give the file away, it becomes its own;
        // where the file system refuses a mode, it keeps the usual one.
        (void)::fchown(fd, former.st_uid, former.st_gid);
        (void)::fchmod(fd, former.st_mode & 07777);
    }
    FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        APIRET rc = fileErrorFrom(errno);
        ::close(fd);
        if (pending.kind == Kind::Named) {
            ::unlink(pending.name.c_str());
        }
        if (pending.targetFd >= 0) {
            ::close(pending.targetFd);
        }
        return rc;
    }
    pendingTable().add(stream, std::move(pending));
    *ppf = stream;
    return NO_ERROR;
}

APIRET PmCommitReplacement(FILE* pf) {
    if (pf == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::optional<Pending> pending = pendingTable().take(pf);
    if (!pending) {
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
    const int fd = ::fileno(pf);
    step(std::fflush(pf) == 0);
    if (pending->kind == Kind::InPlace) {
        if (rc == NO_ERROR) {
            rc = writeOver(fd, pending->targetFd);
        }
        step(::close(pending->targetFd) == 0);
        std::fclose(pf);
        return rc;
    }
    step(::fsync(fd) == 0);
    if (pending->kind == Kind::Unnamed && rc == NO_ERROR) {
        rc = linkUnnamed(fd, pending->target, pending->name);
        if (rc == NO_ERROR) {
            pending->kind = Kind::Named;
        }
    }
    step(std::fclose(pf) == 0);
    if (rc == NO_ERROR && pending->kind == Kind::Named) {
        step(std::rename(pending->name.c_str(), pending->target.c_str()) == 0);
    }
    if (rc != NO_ERROR) {
        if (pending->kind == Kind::Named) {
            ::unlink(pending->name.c_str());
        }
        return rc;
    }
    return pm::host::syncFolderOf(pending->target);
}

APIRET PmDiscardReplacement(FILE* pf) {
    if (pf == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::optional<Pending> pending = pendingTable().take(pf);
    if (!pending) {
        return ERROR_INVALID_PARAMETER;
    }
    std::fclose(pf);
    if (pending->targetFd >= 0) {
        ::close(pending->targetFd);
    }
    if (pending->kind == Kind::Named) {
        return ::unlink(pending->name.c_str()) == 0 ? NO_ERROR : fileErrorFrom(errno);
    }
    return NO_ERROR;
}
