#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace pm::host {

int openRegularFile(const std::string& path) {
    // Looked at before the open, so that no device is opened (some act on
    // it), and again after it, in case the file was swapped meanwhile.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EACCES;
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    // A regular file never blocks; the flag is dropped so that the stream
    // made on the descriptor behaves as any other.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

std::optional<std::string> readTextFile(const std::string& path, size_t limit, bool* cut) {
    int fd = openRegularFile(path);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    bool longer = false;
    for (;;) {
        // One byte past the limit tells a file that is longer.
        size_t room = limit + 1 - text.size();
        ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > limit) {
            longer = true;
            break;
        }
    }
    ::close(fd);
    if (cut != nullptr) {
        *cut = longer;
    }
    if (longer) {
        size_t lastLineEnd = text.rfind('\n', limit - 1);
        text.resize(lastLineEnd == std::string::npos || limit == 0 ? 0 : lastLineEnd + 1);
    }
    return text;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool makeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return isDirectory(folder);
        }
    }
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

Executable checkExecutable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return Executable::Missing;
    }
    // Folders often carry the execute bit as their search permission, so the type is tested too.
    // AT_EACCESS checks with the effective ids rather than the real ones.
    if (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
        return Executable::NotExecutable;
    }
    return Executable::Yes;
}

std::string joinPath(std::string_view base, std::string_view name) {
    std::string joined(base);
    // An empty base counts as the root: both "" and "/" joined with "a" give "/a".
    if (joined.empty() || joined.back() != '/') {
        joined += '/';
    }
    joined += name;
    return joined;
}

std::string realWorkingDirectory() {
    std::vector<char> buffer(PATH_MAX);
    // A path can be longer than PATH_MAX, so ERANGE doubles the buffer and tries again.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace pm::host
