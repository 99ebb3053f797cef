// The platform has no file services of its own, so the file class uses the C
// runtime's streams, and the host's calls where a save must be made durable:
// syncing a file and its folder, and replacing a file in one step.
#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

char* copyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Makes a rename or removal in the folder of path durable. Some file systems
// cannot sync a folder at all (EINVAL); they give no stronger promise to wait
// for.
int syncFolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    char* folder;
    if (slash == nullptr) {
        folder = copyText(".");
    } else if (slash == path) {
        folder = copyText("/");
    } else {
        size_t length = static_cast<size_t>(slash - path);
        folder = new char[length + 1];
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    int result = 0;
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        result = (fsync(fd) == 0 || errno == EINVAL) ? 1 : 0;
        ::close(fd);
    }
    delete[] folder;
    return result;
}

// A profile that the user made read-only is kept as it is: neither replaced
// nor removed, just as it could not be written over.
int mayWriteOver(const char* path) {
    return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 1 : 0;
}

}  // namespace

TextFile::TextFile()
    : file_(nullptr), name_(nullptr), mode_(0), replacementName_(nullptr), targetName_(nullptr) {}

TextFile::~TextFile() {
    close();
    delete[] name_;
}

int TextFile::open() {
    if (file_ != nullptr || name_ == nullptr) {
        return 0;
    }
    if (mode_ == MODE_READ) {
        file_ = std::fopen(name_, "rb");
    } else if (mode_ == MODE_WRITE) {
        file_ = std::fopen(name_, "wb");
    } else {
        return 0;
    }
    return file_ != nullptr ? 1 : 0;
}

void TextFile::close() {
    if (replacementName_ != nullptr) {
        discardReplacement();
        return;
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void TextFile::setName(const char* name) {
    // Callers always pass a name; without one the file simply cannot be opened.
    char* copy = name != nullptr ? copyText(name) : nullptr;
    delete[] name_;
    name_ = copy;
}

int TextFile::openReplacement() {
    if (file_ != nullptr || name_ == nullptr || mode_ != MODE_WRITE) {
        return 0;
    }
    struct stat former;
    int exists = stat(name_, &former) == 0;
    if (!exists && errno != ENOENT) {
        return 0;
    }
    if (exists && (!S_ISREG(former.st_mode) || !mayWriteOver(name_))) {
        return 0;
    }

    // A profile reached through a symbolic link is replaced where it lies, so
    // that the link stays.
    char* target = nullptr;
    struct stat link;
    if (exists && lstat(name_, &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = realpath(name_, nullptr);
        if (resolved == nullptr) {
            return 0;
        }
        target = copyText(resolved);
        std::free(resolved);
    } else {
        target = copyText(name_);
    }

    // The new file lies in the same folder, so that the rename cannot cross
    // file systems; O_EXCL keeps it from ever being someone else's file.
    size_t size = std::strlen(target) + 48;
    char* replacement = new char[size];
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::snprintf(replacement, size, "%s.%ld-%d.new", target, static_cast<long>(getpid()), attempt);
        fd = ::open(replacement, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        delete[] replacement;
        delete[] target;
        return 0;
    }
    if (exists) {
        // Keep the permissions of the file being replaced; where the file
        // system refuses, the new file keeps the usual ones.
        (void)fchmod(fd, former.st_mode & 07777);
    }
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        unlink(replacement);
        delete[] replacement;
        delete[] target;
        return 0;
    }
    replacementName_ = replacement;
    targetName_ = target;
    return 1;
}

int TextFile::commitReplacement() {
    if (file_ == nullptr || replacementName_ == nullptr) {
        return 0;
    }
    // A write that failed (a full disk) left the stream's error indicator set;
    // what is still buffered may fail in the flush, and what the disk has not
    // taken yet may fail in the sync or the close.
    int ok = std::ferror(file_) == 0;
    if (std::fflush(file_) != 0) {
        ok = 0;
    }
    if (fsync(fileno(file_)) != 0) {
        ok = 0;
    }
    if (std::fclose(file_) != 0) {
        ok = 0;
    }
    file_ = nullptr;
    if (ok && std::rename(replacementName_, targetName_) != 0) {
        ok = 0;
    }
    if (ok) {
        ok = syncFolderOf(targetName_);
    } else {
        unlink(replacementName_);
    }
    delete[] replacementName_;
    delete[] targetName_;
    replacementName_ = nullptr;
    targetName_ = nullptr;
    return ok;
}

void TextFile::discardReplacement() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    unlink(replacementName_);
    delete[] replacementName_;
    delete[] targetName_;
    replacementName_ = nullptr;
    targetName_ = nullptr;
}

int TextFile::removeFile() {
    if (file_ != nullptr || name_ == nullptr || mode_ != MODE_WRITE) {
        return 0;
    }
    struct stat st;
    if (lstat(name_, &st) != 0) {
        return errno == ENOENT ? 1 : 0;
    }
    if (S_ISDIR(st.st_mode) || !mayWriteOver(name_)) {
        return 0;
    }
    if (unlink(name_) != 0) {
        return errno == ENOENT ? 1 : 0;
    }
    return syncFolderOf(name_);
}
