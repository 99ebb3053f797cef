// The base of the program's file class: the file name, the open mode and the
// open stream.
//
// Streams are opened in binary; the text mode that the program's files need
// (CR LF line ends, a final Ctrl-Z ignored) is done by ProfileFile.
//
// A profile must never be lost to a failed save, so besides open() the class
// can write a replacement: openReplacement() opens a new file beside the named
// one, and commitReplacement() puts it in the named file's place only once all
// of it has reached the disk. A replacement that is not committed is removed.
#ifndef HKL_PROFILE_TEXTFILE_H
#define HKL_PROFILE_TEXTFILE_H

#include <cstdio>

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
    // already open gives 0 without touching the file system.
    int open();
    // Closes the stream, if one is open; an uncommitted replacement is removed.
    void close();
    void setName(const char* name);
    FILE* stream() const { return file_; }

    // MODE_WRITE only: opens a new, empty file beside the named one for
    // writing; the named file is not touched. 0 when the named file could not
    // be replaced (it is read-only or not a plain file) or the new one cannot
    // be created.
    int openReplacement();
    // Flushes the replacement to the disk, closes it and renames it over the
    // named file. 1 only when every step succeeded; otherwise the replacement
    // is removed and the named file keeps its former contents.
    int commitReplacement();
    // MODE_WRITE only: removes the named file. 1 when it is gone, also when it
    // was not there; 0 when it is read-only or cannot be removed.
    int removeFile();

  protected:
    void setMode(SHORT mode) { mode_ = mode; }

  private:
    void discardReplacement();

    FILE* file_;
    char* name_;
    SHORT mode_;
    char* replacementName_;  // the new file while a replacement is open
};

#endif
