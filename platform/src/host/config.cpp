/*
 * Finds, reads and replaces the platform's configuration files and splits their text into
 * settings. Reading and writing both build their path through configFilePath(), so an override of
 * the folder from the environment applies to both alike. The environment is consulted on each
 * call, not cached.
 */
#include "host/config.h"

#include <cstdio>
#include <cstdlib>

#include "host/files.h"
#include "host/xdg.h"
#include "pmfile.h"

namespace pm::host {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

// A variable that is set but empty counts as unset, so callers fall back to their default.
std::optional<std::string> configVariable(std::string_view name) {
    std::string full(kConfigPrefix);
    full += name;
    const char* value = std::getenv(full.c_str());
    if (value == nullptr || value[0] == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string configFolder() {
    if (auto home = configVariable("CONFIG_HOME")) {
        return *home;
    }
    return joinPath(xdgConfigHome(), "pmlinux");
}

std::string configFilePath(std::string_view fileName) {
    return joinPath(configFolder(), fileName);
}

std::optional<std::string> readConfigFile(std::string_view fileName, size_t limit, bool* cut) {
    return readTextFile(configFilePath(fileName), limit, cut);
}

bool writeConfigFile(std::string_view fileName, std::string_view contents) {
    if (!makeFolders(configFolder())) {
        return false;
    }
    std::string path = configFilePath(fileName);
    FILE* file = nullptr;
    if (PmOpenReplacement(path.c_str(), &file) != NO_ERROR) {
        return false;
    }
    // Once the replacement is open, each path ends in either a discard or a commit; a short write
    // must not reach the commit.
    if (std::fwrite(contents.data(), 1, contents.size(), file) != contents.size()) {
        PmDiscardReplacement(file);
        return false;
    }
    return PmCommitReplacement(file) == NO_ERROR;
}

// Blank lines and lines whose first non-blank character is # are dropped. A later # stays: " a #
// b" gives "a # b". Trimming also removes the carriage return of a CRLF ending.
std::vector<std::string> settingLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline the rest becomes empty, which ends the loop after this last
        // line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && isBlank(line.front())) {
            line.remove_prefix(1);
        }
        while (!line.empty() && isBlank(line.back())) {
            line.remove_suffix(1);
        }
        if (!line.empty() && line.front() != '#') {
            lines.emplace_back(line);
        }
    }
    return lines;
}

}  // namespace pm::host
