// The entry record and its node: construction, the text setter rule and the
// hot-key arithmetic.
#include "entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Pins down a single entry record and its node in isolation, with no list around them. A table of
// setter and getter pairs runs the same text tests over each of the five texts, so a rule broken
// in one setter fails under that field's name. The hot-key tests pass raw byte values through
// signed char, and the node tests check that links are plain stored pointers. Entries are made
// fresh inside each test, so no state passes from one test to another.
TEST(Entry, StartsWithNoTextsAndTheDefaultNumbers) {
    Entry entry;
    EXPECT_EQ(entry.hotKey(), 0);
    EXPECT_EQ(entry.listBoxText(), nullptr);
    EXPECT_EQ(entry.listIndex(), 0);
    EXPECT_EQ(entry.switchListText(), nullptr);
    EXPECT_EQ(entry.switchListLength(), 10);
    EXPECT_EQ(entry.fileName(), nullptr);
    EXPECT_EQ(entry.directory(), nullptr);
    EXPECT_EQ(entry.parameters(), nullptr);
    EXPECT_EQ(entry.sessionType(), 0);
}

// The five texts of an entry, each as its setter and getter.
struct TextField {
    // Becomes part of the test's name and also serves as a sample text, so it must be unique,
    // purely alphanumeric and at least two characters long.
    const char* name;
    void (Entry::*set)(const char*);
    const char* (Entry::*get)() const;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const TextField& field, std::ostream* os) {
    *os << field.name;
}

const TextField kTextFields[] = {
    {"listBoxText", &Entry::setListBoxText, &Entry::listBoxText},
    {"switchListText", &Entry::setSwitchListText, &Entry::switchListText},
    {"fileName", &Entry::setFileName, &Entry::fileName},
    {"directory", &Entry::setDirectory, &Entry::directory},
    {"parameters", &Entry::setParameters, &Entry::parameters},
};

class EntryText : public ::testing::TestWithParam<TextField> {};

