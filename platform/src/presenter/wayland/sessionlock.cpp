/*
 * Takes an flock on a file named after the compositor and ties it to the object's life: closing
 * the descriptor lets the lock go.
 */
#include "presenter/wayland/sessionlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace pm::presenter::wayland {

std::optional<SessionLock> SessionLock::take(const char* runtimeDir, const char* waylandDisplay) {
    if (runtimeDir == nullptr || *runtimeDir == '\0') {
        return SessionLock(-1);
    }
    std::string name = waylandDisplay != nullptr && *waylandDisplay != '\0' ? waylandDisplay : "wayland-0";
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole name stays.
    name = name.substr(name.find_last_of('/') + 1);  // a display may be named by its path
    const std::string path = std::string(runtimeDir) + "/pmlinux-hotkeys-" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    // LOCK_NB makes this return at once instead of waiting for the holder to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return SessionLock(fd);
}

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // Left at -1, the other's destructor closes nothing.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SessionLock::~SessionLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace pm::presenter::wayland
