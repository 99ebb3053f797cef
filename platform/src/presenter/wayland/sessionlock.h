// One program holds a Wayland session's keys, as on X11 one client holds a
// grab: a lock file in the user's runtime folder, per compositor, that the
// holder's process keeps while it lives (the kernel lets go of it with the
// process, so a crash leaves nothing held).
#pragma once

#include <optional>
#include <string>

namespace pm::presenter::wayland {

class SessionLock {
  public:
    // The lock of the compositor named by WAYLAND_DISPLAY in
    // XDG_RUNTIME_DIR; empty when another process holds it. Without a
    // runtime folder there is no place for a lock, and the lock is had.
    static std::optional<SessionLock> take(const char* runtimeDir, const char* waylandDisplay);

    SessionLock(SessionLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    SessionLock& operator=(SessionLock&& other) noexcept;
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;
    ~SessionLock();

  private:
    explicit SessionLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace pm::presenter::wayland
