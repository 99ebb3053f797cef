/*
 * Splits a command line into words with GLib, then strips the percent codes from each word.
 * parseExecLine drops a word that is just one code before removeFieldCodes sees it, which would
 * otherwise leave an empty argument behind. A failure in either step rejects the whole line, so
 * the caller gets a complete argument list or none.
 */
#include "host/exec_line.h"

#include <glib.h>

#include <memory>

namespace pm::host {

namespace {

bool isFieldCode(char c) {
    switch (c) {
        case 'f':
        case 'F':
        case 'u':
        case 'U':
        case 'i':
        case 'c':
        case 'k':
        case 'd':
        case 'D':
        case 'n':
        case 'N':
        case 'v':
        case 'm':
            return true;
        default:
            return false;
    }
}

// The argument without its field codes; none for an unknown code.
std::optional<std::string> removeFieldCodes(std::string_view arg) {
    std::string out;
    for (size_t i = 0; i < arg.size(); ++i) {
        if (arg[i] != '%') {
            out += arg[i];
            continue;
        }
        if (i + 1 >= arg.size()) {
            return std::nullopt;
        }
        // Steps over the letter as well, so in "%%f" the first two characters become "%" and the f
        // is plain text, giving "%f".
        char code = arg[++i];
        if (code == '%') {
            out += '%';
        } else if (!isFieldCode(code)) {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> parseExecLine(std::string_view exec) {
    std::string text(exec);
    gint argc = 0;
    gchar** parsed = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(text.c_str(), &argc, &parsed, &error)) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::unique_ptr<gchar*, decltype(&g_strfreev)> owner(parsed, g_strfreev);

    std::vector<std::string> argv;
    for (gint i = 0; i < argc; ++i) {
        std::string_view arg(parsed[i]);
        if (arg.size() == 2 && arg[0] == '%' && isFieldCode(arg[1])) {
            continue;
        }
        auto cleaned = removeFieldCodes(arg);
        if (!cleaned) {
            return std::nullopt;
        }
        argv.push_back(std::move(*cleaned));
    }
    // "%f" alone leaves no words, and "%f%u" leaves an empty first word; neither names a program.
    if (argv.empty() || argv.front().empty()) {
        return std::nullopt;
    }
    return argv;
}

}  // namespace pm::host
