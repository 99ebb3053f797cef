// The base of the program's file class: the file name, the open mode and the
// open stream, and the blocks in which the stream is read and written.
//
// Streams are opened in binary; the text mode that the program's files need
// (CR LF line ends, a final Ctrl-Z ignored) is done by ProfileFile on the
// blocks that this class hands it. Reading ahead in blocks keeps the stream's
// end-of-file indicator as a byte-wise reader would leave it: set only by the
// read that meets the end (meetEnd).
//
// Only a plain file is ever read: a FIFO or a device in its place is not
// opened (it could block the program or never end), and counts as a file that
// cannot be read.
//
// A profile must never be lost to a failed save, so besides open() the class
// can write a replacement: openReplacement() prepares new contents for the
// named file without touching it, and commitReplacement() puts them in its
// place only once all of them have reached the disk. A replacement that is
// not committed is dropped.
#ifndef HKL_PROFILE_TEXTFILE_H
#define HKL_PROFILE_TEXTFILE_H

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "pm.h"

#define MODE_READ 101
#define MODE_WRITE 201

class TextFile {
  public:
    TextFile();
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // 1 when the file is open: for reading with MODE_READ, created or emptied
    // for writing with MODE_WRITE. Any other mode, no name, or a stream that is
    // already open gives 0 without touching the file system. MODE_READ opens
    // only a plain file.
    int open();
    // 1 when the last open failed because the file is not there.
    int isMissing() const { return missing_; }
    // Reading stops after limit bytes, as if the file ended there; 0, the
    // default, reads the whole file.
    void setReadLimit(size_t limit) { readLimit_ = limit; }
    // 1 when the reading stopped at the limit with more of the file left.
    int isCutShort() const { return cutShort_; }
    // Closes the stream, if one is open, after writing out what is still
    // held; an uncommitted replacement is dropped.
    void close();
    void setName(const char* name);
    const char* name() const { return name_; }
    FILE* stream() const { return file_; }

    // MODE_WRITE only: opens the new contents of the named file for writing;
    // the named file is not touched. 0 when the named file could not be
    // replaced (it is read-only or not a plain file) or the new contents have
    // nowhere to go.
    int openReplacement();
    // Writes out what is held, puts the new contents in the named file's place
    // once all of them are on the disk, and closes the stream. 1 only when
    // every step succeeded; otherwise the named file keeps its former
    // contents.
    int commitReplacement();

  protected:
    void setMode(SHORT mode) { mode_ = mode; }

    // --- reading in blocks ---------------------------------------------------
    // Makes at least wanted bytes (at most kReadBlock) available at
    // readData(), where the file still has them; answers how many are. The
    // end-of-file indicator is left as it was.
    size_t fillTo(size_t wanted);
    const char* readData() const { return readBuffer_ + readPos_; }
    void consume(size_t count) { readPos_ += count; }
    // True when the bytes available are the last of the file.
    int atSourceEnd() const { return sourceEnded_; }
    // The read that meets the end of the file: sets the stream's end-of-file
    // indicator. Call with no bytes left available.
    void meetEnd();

    // --- writing in blocks -----------------------------------------------------
    void putBytes(const char* bytes, size_t count) {
        if (writeBuffer_ != nullptr && count <= kWriteBlock - writeLength_) {
            std::memcpy(writeBuffer_ + writeLength_, bytes, count);
            writeLength_ += count;
            return;
        }
        putBytesSlowly(bytes, count);
    }

    enum { kReadBlock = 65536, kWriteBlock = 65536 };

  private:
    void putBytesSlowly(const char* bytes, size_t count);
    void flushWrites();
    void discardReplacement();

    FILE* file_;
    char* name_;
    SHORT mode_;
    int replacing_;  // the stream holds an uncommitted replacement
    int missing_;

    size_t readLimit_;
    size_t readTotal_;  // bytes taken from the stream so far
    int cutShort_;

    char* readBuffer_;
    size_t readPos_;
    size_t readEnd_;
    int sourceEnded_;

    char* writeBuffer_;
    size_t writeLength_;
};

#endif
