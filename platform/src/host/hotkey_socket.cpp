#include "host/hotkey_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "host/files.h"
#include "pmdos.h"

namespace pm::host {

namespace {

constexpr std::string_view kFolder = "pmlinux";
constexpr std::string_view kPrefix = "hotkey-";
// A peer has this long to send its line, and a sender this long for the
// answer: a stuck peer delays the next one by no more than that.
constexpr int kPeerMilliseconds = 1000;
constexpr int kSenderSeconds = 2;
constexpr int kRetryMilliseconds = 100;
// "hotkey C\n": the longest request there is.
constexpr size_t kRequestLength = 9;

std::string getenvString(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// A display name may hold a path (WAYLAND_DISPLAY=/run/...): one file name.
std::string fileNameOf(std::string_view session) {
    std::string name;
    for (char c : session) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == ':' || c == '_';
        name += plain ? c : '_';
    }
    return name;
}

// A folder that only this user may enter: ours, and no rights for others.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsUs(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid();
}

// Whether a program answers at the socket's path.
bool someoneListens(const sockaddr_un& address) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A listener whose queue is full answers late, but is there.
    timeval timeout{kSenderSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                errno == EAGAIN || errno == EWOULDBLOCK;
    ::close(fd);
    return live;
}

int bindSocket(const sockaddr_un& address) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool isSocketFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Held while a program takes the socket's path or gives it up, so that two
// programs starting at once cannot both find the path unanswered (between
// one's bind and its listen) and each put its own socket there.
class PathLock {
  public:
    explicit PathLock(const std::string& socketPath)
        : fd_(::open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~PathLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    PathLock(const PathLock&) = delete;
    PathLock& operator=(const PathLock&) = delete;

  private:
    int fd_;
};

}  // namespace

std::vector<std::string> hotKeySessionsFromEnvironment() {
    std::string presenter = getenvString("PMLINUX_PRESENTER");
    if (presenter == "headless" || (presenter.empty() && !getenvString("PMLINUX_SCRIPT").empty())) {
        return {"headless"};
    }
    std::string display = getenvString("DISPLAY");
    std::string wayland = getenvString("WAYLAND_DISPLAY");
    if (presenter == "x11") {
        return {"x11-" + display};
    }
    if (presenter == "wayland") {
        return {"wayland-" + wayland};
    }
    std::vector<std::string> sessions;
    if (!wayland.empty()) {
        sessions.push_back("wayland-" + wayland);
    }
    if (!display.empty()) {
        sessions.push_back("x11-" + display);
    }
    if (sessions.empty()) {
        sessions.push_back("headless");
    }
    return sessions;
}

bool isHotKeyCharacter(char key) {
    auto c = static_cast<unsigned char>(key);
    return c > ' ' && c < 0x7F;
}

HotKeyPath hotKeySocketPath(std::string_view session, bool create) {
    std::string runtime = getenvString("XDG_RUNTIME_DIR");
    if (runtime.empty() || runtime.front() != '/') {
        return {ERROR_PATH_NOT_FOUND, {}};
    }
    if (!isPrivateFolder(runtime)) {
        return {ERROR_ACCESS_DENIED, {}};
    }
    std::string folder = joinPath(runtime, kFolder);
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {ERROR_ACCESS_DENIED, {}};
    }
    if (!create && !exists(folder)) {
        return {ERROR_FILE_NOT_FOUND, {}};
    }
    if (!isPrivateFolder(folder)) {
        return {ERROR_ACCESS_DENIED, {}};
    }
    std::string path = joinPath(folder, std::string(kPrefix) + fileNameOf(session));
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        return {ERROR_PATH_NOT_FOUND, {}};
    }
    return {NO_ERROR, path};
}

