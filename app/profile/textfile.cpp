// The file class reads and writes through the C runtime's streams; a save
// that must be durable, and the removal of a file, go through the platform's
// file services.
#include "textfile.h"

#include <cstring>

namespace {

char* copyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The room first offered for the replacement's name: the name and the ending
// that the platform gives it, unless a symbolic link leads to a longer one.
const size_t kNameEndingRoom = 48;

}  // namespace

TextFile::TextFile() : file_(nullptr), name_(nullptr), mode_(0), replacementName_(nullptr) {}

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
    ULONG size = static_cast<ULONG>(std::strlen(name_) + kNameEndingRoom);
    for (;;) {
        char* replacement = new char[size];
        ULONG answered = size;
        APIRET rc = PmOpenReplacement(name_, &file_, replacement, &answered);
        if (rc == NO_ERROR) {
            replacementName_ = replacement;
            return 1;
        }
        delete[] replacement;
        if (rc != ERROR_BUFFER_OVERFLOW || answered <= size) {
            return 0;
        }
        size = answered;
    }
}

int TextFile::commitReplacement() {
    if (file_ == nullptr || replacementName_ == nullptr) {
        return 0;
    }
    // The stream is closed whatever the result, and a replacement that
    // failed is already gone.
    APIRET rc = PmCommitReplacement(file_, replacementName_);
    file_ = nullptr;
    delete[] replacementName_;
    replacementName_ = nullptr;
    return rc == NO_ERROR ? 1 : 0;
}

void TextFile::discardReplacement() {
    PmDiscardReplacement(file_, replacementName_);
    file_ = nullptr;
    delete[] replacementName_;
    replacementName_ = nullptr;
}

int TextFile::removeFile() {
    if (file_ != nullptr || name_ == nullptr || mode_ != MODE_WRITE) {
        return 0;
    }
    // A file that is not there is as good as removed.
    APIRET rc = DosDelete(name_);
    return rc == NO_ERROR || rc == ERROR_FILE_NOT_FOUND ? 1 : 0;
}
