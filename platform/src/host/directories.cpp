/*
 * Keeps the process's current drive and a directory for each drive, and serves the Dos calls and
 * path translation from them. One Directories object holds the state, and its public methods begin
 * with context(), which rereads the drive map, picks the starting state on first use and checks
 * the remembered directory against the real one. What follows works on that snapshot, and enter()
 * records a move once chdir has succeeded. The free functions at the end check pointers and take
 * the mutex around each use of the object.
 */
#include "host/directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/files.h"
#include "pmdos.h"

namespace pm::host {

namespace {

bool hasDriveLetter(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' && driveNumberOf(text[0]) != 0;
}

// stat follows symbolic links, so a link and its target count as the same. A path that cannot be
// examined matches nothing.
bool sameFile(const std::string& a, const char* b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

class Directories {
  public:
    // Builds the snapshot and may change the state on the way. The order matters: start() must
    // have chosen a drive before reconcile() compares against it, and reconcile() can move
    // currentDrive_, so the drive is copied last.
    PathContext context() {
        PathContext ctx;
        ctx.drives = DriveMap::configured();
        start(ctx.drives);
        ctx.currentDirectory = reconcile(ctx.drives);
        ctx.currentDrive = currentDrive_;
        for (ULONG drive = 1; drive <= kDriveCount; ++drive) {
            const std::string* root = ctx.drives.root(drive);
            if (root == nullptr) {
                continue;
            }
            // The current drive takes the reconciled directory, since its slot in driveDirs_ may
            // be out of date. A kept directory outside the root, as after a change of the drive
            // map, gives way to the root.
            const std::string& kept = drive == currentDrive_ ? ctx.currentDirectory : driveDirs_[drive - 1];
            ctx.driveDirectories[drive - 1] = !kept.empty() && isWithin(kept, *root) ? kept : *root;
        }
        return ctx;
    }

    APIRET setDefaultDisk(ULONG drive) {
        PathContext ctx = context();
        const std::string* root = ctx.drives.root(drive);
        if (root == nullptr) {
            return ERROR_INVALID_DRIVE;
        }
        if (drive == currentDrive_) {
            return NO_ERROR;
        }
        std::string target = ctx.driveDirectories[drive - 1];
        // The remembered directory may have been removed since; the drive's root is then the
        // second choice. State changes after a successful chdir, so a failure leaves drive and
        // directory as they were.
        if (!isDirectory(target) || ::chdir(target.c_str()) != 0) {
            target = *root;
            if (::chdir(target.c_str()) != 0) {
                // A drive whose folder is missing is like a drive without a disk.
                return ERROR_NOT_READY;
            }
        }
        enter(ctx, drive, target);
        return NO_ERROR;
    }

    // Checks the target with stat first, then either remembers it for another drive or really
    // moves there.
    APIRET setCurrentDir(std::string_view text) {
        PathContext ctx = context();
        HostPath target = translatePath(text, ctx);
        if (target.rc != NO_ERROR) {
            return target.rc;
        }
        struct stat st {};
        if (::stat(target.path.c_str(), &st) != 0) {
            return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
        }
        if (!S_ISDIR(st.st_mode)) {
            return ERROR_PATH_NOT_FOUND;
        }
        // A drive letter other than the current drive's names that drive's
        // directory: it is kept for the drive, and the current drive and
        // directory stay as they are until DosSetDefaultDisk moves there.
        if (hasDriveLetter(text) && target.drive != currentDrive_) {
            // No chdir happens on this branch, so search permission is tested here; otherwise the
            // refusal would surface at a later change of drive.
            if (::access(target.path.c_str(), X_OK) != 0) {
                return ERROR_ACCESS_DENIED;
            }
            driveDirs_[target.drive - 1] = target.path;
            return NO_ERROR;
        }
        if (::chdir(target.path.c_str()) != 0) {
            return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
        }
        // A target on no drive leaves the current drive number alone. A host path on another drive
        // switches to that drive.
        enter(ctx, target.drive != 0 ? target.drive : currentDrive_, target.path);
        return NO_ERROR;
    }

    // The context is built before currentDrive_ is read, because building it can change the drive.
    APIRET queryCurrentDisk(ULONG& drive, ULONG& mapped) {
        PathContext ctx = context();
        drive = currentDrive_;
        mapped = ctx.drives.mappedMask();
        return NO_ERROR;
    }

    // Drive 0 means the current one. An invalid number is turned away by the root lookup, before
    // it is used as an index.
    APIRET queryCurrentDir(ULONG drive, std::string& answer) {
        PathContext ctx = context();
        if (drive == 0) {
            drive = currentDrive_;
        }
        const std::string* root = ctx.drives.root(drive);
        if (root == nullptr) {
            return ERROR_INVALID_DRIVE;
        }
        const std::string& dir =
            drive == currentDrive_ ? ctx.currentDirectory : ctx.driveDirectories[drive - 1];
        if (!isWithin(dir, *root)) {
            answer = dir;  // a host folder outside every drive: answered as it is
            return NO_ERROR;
        }
        // The original form: below the root, without the leading backslash.
        answer = dir.substr(root->size());
        if (!answer.empty() && answer.front() == '/') {
            answer.erase(0, 1);
        }
        for (char& c : answer) {
            if (c == '/') {
                c = '\\';
            }
        }
        return NO_ERROR;
    }

    // Locked by the callers, not by the methods: they call one another, and a std::mutex must not
    // be locked twice by the same thread.
    std::mutex mutex;

  private:
    // Runs once, on first use, to derive the starting directory and drive from the environment of
    // the process.
    void start(const DriveMap& drives) {
        if (started_) {
            return;
        }
        started_ = true;
        const char* pwd = std::getenv("PWD");
        // A shell's PWD keeps the symbolic links that the real path has lost, but it can be stale,
        // so it is taken just when absolute and naming the same folder as ".".
        logicalCwd_ = pwd != nullptr && pwd[0] == '/' && sameFile(pwd, ".") ? normalizeHostPath(pwd)
                                                                            : realWorkingDirectory();
        if (logicalCwd_.empty()) {
            logicalCwd_ = "/";
        }
        currentDrive_ = drives.driveContaining(logicalCwd_);
        // If no drive holds the directory, the lowest mapped drive becomes current, while the
        // directory stays outside it.
        for (ULONG drive = 1; currentDrive_ == 0 && drive <= kDriveCount; ++drive) {
            if (drives.root(drive) != nullptr) {
                currentDrive_ = drive;
            }
        }
        if (currentDrive_ == 0) {
            currentDrive_ = 3;
        }
    }

    // The current directory: the path changed to, while it still names the
    // real working directory; otherwise the real one.
    std::string reconcile(const DriveMap& drives) {
        if (sameFile(logicalCwd_, ".")) {
            return logicalCwd_;
        }
        std::string real = realWorkingDirectory();
        if (real.empty()) {
            return logicalCwd_;  // the folder is gone; keep its name
        }
        logicalCwd_ = real;
        // The drive changes just when the new directory has left its root; with nested roots the
        // current drive is therefore kept even if another one fits more closely.
        const std::string* root = drives.root(currentDrive_);
        if (root == nullptr || !isWithin(real, *root)) {
            if (ULONG drive = drives.driveContaining(real)) {
                currentDrive_ = drive;
            }
        }
        return logicalCwd_;
    }

    // Call after the chdir has succeeded. The directory being left is stored under the old drive
    // first, so that returning there finds it again.
    void enter(const PathContext& ctx, ULONG drive, const std::string& path) {
        if (drive != currentDrive_) {
            driveDirs_[currentDrive_ - 1] = ctx.currentDirectory;
        }
        currentDrive_ = drive;
        driveDirs_[drive - 1] = path;
        logicalCwd_ = path;
    }

    bool started_ = false;
    ULONG currentDrive_ = 3;
    // The path text as it was changed to, links included; reconcile() replaces it when it no
    // longer names the working directory.
    std::string logicalCwd_;
    // Indexed by drive number minus one; empty until a directory is set or left on that drive.
    std::array<std::string, kDriveCount> driveDirs_;
};

Directories& directories() {
    // Built on first use, and the language makes that initialisation thread-safe.
    static Directories instance;
    return instance;
}

}  // namespace

HostPath hostPathOf(std::string_view text) {
    Directories& dirs = directories();
    // Held over the translation too, so the context and the text are handled in one step.
    std::lock_guard lock(dirs.mutex);
    return translatePath(text, dirs.context());
}

std::string currentDirectory() {
    Directories& dirs = directories();
    std::lock_guard lock(dirs.mutex);
    return dirs.context().currentDirectory;
}

}  // namespace pm::host

using pm::host::directories;

APIRET DosSetDefaultDisk(ULONG disknum) {
    auto& dirs = directories();
    std::lock_guard lock(dirs.mutex);
    return dirs.setDefaultDisk(disknum);
}

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (pdisknum == nullptr || plogical == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    auto& dirs = directories();
    std::lock_guard lock(dirs.mutex);
    return dirs.queryCurrentDisk(*pdisknum, *plogical);
}

APIRET DosSetCurrentDir(PCSZ pszDir) {
    if (pszDir == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    auto& dirs = directories();
    std::lock_guard lock(dirs.mutex);
    return dirs.setCurrentDir(pszDir);
}

APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
    // A null buffer is accepted with a size of 0, which asks for the length: at least 1 byte is
    // needed, so such a call ends in the overflow branch before the copy.
    if (pcbBuf == nullptr || (pBuf == nullptr && *pcbBuf != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string answer;
    {
        // The inner block releases the lock before the caller's buffer is touched.
        auto& dirs = directories();
        std::lock_guard lock(dirs.mutex);
        if (APIRET rc = dirs.queryCurrentDir(disknum, answer); rc != NO_ERROR) {
            return rc;
        }
    }
    // Counts the terminating NUL: a\b needs 4 bytes, a root directory 1.
    ULONG needed = static_cast<ULONG>(answer.size() + 1);
    if (*pcbBuf < needed) {
        *pcbBuf = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pBuf, answer.c_str(), needed);
    *pcbBuf = needed;
    return NO_ERROR;
}
