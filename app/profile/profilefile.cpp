#include "profilefile.h"

#include <cstdio>
#include <cstring>

namespace {

// The longest piece that the labelled reads take at a time; a longer line
// comes in several.
const size_t kValuePiece = 4096;

}  // namespace

ProfileFile::ProfileFile(const char* name, SHORT mode)
    : valueBuffer(nullptr), valueCapacity(0), valueLength(0), valueEndedLine(0), pieceBuffer(nullptr) {
    setName(name);
    setMode(mode);
    lineBuffer[0] = '\0';
}

ProfileFile::~ProfileFile() {
    delete[] valueBuffer;
    delete[] pieceBuffer;
}

// The next piece of a line in text mode, into out: at most limit
// characters, up to and including the line feed. A carriage return directly
// before a line feed is dropped, and a Ctrl-Z as the last byte of the file is
// no character. Answers the number of characters stored; fewer than limit
// without a line feed only when the piece ran into the end of the file, and
// then the end-of-file indicator is set.
size_t ProfileFile::readPiece(char* out, size_t limit) {
    // One byte beyond the piece shows whether a carriage return at its end
    // stands before a line feed.
    size_t available = fillTo(limit + 1);
    const char* data = readData();
    size_t window = available < limit + 1 ? available : limit + 1;
    const char* lineFeed = static_cast<const char*>(std::memchr(data, '\n', window));
    if (lineFeed != nullptr) {
        size_t before = static_cast<size_t>(lineFeed - data);
        size_t kept = before > 0 && data[before - 1] == '\r' ? before - 1 : before;
        if (kept + 1 <= limit) {
            std::memcpy(out, data, kept);
            out[kept] = '\n';
            consume(before + 1);
            return kept + 1;
        }
    }
    if (available > limit) {
        // No line feed within the piece: there are no pairs to join either.
        std::memcpy(out, data, limit);
        consume(limit);
        return limit;
    }
    // The rest of the file, without a line end.
    size_t kept = available;
    if (kept > 0 && data[kept - 1] == 0x1A && atSourceEnd() && !std::ferror(stream())) {
        --kept;
    }
    std::memcpy(out, data, kept);
    consume(available);
    // A piece that the limit ends has not looked past it: the end is met by
    // the read after it, as by a reader that takes one byte at a time.
    if (kept < limit) {
        meetEnd();
    }
    return kept;
}

char* ProfileFile::readLine() {
    if (stream() == nullptr) {
        return nullptr;
    }
    size_t length = readPiece(lineBuffer, sizeof lineBuffer - 1);
    if (length > 0 && lineBuffer[length - 1] == '\n') {
        --length;
    }
    lineBuffer[length] = '\0';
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
    if (pieceBuffer == nullptr) {
        pieceBuffer = new char[kValuePiece];
    }
    int found = 0;
    int textEnded = 0;
    for (;;) {
        size_t length = readPiece(pieceBuffer, kValuePiece);
        int ended = length > 0 && pieceBuffer[length - 1] == '\n';
        if (ended) {
            --length;
        }
        size_t start = 0;
        if (!found && !textEnded) {
            // The first separator before the text's end, if any.
            const char* at = static_cast<const char*>(std::memchr(pieceBuffer, separator, length));
            size_t before = at != nullptr ? static_cast<size_t>(at - pieceBuffer) : length;
            if (std::memchr(pieceBuffer, '\0', before) != nullptr) {
                textEnded = 1;
            } else if (at != nullptr) {
                found = 1;
                start = before + 1;
            }
        }
        if (found) {
            appendValue(pieceBuffer + start, length - start);
        }
        if (ended) {
            valueEndedLine = 1;
            break;
        }
        if (length < kValuePiece) {
            break;  // the end of the file
        }
    }
    valueBuffer[valueLength] = '\0';
    return found;
}

// Appends to the value what still fits within VALUE_LIMIT.
void ProfileFile::appendValue(const char* text, size_t length) {
    if (length > VALUE_LIMIT - valueLength) {
        length = VALUE_LIMIT - valueLength;
    }
    if (valueLength + length + 1 > valueCapacity) {
        size_t capacity = valueCapacity;
        while (capacity < valueLength + length + 1) {
            capacity *= 2;
        }
        if (capacity > VALUE_LIMIT + 1) {
            capacity = VALUE_LIMIT + 1;
        }
        char* larger = new char[capacity];
        std::memcpy(larger, valueBuffer, valueLength);
        delete[] valueBuffer;
        valueBuffer = larger;
        valueCapacity = capacity;
    }
    std::memcpy(valueBuffer + valueLength, text, length);
    valueLength += length;
}

char* ProfileFile::readText(char separator) {
    if (stream() == nullptr || !readValue(separator)) {
        return nullptr;
    }
    if (valueBuffer[0] == 'N' && valueBuffer[1] == 'U' && valueBuffer[2] == 'L' && valueBuffer[3] == 'L' &&
        valueBuffer[4] == '\0') {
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

// The line ends where a labelled read ends it: at its line feed, or at the
// end of the file, which is then met.
void ProfileFile::skipLine() {
    if (stream() == nullptr) {
        return;
    }
    for (;;) {
        size_t available = fillTo(1);
        if (available == 0) {
            meetEnd();
            return;
        }
        const char* data = readData();
        const char* lineFeed = static_cast<const char*>(std::memchr(data, '\n', available));
        if (lineFeed != nullptr) {
            consume(static_cast<size_t>(lineFeed - data) + 1);
            return;
        }
        consume(available);
    }
}

int ProfileFile::restIsBlank() {
    if (stream() == nullptr) {
        return 1;
    }
    for (;;) {
        size_t available = fillTo(1);
        if (available == 0) {
            return !isCutShort() && !std::ferror(stream());
        }
        const char* data = readData();
        for (size_t i = 0; i < available; ++i) {
            char c = data[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                continue;
            }
            if (c == 0x1A && i + 1 == available && atSourceEnd()) {
                continue;
            }
            return 0;
        }
        consume(available);
    }
}

// Text mode on writing: every line feed goes out as carriage return and line
// feed.
void ProfileFile::putText(const char* text) {
    size_t length = std::strlen(text);
    for (;;) {
        const char* lineFeed = static_cast<const char*>(std::memchr(text, '\n', length));
        if (lineFeed == nullptr) {
            putBytes(text, length);
            return;
        }
        size_t before = static_cast<size_t>(lineFeed - text);
        putBytes(text, before);
        putBytes("\r\n", 2);
        text += before + 1;
        length -= before + 1;
    }
}

void ProfileFile::putByte(char ch) {
    if (ch == '\n') {
        putBytes("\r\n", 2);
    } else {
        putBytes(&ch, 1);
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
    // In decimal, "%d" as the format has it, written from the last digit.
    char digits[8];
    char* p = digits + sizeof digits;
    int number = value;
    unsigned int magnitude =
        number < 0 ? 0u - static_cast<unsigned int>(number) : static_cast<unsigned int>(number);
    do {
        *--p = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (number < 0) {
        *--p = '-';
    }
    putText(label != nullptr ? label : "");
    putBytes(p, static_cast<size_t>(digits + sizeof digits - p));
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
