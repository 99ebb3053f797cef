#include "profilefile.h"

#include <cstring>

ProfileFile::ProfileFile(const char* name, SHORT mode)
    : valueBuffer(nullptr), valueCapacity(0), valueLength(0), valueEndedLine(0) {
    setName(name);
    setMode(mode);
    lineBuffer[0] = '\0';
}

ProfileFile::~ProfileFile() {
    delete[] valueBuffer;
}

// The next character of the file in text mode: a carriage return directly
// before a line feed is dropped, and a Ctrl-Z as the last byte of the file is
// no character. EOF at the end of the file or on a read error.
int ProfileFile::nextChar() {
    FILE* fp = stream();
    int c = std::getc(fp);
    if (c != '\r' && c != 0x1A) {
        return c;
    }
    int following = std::getc(fp);
    if (c == '\r' && following == '\n') {
        return '\n';
    }
    if (following == EOF) {
        if (c == 0x1A) {
            return EOF;
        }
        // The carriage return is the file's last character. Looking past it
        // must not end the file early: the read that ran into the end is the
        // next one, and that one sets the end-of-file indicator again.
        if (!std::ferror(fp)) {
            std::clearerr(fp);
        }
        return c;
    }
    std::ungetc(following, fp);
    return c;
}

char* ProfileFile::readLine() {
    if (stream() == nullptr) {
        return nullptr;
    }
    size_t length = 0;
    while (length < sizeof lineBuffer - 1) {
        int c = nextChar();
        if (c == EOF) {
            break;
        }
        lineBuffer[length++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    lineBuffer[length] = '\0';
    if (length > 0 && lineBuffer[length - 1] == '\n') {
        lineBuffer[length - 1] = '\0';
    }
    return lineBuffer;
}

// Reads the next line whole and keeps what follows its first separator in
// valueBuffer, at most VALUE_LIMIT characters of it. The line's text ends at a
// zero byte, so a separator behind one is not found. 1 when the line has a
// separator.
int ProfileFile::readValue(char separator) {
    valueLength = 0;
    valueEndedLine = 0;
    if (valueBuffer == nullptr) {
        valueCapacity = 256;
        valueBuffer = new char[valueCapacity];
    }
    int found = 0;
    int textEnded = 0;
    for (;;) {
        int c = nextChar();
        if (c == EOF) {
            break;
        }
        if (c == '\n') {
            valueEndedLine = 1;
            break;
        }
        if (!found) {
            if (c == '\0') {
                textEnded = 1;
            } else if (!textEnded && static_cast<char>(c) == separator) {
                found = 1;
            }
            continue;
        }
        if (valueLength == VALUE_LIMIT) {
            continue;
        }
        if (valueLength + 1 == valueCapacity) {
            size_t capacity = valueCapacity * 2 > VALUE_LIMIT + 1 ? VALUE_LIMIT + 1 : valueCapacity * 2;
            char* larger = new char[capacity];
            std::memcpy(larger, valueBuffer, valueLength);
            delete[] valueBuffer;
            valueBuffer = larger;
            valueCapacity = capacity;
        }
        valueBuffer[valueLength++] = static_cast<char>(c);
    }
    valueBuffer[valueLength] = '\0';
    return found;
}

char* ProfileFile::readText(char separator) {
    if (stream() == nullptr || !readValue(separator)) {
        return nullptr;
    }
    if (std::strcmp(valueBuffer, "NULL") == 0) {
        return nullptr;
    }
    return valueBuffer;
}

int ProfileFile::readInt(char separator) {
    if (stream() == nullptr || !readValue(separator)) {
        return 0;
    }
    const char* p = valueBuffer;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned arithmetic wraps instead of overflowing; its low bits are those
    // of the number written, whatever its length.
    unsigned int value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<unsigned int>(*p - '0');
        ++p;
    }
    return static_cast<int>(negative ? 0u - value : value);
}

signed char ProfileFile::readChar(char separator) {
    if (stream() == nullptr || !readValue(separator)) {
        return 0;
    }
    if (valueLength == 0 && valueEndedLine) {
        return '\n';
    }
    return static_cast<signed char>(valueBuffer[0]);
}

// Text mode on writing: every line feed goes out as carriage return and line
// feed.
void ProfileFile::putText(const char* text) {
    FILE* fp = stream();
    for (;;) {
        const char* lineFeed = std::strchr(text, '\n');
        size_t length = lineFeed != nullptr ? static_cast<size_t>(lineFeed - text) : std::strlen(text);
        if (length > 0) {
            std::fwrite(text, 1, length, fp);
        }
        if (lineFeed == nullptr) {
            return;
        }
        std::fwrite("\r\n", 1, 2, fp);
        text = lineFeed + 1;
    }
}

void ProfileFile::putByte(char ch) {
    if (ch == '\n') {
        std::fwrite("\r\n", 1, 2, stream());
    } else {
        std::putc(static_cast<unsigned char>(ch), stream());
    }
}

void ProfileFile::writeLine(const char* text) {
    if (stream() == nullptr) {
        return;
    }
    putText(text != nullptr ? text : "");
    putByte('\n');
}

void ProfileFile::writeText(const char* label, const char* text) {
    if (stream() == nullptr) {
        return;
    }
    putText(label != nullptr ? label : "");
    putText(text != nullptr ? text : "NULL");
    putByte('\n');
}

void ProfileFile::writeInt(const char* label, SHORT value) {
    if (stream() == nullptr) {
        return;
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    putText(label != nullptr ? label : "");
    putText(digits);
    putByte('\n');
}

void ProfileFile::writeChar(const char* label, char ch) {
    if (stream() == nullptr) {
        return;
    }
    putText(label != nullptr ? label : "");
    // A line feed cannot stand inside a line: written out it would end this
    // line and make an extra one that shifts every line after it. The line's
    // own end stands for it, which readChar reads back as a line feed.
    if (ch != '\n') {
        putByte(ch);
    }
    putByte('\n');
}
