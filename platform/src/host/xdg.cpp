/*
 * Works out the user's base folders from the environment. An absolute variable wins; otherwise the
 * settings and data folders are built on the home folder, which itself falls back to the password
 * database and then to the root. No folder is created or checked for existence here.
 */
#include "host/xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "host/files.h"

namespace pm::host {

namespace {

// The base-folder rules ignore a relative value as if it were unset.
const char* absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::string homeFolder() {
    if (const char* home = absoluteVariable("HOME")) {
        return home;
    }
    std::string buffer(16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry gives return code 0 and a null found, so both are tested. pw_dir
    // points into buffer; returning it as a string copies it before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

std::string xdgConfigHome() {
    if (const char* value = absoluteVariable("XDG_CONFIG_HOME")) {
        return value;
    }
    return joinPath(homeFolder(), ".config");
}

std::string xdgDataHome() {
    if (const char* value = absoluteVariable("XDG_DATA_HOME")) {
        return value;
    }
    return joinPath(homeFolder(), ".local/share");
}

std::vector<std::string> xdgDataDirs() {
    std::vector<std::string> dirs;
    if (const char* value = std::getenv("XDG_DATA_DIRS")) {
        std::string_view rest(value);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view entry = rest.substr(0, colon);
            if (!entry.empty() && entry.front() == '/') {
                dirs.emplace_back(entry);
            }
            // Without a further colon the rest becomes empty and ends the loop. "/a::b:/c" yields
            // /a and /c.
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    if (dirs.empty()) {
        dirs = {"/usr/local/share", "/usr/share"};
    }
    return dirs;
}

}  // namespace pm::host