TEST_P(EntryText, KeepsOnlyTextsOfTwoCharactersOrMore) {
    const TextField& field = GetParam();
    struct Case {
        const char* text;
        const char* stored;  // null: absent
    };
    const Case cases[] = {
        {nullptr, nullptr}, {"", nullptr}, {"/", nullptr},
        {"ab", "ab"},       {" x", " x"},  {"C:\\APPS", "C:\\APPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        // Each case starts from a field that holds a text, so that a dropped
        // text also has to release the one before it.
        Entry entry;
        (entry.*field.set)("previous");
        (entry.*field.set)(c.text);
        const char* stored = (entry.*field.get)();
        if (c.stored == nullptr) {
            EXPECT_EQ(stored, nullptr);
        } else {
            // A missing text ends the whole test here, so the remaining cases are not run.
            ASSERT_NE(stored, nullptr);
            EXPECT_STREQ(stored, c.stored);
            // Compares addresses, not characters: equal contents at the caller's own address would
            // mean that the pointer was merely stored.
            EXPECT_NE(stored, c.text) << "the entry must keep its own copy";
        }
    }
}

TEST_P(EntryText, KeepsItsOwnCopyOfTheText) {
    const TextField& field = GetParam();
    char text[] = "Clock";
    Entry entry;
    (entry.*field.set)(text);
    // "Other" is as long as "Clock", so it exactly fits the six-byte array while changing the
    // caller's characters.
    std::strcpy(text, "Other");
    EXPECT_STREQ((entry.*field.get)(), "Clock");
}

// The setter receives a pointer to the very text it is about to replace, so it has to copy the new
// text before it releases the old one.
TEST_P(EntryText, AcceptsItsOwnStoredText) {
    const TextField& field = GetParam();
    Entry entry;
    (entry.*field.set)("Command Window");
    (entry.*field.set)((entry.*field.get)());
    ASSERT_NE((entry.*field.get)(), nullptr);
    EXPECT_STREQ((entry.*field.get)(), "Command Window");
}

TEST_P(EntryText, LeavesTheOtherTextsAlone) {
    const TextField& field = GetParam();
    Entry entry;
    // Each field holds its own name, so a setter that wrote to the wrong field would show up as a
    // foreign name.
    for (const TextField& other : kTextFields) {
        (entry.*other.set)(other.name);
    }
    (entry.*field.set)(nullptr);
    for (const TextField& other : kTextFields) {
        // The parameter is a copy of a table row, so the row is recognised by its setter and not
        // by its address.
        if (other.set == field.set) {
            EXPECT_EQ((entry.*other.get)(), nullptr);
        } else {
            EXPECT_STREQ((entry.*other.get)(), other.name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTexts, EntryText, ::testing::ValuesIn(kTextFields),
                         [](const ::testing::TestParamInfo<TextField>& field) {
                             return std::string(field.param.name);
                         });

TEST(Entry, StoresNumbersAndTheHotKeyUnchanged) {
    Entry entry;
    // The largest 16-bit value must come back without being cut or turned negative.
    entry.setSwitchListLength(0xFFFF);
    entry.setSessionType(SESSION_WPS_OBJECT);
    entry.setListIndex(-3);
    entry.setHotKey(static_cast<signed char>(0xCB));
    EXPECT_EQ(entry.switchListLength(), 0xFFFF);
    // Set through the constant but compared with the number, so a changed value of the constant
    // fails here.
    EXPECT_EQ(entry.sessionType(), 727);
    EXPECT_EQ(entry.listIndex(), -3);
    // As a signed char 0xCB reads back as -53; the cast makes the comparison one of bytes.
    EXPECT_EQ(static_cast<unsigned char>(entry.hotKey()), 0xCB);

    entry.setHotKey('k');
    EXPECT_EQ(entry.hotKey(), 'k') << "no case change";
}

// The bytes are unsigned so that the table can hold values such as 0xCB, which would not fit a
// signed char without a narrowing error.
struct HotKeyCase {
    unsigned char hotKey;
    unsigned char key;
    int matches;
};

// With bit 7 of the hot key cleared, a key matches if it equals the rest or the rest plus 0x20.
// For 'K' (0x4B) that gives 0x4B and 0x6B, which is 'k'; for '1' (0x31) it gives 0x31 and 0x51,
// which is 'Q'. Zero is no special case: it answers to 0x00 and to a space.
TEST(EntryHotKey, AnswersToItselfAndToItsValuePlus0x20) {
    const HotKeyCase cases[] = {
        {'K', 'K', 1},   {'K', 'k', 1},   {'K', 0x0B, 0},  {'K', 'L', 0},  // upper case: either case
        {'k', 'k', 1},   {'k', 'K', 0},   {'k', 0x8B, 0},                  // lower case: itself only
        {0xCB, 'K', 1},  {0xCB, 'k', 1},  {0xCB, 0xCB, 0},                 // bit 7 is ignored
        {'1', '1', 1},   {'1', 'Q', 1},   {'1', 'q', 0},                   // plain arithmetic
        {0x00, 0x00, 1}, {0x00, ' ', 1},  {0x00, 'A', 0},  {' ', '@', 1},  // no hot key
        {0x7F, 0x7F, 1}, {0x5F, 0x7F, 1},
    };
    for (const HotKeyCase& c : cases) {
        Entry entry;
        entry.setHotKey(static_cast<signed char>(c.hotKey));
        EXPECT_EQ(entry.matchesHotKey(static_cast<signed char>(c.key)), c.matches)
            << std::hex << "hot key 0x" << int(c.hotKey) << ", key 0x" << int(c.key);
    }
}

// The sum can pass 0x7F: hot key 'k' (0x6B) plus 0x20 is 0x8B, yet key 0x8B must not match. All
// 256 hot keys are tried against the 128 upper keys.
TEST(EntryHotKey, NoKeyFrom0x80UpwardsEverMatches) {
    for (int hotKey = 0; hotKey < 256; ++hotKey) {
        Entry entry;
        entry.setHotKey(static_cast<signed char>(hotKey));
        for (int key = 0x80; key < 256; ++key) {
            ASSERT_EQ(entry.matchesHotKey(static_cast<signed char>(key)), 0)
                << std::hex << "hot key 0x" << hotKey << ", key 0x" << key;
        }
    }
}

TEST(EntryNode, HoldsTheLinksItWasMadeWith) {
    EntryNode first(nullptr, nullptr);
    EntryNode third(nullptr, nullptr);
    // The next node comes first in the constructor, then the previous one.
    EntryNode second(&third, &first);
    EXPECT_EQ(second.next(), &third);
    EXPECT_EQ(second.prev(), &first);
    EXPECT_FALSE(second.isFirst());
    EXPECT_FALSE(second.isLast());
    // The constructor did not write back into its neighbours: first still has no links, although
    // second names it as its predecessor.
    EXPECT_TRUE(first.isFirst());
    EXPECT_TRUE(first.isLast());

    // An entry with the constructor's values underneath.
    EXPECT_EQ(second.switchListLength(), 10);
    EXPECT_EQ(second.fileName(), nullptr);
}

// Joining two nodes takes two calls, one on each side. Between them the chain is half linked: a
// has a successor while b still counts as first.
TEST(EntryNode, SettingALinkTouchesNoOtherNode) {
    EntryNode a(nullptr, nullptr);
    EntryNode b(nullptr, nullptr);
    a.setNext(&b);
    EXPECT_EQ(a.next(), &b);
    EXPECT_EQ(a.isLast(), 0);
    EXPECT_EQ(a.isFirst(), 1);
    EXPECT_EQ(b.prev(), nullptr);
    EXPECT_EQ(b.isFirst(), 1);

    b.setPrev(&a);
    EXPECT_EQ(b.prev(), &a);
    EXPECT_EQ(b.isFirst(), 0);
    EXPECT_EQ(a.next(), &b);

    a.setNext(nullptr);
    EXPECT_EQ(a.isLast(), 1);
    // Cutting a's side leaves b's link in place, so whoever unlinks a node has to update both
    // neighbours.
    EXPECT_EQ(b.prev(), &a);
}

}  // namespace
