// Test support: an entry's fields as a value, to compare whole lists.
#ifndef HKL_TESTS_PROFILE_ENTRIES_H
#define HKL_TESTS_PROFILE_ENTRIES_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "entrylist.h"

namespace profiletest {

using Text = std::optional<std::string>;

// Holds an entry's fields as values that own their strings, so that tests can compare and print
// whole lists by content and not by pointer. fieldsOf() and entriesOf() read a list into such
// values, addFields() goes the other way, and the stream operators print them. A null text stays
// distinct from an empty one throughout. The constants supply sample entries and a profile text to
// match.
struct Fields {
    Text fileName;
    Text directory;
    Text parameters;
    Text switchListText;
    USHORT switchListLength = 0;
    Text listBoxText;
    USHORT sessionType = 0;
    signed char hotKey = 0;

    bool operator==(const Fields&) const = default;
};

// A std::string must not be built from a null pointer, so null becomes an empty optional, while ""
// stays a present text of length 0.
inline Text textOf(const char* text) {
    return text != nullptr ? Text(text) : std::nullopt;
}

// The pointer refers to the string inside the argument and is good only while that object lives
// unchanged.
inline const char* pointerOf(const Text& text) {
    return text ? text->c_str() : nullptr;
}

inline Fields fieldsOf(const Entry& entry) {
    // Filled by position, so the order here must follow the declarations in Fields.
    return Fields{textOf(entry.fileName()),   textOf(entry.directory()),
                  textOf(entry.parameters()), textOf(entry.switchListText()),
                  entry.switchListLength(),   textOf(entry.listBoxText()),
                  entry.sessionType(),        entry.hotKey()};
}

inline void addFields(EntryList& list, const Fields& f) {
    // The seventh argument is fixed at 0 and has no counterpart in Fields, so comparisons do not
    // cover it.
    list.add(pointerOf(f.fileName), pointerOf(f.directory), pointerOf(f.parameters),
             pointerOf(f.switchListText), f.switchListLength, pointerOf(f.listBoxText), 0, f.sessionType,
             f.hotKey);
}

// Every entry in chain order; the cursor is put back where it was.
inline std::vector<Fields> entriesOf(EntryList& list) {
    std::vector<Fields> result;
    EntryNode* saved = list.current();
    if (saved == nullptr) {
        return result;
    }
    list.moveFirst();
    for (EntryNode* node = list.current(); node != nullptr; node = node->next()) {
        result.push_back(fieldsOf(*node));
    }
    list.moveFirst();
    while (list.current() != saved) {
        list.moveNext();
    }
    return result;
}

inline std::ostream& operator<<(std::ostream& out, const Text& text) {
    if (!text) {
        return out << "absent";
    }
    // A text of 50 characters prints as its first 40 followed by ...(50), while one of exactly 40
    // prints whole. The quotes keep a text that reads absent apart from a missing one.
    std::string shown =
        text->size() > 40 ? text->substr(0, 40) + "...(" + std::to_string(text->size()) + ")" : *text;
    return out << '"' << shown << '"';
}

inline std::ostream& operator<<(std::ostream& out, const Fields& f) {
    // The hot key is cast because a signed char would print as a character; 'C' shows as 67.
    return out << "{fileName " << f.fileName << ", directory " << f.directory << ", parameters "
               << f.parameters << ", switchListText " << f.switchListText << ", switchListLength "
               << f.switchListLength << ", listBoxText " << f.listBoxText << ", sessionType " << f.sessionType
               << ", hotKey " << static_cast<int>(f.hotKey) << "}";
}

// The program's own entry, which is always first and never saved.
inline const Fields kBuiltIn{
    std::nullopt, std::nullopt, std::nullopt, Text("Quintelbarrow"), 13, Text("Quintelbarrow"), 0, 'H'};

inline const Fields kClock{
    Text("C:\\APPS\\CLOCK.EXE"), Text("C:\\APPS"), std::nullopt, Text("Clock"), 5, Text("Clock"), 3, 'C'};
inline const Fields kCommandWindow{Text("C:\\OS2\\CMD.EXE"),
                                   Text("C:\\"),
                                   std::nullopt,
                                   Text("OS/2 Window"),
                                   11,
                                   Text("Command Window"),
                                   2,
                                   'W'};

// Describes the same two entries as kClock and kCommandWindow, with NULL for an absent text. The
// list box text comes before the switch list length here, the reverse of Fields; the lengths 5 and
// 11 count the characters of Clock and OS/2 Window.
inline const char kWorkedExample[] =
    "HKL BEGIN PROFILE\r\n"
    "Filename: C:\\APPS\\CLOCK.EXE\r\n"
    "Directory: C:\\APPS\r\n"
    "Parameters: NULL\r\n"
    "Switch_List_Text: Clock\r\n"
    "List_Box_Text: Clock\r\n"
    "Switch_List_Length: 5\r\n"
    "Session_Type: 3\r\n"
    "Hot_Key: C\r\n"
    "\r\n"
    "Filename: C:\\OS2\\CMD.EXE\r\n"
    "Directory: C:\\\r\n"
    "Parameters: NULL\r\n"
    "Switch_List_Text: OS/2 Window\r\n"
    "List_Box_Text: Command Window\r\n"
    "Switch_List_Length: 11\r\n"
    "Session_Type: 2\r\n"
    "Hot_Key: W\r\n"
    "HKL END PROFILE\r\n";

}  // namespace profiletest

#endif
