// The file class reads and writes through the C runtime's streams, in blocks
// of its own; a save that must be durable goes through the platform's file
// services.
#include "textfile.h"

#include <cstring>

namespace {

char* copyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

TextFile::TextFile()
    : file_(nullptr),
      name_(nullptr),
      mode_(0),
      replacing_(0),
      missing_(0),
      readLimit_(0),
      readTotal_(0),
      cutShort_(0),
      readBuffer_(nullptr),
      readPos_(0),
      readEnd_(0),
      sourceEnded_(0),
      writeBuffer_(nullptr),
      writeLength_(0) {}

TextFile::~TextFile() {
    close();
    delete[] name_;
    delete[] readBuffer_;
    delete[] writeBuffer_;
}

int TextFile::open() {
    if (file_ != nullptr || name_ == nullptr) {
        return 0;
    }
    missing_ = 0;
    if (mode_ == MODE_READ) {
        APIRET rc = PmOpenPlainFile(name_, &file_);
        if (rc != NO_ERROR) {
            file_ = nullptr;
            missing_ = rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND;
        } else {
            // The blocks are read straight into this object's buffer.
            std::setvbuf(file_, nullptr, _IONBF, 0);
        }
    } else if (mode_ == MODE_WRITE) {
        file_ = std::fopen(name_, "wb");
    } else {
        return 0;
    }
    return file_ != nullptr ? 1 : 0;
}

void TextFile::close() {
    if (replacing_) {
        discardReplacement();
        return;
    }
    if (file_ != nullptr) {
        flushWrites();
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
    if (PmOpenReplacement(name_, &file_) != NO_ERROR) {
        file_ = nullptr;
        return 0;
    }
    replacing_ = 1;
    return 1;
}

int TextFile::commitReplacement() {
    if (file_ == nullptr || !replacing_) {
        return 0;
    }
    flushWrites();
    // The stream is closed whatever the result, and a replacement that
    // failed is already gone.
    APIRET rc = PmCommitReplacement(file_);
    file_ = nullptr;
    replacing_ = 0;
    return rc == NO_ERROR ? 1 : 0;
}

void TextFile::discardReplacement() {
    PmDiscardReplacement(file_);
    file_ = nullptr;
    replacing_ = 0;
    writeLength_ = 0;
}

size_t TextFile::fillTo(size_t wanted) {
    if (readBuffer_ == nullptr) {
        readBuffer_ = new char[kReadBlock];
    }
    size_t available = readEnd_ - readPos_;
    if (available >= wanted || sourceEnded_ || file_ == nullptr) {
        return available;
    }
    std::memmove(readBuffer_, readBuffer_ + readPos_, available);
    readPos_ = 0;
    readEnd_ = available;
    while (readEnd_ < wanted && !sourceEnded_) {
        size_t room = kReadBlock - readEnd_;
        if (readLimit_ != 0 && room > readLimit_ - readTotal_) {
            room = readLimit_ - readTotal_;
            if (room == 0) {
                // The limit: whether anything is left is seen by one byte.
                sourceEnded_ = 1;
                int c = std::getc(file_);
                cutShort_ = c != EOF;
                if (c == EOF && !std::ferror(file_)) {
                    std::clearerr(file_);
                }
                break;
            }
        }
        size_t got = std::fread(readBuffer_ + readEnd_, 1, room, file_);
        readEnd_ += got;
        readTotal_ += got;
        if (got < room) {
            // The end, or a read error, which ends the reading as well. The
            // end-of-file indicator belongs to the read that takes the last
            // of these bytes and then finds no more: meetEnd.
            sourceEnded_ = 1;
            if (!std::ferror(file_)) {
                std::clearerr(file_);
            }
        }
    }
    return readEnd_ - readPos_;
}

void TextFile::meetEnd() {
    if (file_ == nullptr || std::ferror(file_) || cutShort_) {
        return;
    }
    int c = std::getc(file_);
    if (c != EOF) {
        if (readLimit_ != 0 && readTotal_ >= readLimit_) {
            cutShort_ = 1;
            return;
        }
        // The file grew since it was read to its end: read on.
        ++readTotal_;
        readPos_ = 0;
        readEnd_ = 1;
        readBuffer_[0] = static_cast<char>(c);
        sourceEnded_ = 0;
    }
}

void TextFile::putBytesSlowly(const char* bytes, size_t count) {
    if (file_ == nullptr) {
        return;
    }
    if (writeBuffer_ == nullptr) {
        writeBuffer_ = new char[kWriteBlock];
    }
    while (count > 0) {
        size_t room = kWriteBlock - writeLength_;
        size_t part = count < room ? count : room;
        std::memcpy(writeBuffer_ + writeLength_, bytes, part);
        writeLength_ += part;
        bytes += part;
        count -= part;
        if (writeLength_ == kWriteBlock) {
            flushWrites();
        }
    }
}

// A write that fails leaves the stream's error indicator set, which the
// commit of a replacement reports.
void TextFile::flushWrites() {
    if (file_ != nullptr && writeLength_ > 0) {
        std::fwrite(writeBuffer_, 1, writeLength_, file_);
    }
    writeLength_ = 0;
}
