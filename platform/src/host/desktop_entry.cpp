#include "host/desktop_entry.h"

#include <memory>

#include "host/exec_line.h"
#include "host/files.h"
#include "host/programs.h"
#include "host/xdg.h"

// After the platform's headers, whose TRUE and FALSE GLib then leaves alone.
#include <glib.h>

namespace pm::host {

namespace {

constexpr const char* kGroup = "Desktop Entry";
// Desktop files with their translations run to some tens of kilobytes.
constexpr size_t kDesktopEntryLimit = 1024 * 1024;

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_unref)>;

// GLib hands back an allocated string, which is copied and freed here, or null when the key cannot
// be read.
std::optional<std::string> stringKey(GKeyFile* file, const char* key, bool localised = false) {
    gchar* value = localised ? g_key_file_get_locale_string(file, kGroup, key, nullptr, nullptr)
                             : g_key_file_get_string(file, kGroup, key, nullptr);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string copy(value);
    g_free(value);
    return copy;
}

// GLib answers FALSE for a missing or malformed key too, so an absent Hidden or Terminal means no.
bool booleanKey(GKeyFile* file, const char* key) {
    return g_key_file_get_boolean(file, kGroup, key, nullptr) != 0;
}

// A name with a slash is checked as a path; a bare one goes through findOnPath().
bool programExists(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return checkExecutable(name) == Executable::Yes;
    }
    return findOnPath(name).has_value();
}

}  // namespace

std::optional<std::string> findDesktopFile(std::string_view id) {
    // A slash would let the id reach outside the applications folders, and a NUL would cut the
    // path short in C calls.
    if (id.empty() || id.find('/') != std::string_view::npos || id.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string fileName(id);
    if (!fileName.ends_with(".desktop")) {
        fileName += ".desktop";
    }
    // The order is the precedence: the user's own folder comes first, so its file wins over one of
    // the same name in the shared folders.
    std::vector<std::string> folders{xdgDataHome()};
    for (std::string& dir : xdgDataDirs()) {
        folders.push_back(std::move(dir));
    }
    for (const std::string& folder : folders) {
        std::string candidate = joinPath(joinPath(folder, "applications"), fileName);
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> loadDesktopEntry(const std::string& file) {
    auto text = readTextFile(file, kDesktopEntryLimit);
    if (!text) {
        return std::nullopt;
    }
    KeyFile keys(g_key_file_new(), g_key_file_unref);
    if (!g_key_file_load_from_data(keys.get(), text->data(), text->size(), G_KEY_FILE_NONE, nullptr) ||
        !g_key_file_has_group(keys.get(), kGroup)) {
        return std::nullopt;
    }
    if (stringKey(keys.get(), "Type") != "Application" || booleanKey(keys.get(), "Hidden")) {
        return std::nullopt;
    }
    if (auto tryExec = stringKey(keys.get(), "TryExec"); tryExec && !programExists(*tryExec)) {
        return std::nullopt;
    }
    auto exec = stringKey(keys.get(), "Exec");
    auto argv = exec ? parseExecLine(*exec) : std::nullopt;
    if (!argv) {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.file = file;
    entry.argv = std::move(*argv);
    entry.name = stringKey(keys.get(), "Name", true).value_or(std::string());
    if (entry.name.empty()) {
        size_t slash = file.rfind('/');
        entry.name = file.substr(slash + 1);
    }
    entry.workingDirectory = stringKey(keys.get(), "Path").value_or(std::string());
    entry.terminal = booleanKey(keys.get(), "Terminal");
    return entry;
}

std::optional<DesktopEntry> desktopEntryForId(std::string_view id) {
    auto file = findDesktopFile(id);
    return file ? loadDesktopEntry(*file) : std::nullopt;
}

}  // namespace pm::host
