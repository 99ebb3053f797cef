/*
 * Turns a program name into a path and a return code. findProgram sends names that look like paths
 * through hostPathOf and bare ones to searchPath, which walks the folders of PATH; both judge a
 * candidate with checkProgram. findOnPath goes straight to searchPath and reports a refusal and a
 * miss alike as none.
 */
#include "host/programs.h"

#include <cstdlib>

#include "host/directories.h"
#include "host/files.h"
#include "pmdos.h"

namespace pm::host {

namespace {

// What execvp searches when PATH is unset.
constexpr std::string_view kDefaultPath = "/bin:/usr/bin";

// Whether the file can be the program: NO_ERROR, else why not.
APIRET checkProgram(const std::string& path, Runs runs) {
    switch (checkExecutable(path)) {
        case Executable::Yes:
            return NO_ERROR;
        case Executable::NotExecutable:
            // An emulated program needs no execute bit, but NotExecutable also covers folders,
            // which isRegularFile keeps out.
            return runs == Runs::Emulated && isRegularFile(path) ? NO_ERROR : ERROR_ACCESS_DENIED;
        case Executable::Missing:
            break;
    }
    return ERROR_FILE_NOT_FOUND;
}

ProgramPath searchPath(std::string_view name, Runs runs) {
    const char* variable = std::getenv("PATH");
    // A PATH that is set but empty does not get the default; it counts as one empty entry.
    std::string_view rest = variable != nullptr ? std::string_view(variable) : kDefaultPath;
    ProgramPath result{ERROR_FILE_NOT_FOUND, {}};
    for (;;) {
        // Without a colon, substr takes all that is left and the loop ends after that entry;
        // "/a:/b" gives "/a", then "/b".
        size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        // An empty entry is the current directory, as for execvp.
        std::string base = folder.empty() ? currentDirectory() : std::string(folder);
        if (base.front() != '/') {
            base = joinPath(currentDirectory(), base);
        }
        std::string candidate = joinPath(base, name);
        APIRET rc = checkProgram(candidate, runs);
        if (rc == NO_ERROR) {
            return {NO_ERROR, candidate};
        }
        // A folder called name is refused with the same code, but it is no program found, so it
        // leaves the result at ERROR_FILE_NOT_FOUND.
        if (rc == ERROR_ACCESS_DENIED && !isDirectory(candidate)) {
            result.rc = rc;  // as execvp: found, but not runnable; a later folder may still have it
        }
        if (colon == std::string_view::npos) {
            return result;
        }
        rest = rest.substr(colon + 1);
    }
}

}  // namespace

ProgramPath findProgram(std::string_view name, Runs runs) {
    if (name.empty()) {
        return {ERROR_FILE_NOT_FOUND, {}};
    }
    // A colon counts only in second place: "C:app" is a path, while "app:1" is looked up on PATH.
    bool isPath = name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
                  (name.size() >= 2 && name[1] == ':');
    if (!isPath) {
        return searchPath(name, runs);
    }
    HostPath host = hostPathOf(name);
    if (host.rc != NO_ERROR) {
        return {host.rc, {}};
    }
    APIRET rc = checkProgram(host.path, runs);
    // The path is handed out only with NO_ERROR, so a caller never gets one that failed the check.
    return {rc, rc == NO_ERROR ? host.path : std::string()};
}

std::optional<std::string> findOnPath(std::string_view name) {
    ProgramPath found = searchPath(name, Runs::Itself);
    if (found.rc != NO_ERROR) {
        return std::nullopt;
    }
    return found.path;
}

}  // namespace pm::host
