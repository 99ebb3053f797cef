// The program's line file: the profile and the user's manual are read and
// written through it, one line per call.
//
// The writers put out a plain line, or a label followed by a value. The
// labelled readers take the next line and return what follows its first
// separator; they never look at the label, since the profile is read by
// position.
//
// readLine() hands out at most 255 characters per call, so the rest of a longer
// line comes as a line of its own. The labelled reads take the whole line, so
// that a value of any length the program writes reads back whole; they keep at
// most VALUE_LIMIT characters of a value and skip the rest of its line.
//
// The texts that the readers return point into the object's buffers and stay
// valid until its next read.
#ifndef HKL_PROFILE_PROFILEFILE_H
#define HKL_PROFILE_PROFILEFILE_H

#include <cstddef>

#include "pm.h"
#include "textfile.h"

#define VALUE_LIMIT 65535

class ProfileFile : public TextFile {
  public:
    // Does not open the file. The object keeps its own copy of the name.
    ProfileFile(const char* name, SHORT mode);
    ~ProfileFile();

    // The next line, without its line feed; null when no file is open.
    char* readLine();
    // The text after the first separator; null when the line has none or the
    // text is exactly "NULL".
    char* readText(char separator);
    // The number at the start of the text after the first separator: blanks
    // and tabs skipped, an optional sign, decimal digits. 0 without digits or
    // without a separator. A longer number wraps; callers keep its low 16 bits.
    int readInt(char separator);
    // The character directly after the first separator, a line feed when the
    // line ends there, 0 without a separator.
    signed char readChar(char separator);
    // Passes over the next line whole, as a labelled read takes it, without
    // looking at it.
    void skipLine();
    // 1 when nothing but blanks, tabs and line ends is left up to the end of
    // the file (a final Ctrl-Z being no character); reads what it looks at. 0
    // also when the reading stopped at its limit or failed.
    int restIsBlank();

    void writeLine(const char* text);
    // An absent text is written as NULL.
    void writeText(const char* label, const char* text);
    void writeInt(const char* label, SHORT value);
    // A zero character is written as one zero byte; a line feed as the line
    // end alone, which readChar returns as a line feed.
    void writeChar(const char* label, char ch);

  private:
    size_t readPiece(char* out, size_t limit);
    int readValue(char separator);
    void appendValue(const char* text, size_t length);
    void putText(const char* text);
    void putByte(char ch);

    char lineBuffer[256];
    char* valueBuffer;
    size_t valueCapacity;
    size_t valueLength;
    int valueEndedLine;  // the line of the last labelled read ended in a line feed
    char* pieceBuffer;   // a piece of the line that a labelled read takes
};

#endif
