// The entry list's chain and cursor, without a list box: a list made for no
// client window has none, and every platform lookup answers NULLHANDLE.
#include "entrylist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the list only through its cursor, the one position that adding, moving, searching and
// deleting all share. Tests build a chain with addTitled, place the cursor, run one operation,
// then compare the cursor's title and the whole chain. Since adding leaves the cursor on the new
// entry, a test that needs another starting point must move it first. The helper titles also
// checks that the links agree in both directions, so tests that use it cover the chain's structure
// as well as its order.
const USHORT kListBoxId = 257;

// Each test entry is known by its title.
void addTitled(EntryList& list, const char* title, signed char hotKey = 0) {
    // The title is the sixth argument, the list box text; file name, directory, parameters and
    // switch list text stay absent.
    list.add(nullptr, nullptr, nullptr, nullptr, 10, title, 0, 0, hotKey);
}

std::string titleOf(const EntryNode* node) {
    if (node == nullptr) {
        return "(none)";
    }
    // An entry whose title was dropped for being too short gets a different marker from a missing
    // node, so the two cannot be confused in a failure.
    return node->listBoxText() != nullptr ? node->listBoxText() : "(untitled)";
}

// The titles in chain order, walked forwards and checked backwards; the
// cursor is put back where it was.
std::vector<std::string> titles(EntryList& list) {
    EntryNode* saved = list.current();
    std::vector<std::string> forward;
    // A null cursor means an empty list, so there is nothing to walk and no position to restore.
    if (saved == nullptr) {
        return forward;
    }
    list.moveFirst();
    EXPECT_EQ(list.current()->prev(), nullptr);
    // Walks by the nodes' own links, leaving the cursor on the first entry meanwhile.
    for (EntryNode* node = list.current(); node != nullptr; node = node->next()) {
        forward.push_back(titleOf(node));
        if (node->next() != nullptr) {
            EXPECT_EQ(node->next()->prev(), node) << "links disagree after " << titleOf(node);
        }
    }
    list.moveFirst();
    // The saved node must still be in the chain: moveNext stays put on the last entry, so this
    // loop ends only by reaching that node.
    while (list.current() != saved) {
        list.moveNext();
    }
    return forward;
}

using Titles = std::vector<std::string>;

// With no entries the cursor is null, and each operation has to cope with that: moves and deletion
// do nothing, the queries answer 0.
TEST(EntryList, EmptyListTakesEveryOperationHarmlessly) {
    EntryList list(0, 0, kListBoxId);
    EXPECT_EQ(list.current(), nullptr);
    list.moveNext();
    list.movePrev();
    list.moveFirst();
    list.moveLast();
    list.deleteCurrent();
    EXPECT_EQ(list.findByHotKey('A'), 0);
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(list.isCurrentSelected(), 0);
    list.insertCurrentRow();
    list.clearListBox();
    list.fillListBox();
    EXPECT_EQ(list.current(), nullptr);
}

TEST(EntryList, AddOnAnEmptyListGivesANodeThatIsFirstAndLast) {
    EntryList list(0, 0, kListBoxId);
    // The switch list text and the list box text are separate arguments, here both "Clock"; the 5
    // belongs to the former, the 0 and 3 are list index and session type.
    EXPECT_EQ(list.add("C:\\APPS\\CLOCK.EXE", "C:\\APPS", nullptr, "Clock", 5, "Clock", 0, 3, 'C'), 1);
    EntryNode* node = list.current();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isFirst());
    EXPECT_TRUE(node->isLast());
    EXPECT_STREQ(node->fileName(), "C:\\APPS\\CLOCK.EXE");
    EXPECT_STREQ(node->directory(), "C:\\APPS");
    EXPECT_EQ(node->parameters(), nullptr);
    EXPECT_STREQ(node->switchListText(), "Clock");
    EXPECT_EQ(node->switchListLength(), 5);
    EXPECT_STREQ(node->listBoxText(), "Clock");
    EXPECT_EQ(node->listIndex(), 0);
    EXPECT_EQ(node->sessionType(), 3);
    EXPECT_EQ(node->hotKey(), 'C');
}

TEST(EntryList, AddAppendsBehindTheLastWhereverTheCursorIs) {
    EntryList list(0, 0, kListBoxId);
    addTitled(list, "A");
    addTitled(list, "Bb");
    addTitled(list, "Cc");
    list.moveFirst();
    // The cursor stands on the first entry, yet the new one goes behind "Cc" and becomes current.
    // Its index 7 is kept as given, although it is only the fourth entry.
    list.add(nullptr, nullptr, nullptr, nullptr, 0, "Dd", 7, 0, 0);
    EXPECT_EQ(titleOf(list.current()), "Dd");
    EXPECT_TRUE(list.current()->isLast());
    EXPECT_EQ(list.current()->listIndex(), 7);
    // "A" has one character, so that entry has no title.
    EXPECT_EQ(titles(list), (Titles{"(untitled)", "Bb", "Cc", "Dd"}));
}

