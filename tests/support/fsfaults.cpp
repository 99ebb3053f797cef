/*
 * Wraps fork, mount, ioctl and id changes so that a test can provoke file system errors and get
 * back a plain result. Callbacks run in a forked child, and their exit code is what returns to the
 * test. In such a child privateMounts has to come before readOnlyBindMount, or the mount would
 * land in the namespace that the test runner uses.
 */
#include "fsfaults.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace testsupport {

int inChild(const std::function<int()>& run) {
    pid_t pid = fork();
    if (pid == 0) {
        _exit(run());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // An exit code keeps 8 bits, so a callback returning 256 reads as 0; a child killed by SIGKILL
    // (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool privateMounts() {
    // The new namespace starts with copies of the parent's mounts, which may still be shared;
    // MS_PRIVATE on the whole tree stops later mounts from propagating back.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool readOnlyBindMount(const std::string& folder) {
    // The kernel ignores MS_RDONLY while making a bind mount, so a second call remounts it
    // read-only.
    return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool setImmutable(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit of the flags just read, so the file's other attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

int asUnprivilegedOwner(const std::string& folder, const std::function<int()>& run) {
    if (geteuid() != 0) {
        return run();
    }
    const uid_t nobody = 65534;
    return inChild([&] {
        std::error_code error;
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder, error)) {
            if (lchown(item.path().c_str(), nobody, nobody) != 0) {
                return kCannotSetUp;
            }
        }
        // The iterator does not yield the folder itself, so it is handed over here. setuid comes
        // last: once root is given up, the group calls would be refused.
        if (error || lchown(folder.c_str(), nobody, nobody) != 0 || setgroups(0, nullptr) != 0 ||
            setgid(nobody) != 0 || setuid(nobody) != 0) {
            return kCannotSetUp;
        }
        return run();
    });
}

}  // namespace testsupport
