/*
 * Turns a module name into the path of an existing file by testing candidates on disk; nothing is
 * loaded here. A name with a slash is tested alone, any other is combined with an ordered list of
 * folders and at most two file names.
 */
#include "modules/module_search.h"

#include "host/program_path.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace pm::modules {
namespace {

bool isRegularFile(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw on a failed lookup; a path that cannot be examined counts
    // as no file.
    return std::filesystem::is_regular_file(path, error);
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Only A to Z change, whatever the locale, so the bytes of UTF-8 characters pass
        // untouched.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::vector<std::string> searchFolders(std::string_view libpath, const std::string& programDirectory) {
    std::vector<std::string> folders;
    while (!libpath.empty()) {
        const size_t colon = libpath.find(':');
        const std::string_view folder = libpath.substr(0, colon);
        if (!folder.empty()) {
            folders.emplace_back(folder);
        }
        libpath = colon == std::string_view::npos ? std::string_view() : libpath.substr(colon + 1);
    }
    if (!programDirectory.empty()) {
        folders.push_back(programDirectory);
    }
    return folders;
}

}  // namespace

std::optional<std::string> findModuleFile(std::string_view name, std::string_view libpath,
                                          const std::string& programDirectory) {
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        if (isRegularFile(path)) {
            return path;
        }
        return std::nullopt;
    }
    std::vector<std::string> fileNames{std::string(name) + ".so"};
    // "PMWIN" tries PMWIN.so, then pmwin.so; "pmwin" is tested once per folder.
    if (std::string lower = asciiLower(name) + ".so"; lower != fileNames.front()) {
        fileNames.push_back(std::move(lower));
    }
    for (const std::string& folder : searchFolders(libpath, programDirectory)) {
        // Both spellings are tried before the next folder, so an earlier folder's lower-case file
        // beats a later folder's exact match.
        for (const std::string& fileName : fileNames) {
            std::string path = folder + '/' + fileName;
            if (isRegularFile(path)) {
                return path;
            }
        }
    }
    return std::nullopt;
}

std::string programDirectory() {
    return host::programFolder();
}

}  // namespace pm::modules
