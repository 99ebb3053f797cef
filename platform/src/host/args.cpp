/*
 * Splits parameter text in a single pass, with one flag for an open quote and one for an argument
 * under way.
 */
#include "host/args.h"

namespace pm::host {

std::vector<std::string> splitArguments(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;  // an argument has begun, even if it is still empty
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Tested before the plain quote, so that \" does not toggle quoting. In \\" the first
        // backslash stays as it is and the second makes the quote literal.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            current += '"';
            inArgument = true;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                args.push_back(std::move(current));
                // A moved-from string has unspecified content, so it is emptied before reuse.
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        args.push_back(std::move(current));
    }
    return args;
}

}  // namespace pm::host