TEST(EntryList, AddStoresShortTextsAsAbsent) {
    EntryList list(0, 0, kListBoxId);
    list.add("x", "", "/", "y", 1, nullptr, 0, 0, 0);
    EntryNode* node = list.current();
    EXPECT_EQ(node->fileName(), nullptr);
    EXPECT_EQ(node->directory(), nullptr);
    EXPECT_EQ(node->parameters(), nullptr);
    EXPECT_EQ(node->switchListText(), nullptr);
    EXPECT_EQ(node->listBoxText(), nullptr);
    // The length is stored by itself: it stays 1 although the text it came with was dropped.
    EXPECT_EQ(node->switchListLength(), 1);
}

TEST(EntryList, MovesStopAtTheEnds) {
    EntryList list(0, 0, kListBoxId);
    addTitled(list, "one");
    addTitled(list, "two");
    addTitled(list, "three");

    // Adding left the cursor on "three", so this move already starts at the end.
    list.moveNext();
    EXPECT_EQ(titleOf(list.current()), "three") << "moveNext on the last entry";
    list.movePrev();
    EXPECT_EQ(titleOf(list.current()), "two");
    list.movePrev();
    // The first of these two moves reaches "one"; the second has nowhere to go and must not leave
    // the cursor null.
    list.movePrev();
    EXPECT_EQ(titleOf(list.current()), "one") << "movePrev on the first entry";
    // Steps off the first entry to "two", so that moveLast starts from the middle.
    list.moveNext();
    list.moveLast();
    EXPECT_EQ(titleOf(list.current()), "three");
    list.movePrev();
    list.moveFirst();
    EXPECT_EQ(titleOf(list.current()), "one");
}

// The cursor falls back to the entry before the deleted one; only when the first entry goes does
// it take the one after, and with neither it becomes null.
TEST(EntryList, DeleteCurrentMovesToThePredecessorElseTheSuccessor) {
    struct Case {
        const char* what;
        Titles before;
        int position;  // of the entry deleted
        std::string cursorAfter;
        Titles after;
    };
    const Case cases[] = {
        {"first of several", {"aa", "bb", "cc"}, 0, "bb", {"bb", "cc"}},
        {"in the middle", {"aa", "bb", "cc"}, 1, "aa", {"aa", "cc"}},
        {"last of several", {"aa", "bb", "cc"}, 2, "bb", {"aa", "bb"}},
        {"only entry", {"aa"}, 0, "(none)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryList list(0, 0, kListBoxId);
        for (const std::string& title : c.before) {
            addTitled(list, title.c_str());
        }
        // The cursor is on the last entry after the adds, so positions are counted from a fresh
        // start: position 2 of three takes two steps, to "cc".
        list.moveFirst();
        for (int i = 0; i < c.position; ++i) {
            list.moveNext();
        }
        list.deleteCurrent();
        EXPECT_EQ(titleOf(list.current()), c.cursorAfter);
        // Also proves that the neighbours were joined on both sides, since titles checks each pair
        // of links.
        EXPECT_EQ(titles(list), c.after);
    }
}

// A failed search moves the cursor too. Both 'Z' and 'E' end on "Editor", so only the return value
// tells a miss from a match on the last entry.
TEST(EntryList, FindByHotKeyStopsOnTheFirstMatchOrTheLastEntry) {
    struct Case {
        signed char key;
        int found;
        std::string cursorAfter;
    };
    const Case cases[] = {
        {'W', 1, "Command Window"},
        {'w', 1, "Command Window"},  // an upper-case hot key answers to both cases
        {'c', 1, "Clock"},
        {'Z', 0, "Editor"},  // no match: the cursor rests on the last entry
        {'E', 1, "Editor"},
        {'x', 1, "first x"},  // two entries answer: the earlier one wins
    };
    // One list serves all cases, because a search changes nothing but the cursor.
    EntryList list(0, 0, kListBoxId);
    addTitled(list, "Clock", 'C');
    addTitled(list, "Command Window", 'W');
    addTitled(list, "first x", 'x');
    addTitled(list, "second x", 'x');
    addTitled(list, "Editor", 'E');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + static_cast<char>(c.key));
        list.moveFirst();
        list.moveNext();  // wherever the cursor starts, the search starts at the first entry
        EXPECT_EQ(list.findByHotKey(c.key), c.found);
        EXPECT_EQ(titleOf(list.current()), c.cursorAfter);
    }
}

// Both operations move the cursor even with no list box to work on, so a caller that still needs
// its current entry has to remember it beforehand.
TEST(EntryList, ClearAndFillWithoutAListBoxLeaveTheCursorOnTheLastEntry) {
    EntryList list(0, 0, kListBoxId);
    addTitled(list, "one");
    addTitled(list, "two");
    list.moveFirst();
    list.clearListBox();
    EXPECT_EQ(titleOf(list.current()), "two");
    // Back to the first entry, or the cursor would already rest on "two" from the clearing and the
    // next check would prove nothing.
    list.moveFirst();
    list.fillListBox();
    EXPECT_EQ(titleOf(list.current()), "two");
}

}  // namespace
