#include "host/settings_store.h"

#include <vector>

#include "host/config.h"

namespace pm::host {

namespace {

struct Record {
    std::string application;
    std::string key;
    std::string text;
};

bool isStorableName(std::string_view name) {
    return !name.empty() && name.find_first_of("\t\r\n") == std::string_view::npos;
}

// With cut, *cut tells whether the file held more than a reading takes.
std::vector<Record> readRecords(bool* cut = nullptr) {
    std::vector<Record> records;
    std::optional<std::string> file = readConfigFile(kSettingsFile, kConfigFileLimit, cut);
    if (!file) {
        return records;
    }
    std::string_view text = *file;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        size_t tab1 = line.find('\t');
        size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos || tab1 == 0 || tab2 == tab1 + 1) {
            continue;
        }
        records.push_back({std::string(line.substr(0, tab1)),
                           std::string(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                           std::string(line.substr(tab2 + 1))});
    }
    return records;
}

}  // namespace

std::optional<std::string> loadSetting(std::string_view application, std::string_view key) {
    // The last record of the names counts, as a store replaces in place.
    std::optional<std::string> found;
    for (Record& record : readRecords()) {
        if (record.application == application && record.key == key) {
            found = std::move(record.text);
        }
    }
    return found;
}

bool storeSetting(std::string_view application, std::string_view key, std::optional<std::string_view> text) {
    if (!isStorableName(application) || !isStorableName(key) ||
        (text && text->find_first_of("\r\n") != std::string_view::npos)) {
        return false;
    }
    // A file that a reading takes only in part would lose the rest here, and
    // one that grew past that would lose its last records at the next store.
    bool cut = false;
    std::vector<Record> records = readRecords(&cut);
    if (cut) {
        return false;
    }
    std::string contents;
    bool written = false;
    for (const Record& record : records) {
        if (record.application == application && record.key == key) {
            if (text && !written) {
                contents += record.application + '\t' + record.key + '\t' + std::string(*text) + '\n';
                written = true;
            }
            continue;
        }
        contents += record.application + '\t' + record.key + '\t' + record.text + '\n';
    }
    if (text && !written) {
        contents += std::string(application) + '\t' + std::string(key) + '\t' + std::string(*text) + '\n';
    }

    if (contents.size() > kConfigFileLimit) {
        return false;
    }
    return writeConfigFile(kSettingsFile, contents);
}

}  // namespace pm::host