APIRET sendHotKey(std::string_view session, char key) {
    if (!isHotKeyCharacter(key)) {
        return ERROR_INVALID_PARAMETER;
    }
    HotKeyPath where = hotKeySocketPath(session, false);
    if (where.error != NO_ERROR) {
        return where.error;
    }
    sockaddr_un address{};
    fillAddress(where.path, address);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return ERROR_FILE_NOT_FOUND;
    }
    timeval timeout{kSenderSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    APIRET rc = ERROR_FILE_NOT_FOUND;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        if (!peerIsUs(fd)) {
            rc = ERROR_ACCESS_DENIED;
        } else {
            char request[] = "hotkey ?\n";
            request[7] = key;
            char answer[4] = {};
            if (::send(fd, request, kRequestLength, MSG_NOSIGNAL) == static_cast<ssize_t>(kRequestLength) &&
                ::recv(fd, answer, 3, MSG_WAITALL) == 3 && std::memcmp(answer, "ok\n", 3) == 0) {
                rc = NO_ERROR;
            }
        }
    }
    ::close(fd);
    return rc;
}

std::unique_ptr<HotKeyListener> HotKeyListener::start(std::string_view session, Deliver deliver,
                                                      Outcome* outcome) {
    *outcome = Outcome::Unavailable;
    HotKeyPath where = hotKeySocketPath(session, true);
    if (where.error != NO_ERROR) {
        return nullptr;
    }
    sockaddr_un address{};
    fillAddress(where.path, address);
    PathLock lock(where.path);
    int fd = bindSocket(address);
    if (fd < 0 && errno == EADDRINUSE) {
        if (someoneListens(address)) {
            *outcome = Outcome::Taken;
            return nullptr;
        }
        // Left by a program that was killed: nobody answers there.
        if (isSocketFile(where.path) && ::unlink(where.path.c_str()) == 0) {
            fd = bindSocket(address);
        }
    }
    if (fd < 0) {
        return nullptr;
    }
    int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0 || ::listen(fd, 8) != 0) {
        if (stopFd >= 0) {
            ::close(stopFd);
        }
        ::close(fd);
        ::unlink(where.path.c_str());
        return nullptr;
    }
    *outcome = Outcome::Listening;
    return std::unique_ptr<HotKeyListener>(new HotKeyListener(fd, stopFd, where.path, std::move(deliver)));
}

HotKeyListener::HotKeyListener(int listenFd, int stopFd, std::string path, Deliver deliver)
    : listenFd_(listenFd),
      stopFd_(stopFd),
      path_(std::move(path)),
      deliver_(std::move(deliver)),
      inode_(inodeOf(path_)),
      thread_([this] { run(); }) {}

HotKeyListener::~HotKeyListener() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    // A later program of the session may have put its own socket there.
    PathLock lock(path_);
    if (inode_ != 0 && inodeOf(path_) == inode_) {
        ::unlink(path_.c_str());
    }
    ::close(listenFd_);
    ::close(stopFd_);
}

void HotKeyListener::run() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        int peer = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
                // Out of descriptors, say: the waiting peer stays, so wait a
                // little (or for the end) instead of spinning on it.
                pollfd stop{stopFd_, POLLIN, 0};
                ::poll(&stop, 1, kRetryMilliseconds);
            }
            continue;
        }
        serve(peer);
        ::close(peer);
    }
}

void HotKeyListener::serve(int peer) {
    if (!peerIsUs(peer)) {
        return;
    }
    // One byte more than a request: a peer that sends more is not asking.
    char request[kRequestLength + 1] = {};
    size_t have = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerMilliseconds);
    while (have < sizeof request) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        pollfd fds[2] = {{peer, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents == 0) {
            continue;
        }
        ssize_t n = ::read(peer, request + have, sizeof request - have);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return;
        }
        have += static_cast<size_t>(n);
        if (std::memchr(request, '\n', have) != nullptr) {
            break;
        }
    }
    if (have != kRequestLength || std::memcmp(request, "hotkey ", 7) != 0 || request[8] != '\n' ||
        !isHotKeyCharacter(request[7])) {
        return;
    }
    const char* answer = deliver_(request[7]) ? "ok\n" : "no\n";
    [[maybe_unused]] ssize_t n = ::send(peer, answer, 3, MSG_NOSIGNAL);
}

}  // namespace pm::host
