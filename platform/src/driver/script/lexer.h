// The script's words: a script is read line by line; a line is a list of
// tokens separated by blanks and tabs. A token is a bare word or a quoted
// string with C-like escapes; '#' at the start of a token begins a comment
// that runs to the end of the line; a '\' as the last token of a line joins
// the next line to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::script {

struct Token {
    enum class Kind { Word, String };
    Kind kind = Kind::Word;
    std::string text;  // a string's text with its escapes resolved
};

// One logical line of the script: where it starts, what was written, and its
// tokens. Lines that hold nothing but blanks and comments are left out.
struct Line {
    int number = 0;
    std::string source;
    std::vector<Token> tokens;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct LexResult {
    std::vector<Line> lines;
    std::optional<ScriptError> error;  // the first error; lines then holds what came before it
};

LexResult splitLines(std::string_view text);

// A text written back as the script would quote it, for messages.
std::string inQuotes(std::string_view text);

// At most limit bytes of a text for a message, cut at a character's start,
// with "..." and the whole length after a cut: a message quotes what the
// script wrote, and a script may hold a line of any length.
std::string excerpt(std::string_view text, size_t limit);

}  // namespace pm::script
