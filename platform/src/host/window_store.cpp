/*
 * Keeps window placements as lines of text in one configuration file and converts them to and from
 * numbers. Loads and stores each read the file afresh, so no state is held between calls. A load
 * parses the fields of the matching records, while a store carries the other records over as text
 * and then writes the whole file again. The fields of those others thus survive a store even when
 * they would not parse.
 */
#include "host/window_store.h"

#include <charconv>
#include <vector>

#include "host/config.h"

namespace pm::host {

namespace {

// Positions and sizes beyond what a window can have are not a record.
constexpr LONG kLimit = 32767;

struct Record {
    std::string application;
    std::string key;
    std::string fields;
};

// A tab inside a name would shift the fields of its line, and a line end would split the record in
// two.
bool isStorableName(std::string_view name) {
    return !name.empty() && name.find_first_of("\t\r\n") == std::string_view::npos;
}

// Only lines that end in a line feed are records: a line cut short by a
// write that never finished is not one.
std::vector<Record> readRecords(const std::string& text) {
    std::vector<Record> records;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        size_t tab1 = line.find('\t');
        // Without a first tab the second search is skipped, as npos + 1 would wrap to 0. For
        // "App", tab, "Main", tab, "10 20 300 200 normal" the tabs are at 3 and 8, and the rest of
        // the line becomes the fields.
        size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            continue;
        }
        records.push_back({std::string(line.substr(0, tab1)),
                           std::string(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                           std::string(line.substr(tab2 + 1))});
    }
    return records;
}

// Takes one number off the front of text, so that calls in a row read successive fields: " 20 300"
// gives 20 and leaves " 300". On failure value keeps what it had. The range is checked before the
// number is narrowed to LONG.
bool readNumber(std::string_view& text, LONG& value) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    long number = 0;
    auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end == first || number < -kLimit || number > kLimit) {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(end - first));
    value = static_cast<LONG>(number);
    return true;
}

const char* stateName(WindowState state) {
    switch (state) {
        case WindowState::Minimized:
            return "minimized";
        case WindowState::Maximized:
            return "maximized";
        case WindowState::Normal:
            break;
    }
    return "normal";
}

}  // namespace

std::optional<StoredPlacement> parsePlacement(std::string_view fields) {
    StoredPlacement placement;
    // The || operators fix the order of the reads, each going on where the last one stopped.
    // Positions may be negative, sizes may not. "10 -5 300 200 maximized" leaves " maximized" for
    // the state.
    if (!readNumber(fields, placement.x) || !readNumber(fields, placement.y) ||
        !readNumber(fields, placement.cx) || !readNumber(fields, placement.cy) || placement.cx < 0 ||
        placement.cy < 0) {
        return std::nullopt;
    }
    // The whole remainder must match, with exactly one space before the word, so trailing text
    // voids the record.
    if (fields == " normal") {
        placement.state = WindowState::Normal;
    } else if (fields == " minimized") {
        placement.state = WindowState::Minimized;
    } else if (fields == " maximized") {
        placement.state = WindowState::Maximized;
    } else {
        return std::nullopt;
    }
    return placement;
}

// parsePlacement reads this text back when the numbers are within kLimit and the sizes are not
// negative. The words of stateName must match the ones it compares.
std::string formatPlacement(const StoredPlacement& placement) {
    return std::to_string(placement.x) + ' ' + std::to_string(placement.y) + ' ' +
           std::to_string(placement.cx) + ' ' + std::to_string(placement.cy) + ' ' +
           stateName(placement.state);
}

std::optional<StoredPlacement> loadPlacement(std::string_view application, std::string_view key) {
    std::optional<std::string> text = readConfigFile(kWindowStoreFile, kWindowStoreLimit);
    if (!text) {
        return std::nullopt;
    }
    // The last record of the names counts, as a store replaces in place.
    std::optional<StoredPlacement> found;
    for (const Record& record : readRecords(*text)) {
        if (record.application == application && record.key == key) {
            // A later match overrides an earlier one even when its fields do not parse, and the
            // result is then none.
            found = parsePlacement(record.fields);
        }
    }
    return found;
}

bool storePlacement(std::string_view application, std::string_view key, const StoredPlacement& placement) {
    if (!isStorableName(application) || !isStorableName(key)) {
        return false;
    }
    std::string contents;
    bool replaced = false;
    std::string fields = formatPlacement(placement);
    if (std::optional<std::string> text = readConfigFile(kWindowStoreFile, kWindowStoreLimit)) {
        for (const Record& record : readRecords(*text)) {
            bool same = record.application == application && record.key == key;
            // The first match takes the new fields in its place and later ones are dropped, so the
            // names occur once in what is written.
            if (same && replaced) {
                continue;
            }
            contents +=
                record.application + '\t' + record.key + '\t' + (same ? fields : record.fields) + '\n';
            replaced = replaced || same;
        }
    }
    // Names not met among the records read go to the end.
    if (!replaced) {
        contents += std::string(application) + '\t' + std::string(key) + '\t' + fields + '\n';
    }

    return writeConfigFile(kWindowStoreFile, contents);
}

}  // namespace pm::host
