/*
 * Finds an object by id, parsing the table's lines in order until a name matches. findTableObject
 * reads the configured file and passes its text to findInObjectTable, where parseLine turns each
 * line into an object or nothing. No table is kept between calls, so an edit to the file counts
 * from the next lookup.
 */
#include "host/object_table.h"

#include "host/args.h"
#include "host/config.h"

namespace pm::host {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Looks at the first character unchecked, so line must not be empty.
std::optional<TableObject> parseLine(const std::string& line) {
    if (line.front() != '<') {
        return std::nullopt;
    }
    size_t close = line.find('>');
    // With '<' at 0, a '>' at 1 is the empty name "<>"; "<A>" has it at 2 and is the shortest
    // accepted.
    if (close == std::string::npos || close < 2) {
        return std::nullopt;
    }
    std::vector<std::string> words = splitArguments(std::string_view(line).substr(close + 1));
    if (words.size() < 2) {
        return std::nullopt;
    }
    TableObject object;
    object.name = line.substr(0, close + 1);
    // app and open take exactly one word after the kind, so a path with blanks needs its quotes;
    // only run may have more.
    if (words[0] == "app" && words.size() == 2) {
        object.kind = TableObject::Kind::App;
    } else if (words[0] == "open" && words.size() == 2) {
        object.kind = TableObject::Kind::Open;
    } else if (words[0] == "run") {
        object.kind = TableObject::Kind::Run;
    } else {
        return std::nullopt;
    }
    object.target = words[1];
    object.args.assign(words.begin() + 2, words.end());
    if (object.target.empty()) {
        return std::nullopt;
    }
    return object;
}

}  // namespace

std::optional<TableObject> findInObjectTable(std::string_view table, std::string_view id) {
    for (const std::string& line : settingLines(table)) {
        auto object = parseLine(line);
        if (object && equalIgnoringCase(object->name, id)) {
            return object;
        }
    }
    return std::nullopt;
}

std::optional<TableObject> findTableObject(std::string_view id) {
    auto table = readConfigFile("objects");
    return table ? findInObjectTable(*table, id) : std::nullopt;
}

}  // namespace pm::host
