/*
 * Turns the text of a script into logical lines of tokens, and writes texts back in a form that
 * messages can show. splitLines walks the text one physical line at a time, hands each opening
 * quote to readString, and keeps one Line open while a joining backslash continues it. The first
 * malformed piece ends the work, and the lines finished before it stay in the result beside the
 * error. inQuotes and excerpt go the other way, from raw bytes to message text. Nothing is kept
 * between calls.
 */
#include "driver/script/lexer.h"

#include <cstdio>

namespace pm::script {

namespace {

bool isBlank(char c) {
    // Splitting at '\n' leaves the '\r' of a CRLF line ending in place; counting it as a blank
    // keeps it out of the last word and lets a '\' before it still be the last token.
    return c == ' ' || c == '\t' || c == '\r';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the string that starts at text[pos] (the opening quote) and leaves
// pos after its closing quote. An error text when it is malformed.
std::optional<std::string> readString(std::string_view text, size_t& pos, std::string& out) {
    ++pos;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '"') {
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the very last character has nothing to escape, so the string counts as
        // not closed.
        if (pos >= text.size()) {
            break;
        }
        char e = text[pos++];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '0':
                out += '\0';
                break;
            case '\\':
            case '"':
                out += e;
                break;
            case 'x': {
                // Takes exactly two digits: \x41 gives 4 * 16 + 1 = 65, which is 'A', and in \x414
                // the last 4 is an ordinary character.
                int high = pos < text.size() ? hexValue(text[pos]) : -1;
                int low = pos + 1 < text.size() ? hexValue(text[pos + 1]) : -1;
                if (high < 0 || low < 0) {
                    return std::string("\\x needs two hexadecimal digits");
                }
                out += static_cast<char>(high * 16 + low);
                pos += 2;
                break;
            }
            default:
                return std::string("unknown escape \\") + e + " (known: \\n \\r \\t \\0 \\\\ \\\" \\xHH)";
        }
    }
    return std::string("a string is not closed (a quote is missing)");
}

}  // namespace

LexResult splitLines(std::string_view text) {
    LexResult result;
    Line current;
    bool continuing = false;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        if (!continuing) {
            current = Line{};
            // A joined line keeps the number of its first physical line, while the errors found
            // here name the physical line they are on.
            current.number = number;
        } else {
            current.source += '\n';
        }
        current.source += raw;
        continuing = false;
        if (raw.find('\0') != std::string_view::npos) {
            // A script is text: a NUL byte is a damaged file, not a character
            // that a command can mean (a string writes it as \0).
            result.error = ScriptError{number, "a NUL byte in the line (inside a string, write \\0)"};
            return result;
        }

        size_t pos = 0;
        while (pos < raw.size()) {
            if (isBlank(raw[pos])) {
                ++pos;
                continue;
            }
            // Tested only where a token starts, so a#b stays one word.
            if (raw[pos] == '#') {
                break;
            }
            Token token;
            if (raw[pos] == '"') {
                token.kind = Token::Kind::String;
                if (auto error = readString(raw, pos, token.text)) {
                    result.error = ScriptError{number, *error};
                    return result;
                }
                if (pos < raw.size() && !isBlank(raw[pos])) {
                    result.error = ScriptError{number, "a blank must follow a string"};
                    return result;
                }
            } else {
                size_t wordEnd = pos;
                while (wordEnd < raw.size() && !isBlank(raw[wordEnd])) {
                    if (raw[wordEnd] == '"') {
                        result.error = ScriptError{number, "a quote inside a word (put a blank before it)"};
                        return result;
                    }
                    ++wordEnd;
                }
                token.text = std::string(raw.substr(pos, wordEnd - pos));
                pos = wordEnd;
            }
            current.tokens.push_back(std::move(token));
        }
        // The kind matters: a quoted backslash is ordinary text and joins nothing. A comment adds
        // no token, so a '\' in front of one still joins.
        if (!current.tokens.empty() && current.tokens.back().kind == Token::Kind::Word &&
            current.tokens.back().text == "\\") {
            current.tokens.pop_back();
            continuing = true;
            continue;
        }
        if (!current.tokens.empty()) {
            result.lines.push_back(std::move(current));
        }
    }
    if (continuing) {
        // The join would take a line that is not there: the script was cut
        // short, and the command as it stands may not be the one meant.
        result.error =
            ScriptError{number, "a '\\' at the end of the last line joins a next line, and there is none"};
    }
    return result;
}

std::string inQuotes(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                // The cast keeps UTF-8 bytes, 0x80 and up, out of this branch; as a signed char
                // they would be negative and pass the test. A NUL comes out as \x00, which
                // readString reads back.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string excerpt(std::string_view text, size_t limit) {
    if (text.size() <= limit) {
        return std::string(text);
    }
    size_t cut = limit;
    // With the bytes 61 C3 A9 and limit 2, text[2] is a continuation byte, so cut drops to 1 and
    // only the 61 is kept. The note added after the cut comes on top of limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 sequence
    }
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

}  // namespace pm::script
