// The entry list bound to a real list box of the platform: rows appended in
// chain order, the selection mapped back to an entry, and the cursor that
// each operation leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entrylist.h"
#include "msglog.h"
#include "pm.h"
#include "testdesktop.h"

namespace {

// Runs an entry list against a real list box and checks the rows shown, the row index kept in each
// entry and the entry the cursor rests on. The fixture makes a client window with the list box as
// its child, subclasses the list box and creates the list last, so messages in the recorded range
// are logged before the platform handles them. Tests add entries, fill the list box, select rows
// by message and read the state back. The helpers send logged messages too, so a test that checks
// the log copies or clears it around them.
const USHORT kListBoxId = 257;

testsupport::MessageLog* listBoxLog = nullptr;
PFNWP listBoxDefault = nullptr;

// The list box, subclassed so that the tests see what the entry list sends it.
MRESULT EXPENTRY LoggingListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Without a log, before SetUp sets it and after TearDown, messages pass through unrecorded.
    // The range includes both ends, so the queries of rows() and the selection made by selectRow()
    // are recorded as well.
    if (listBoxLog != nullptr && msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) {
        listBoxLog->record(hwnd, msg, mp1, mp2);
    }
    return listBoxDefault(hwnd, msg, mp1, mp2);
}

class ListBoxBinding : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab, "EntryListTestClient", WinDefWindowProc, 0, 0));
        hwndClient = WinCreateWindow(HWND_DESKTOP, "EntryListTestClient", "", WS_VISIBLE, 0, 0, 300, 200,
                                     NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwndClient, NULLHANDLE);
        hwndListBox = WinCreateWindow(hwndClient, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 100, 100, hwndClient,
                                      HWND_TOP, kListBoxId, nullptr, nullptr);
        ASSERT_NE(hwndListBox, NULLHANDLE);
        listBoxDefault = WinSubclassWindow(hwndListBox, LoggingListBoxProc);
        ASSERT_NE(listBoxDefault, nullptr);
        listBoxLog = &log;
        list = new EntryList(hab, hwndClient, kListBoxId);
    }
    void TearDown() override {
        delete list;
        // The log is a member of the fixture but this pointer outlives it, so the pointer is reset
        // before the window is destroyed and sends its last messages.
        listBoxLog = nullptr;
        WinDestroyWindow(hwndClient);
        DesktopTest::TearDown();
    }

    // The title becomes the list box text, and 10 is the length given for the absent switch list
    // text. A null title makes an untitled entry.
    void addTitled(const char* title) { list->add(nullptr, nullptr, nullptr, nullptr, 10, title, 0, 0, 0); }

    std::vector<std::string> rows() const {
        std::vector<std::string> result;
        LONG count =
            static_cast<LONG>(LONGFROMMR(WinSendMsg(hwndListBox, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
        for (LONG i = 0; i < count; ++i) {
            char text[256] = "";
            WinSendMsg(hwndListBox, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
            result.push_back(text);
        }
        return result;
    }

    void selectRow(LONG row) {
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(hwndListBox, LM_SELECTITEM, MPFROMSHORT(row), MPFROMLONG(TRUE))));
    }

    // Walks the chain by next(), which leaves the cursor on the first entry, then steps it forward
    // to the saved one: two moveNext() calls if the third entry was current. On an empty list both
    // loops end at once.
    std::vector<LONG> listIndexes() {
        std::vector<LONG> result;
        EntryNode* saved = list->current();
        list->moveFirst();
        for (EntryNode* node = list->current(); node != nullptr; node = node->next()) {
            result.push_back(node->listIndex());
        }
        while (list->current() != saved) {
            list->moveNext();
        }
        return result;
    }

    std::string currentTitle() const {
        EntryNode* node = list->current();
        if (node == nullptr) {
            return "(none)";
        }
        return node->listBoxText() != nullptr ? node->listBoxText() : "(untitled)";
    }

    HWND hwndClient = NULLHANDLE;
    HWND hwndListBox = NULLHANDLE;
    testsupport::MessageLog log;
    EntryList* list = nullptr;
};

TEST_F(ListBoxBinding, FillAppendsOneRowPerEntryInChainOrder) {
    addTitled("Quintelbarrow");
    addTitled("Clock");
    addTitled(nullptr);
    addTitled("Command Window");
    list->moveFirst();
    list->fillListBox();

    // Each row appended at the end; the untitled entry hands over a null text.
    const std::vector<testsupport::LoggedMsg> sent = log.entries();
    // The log was copied before rows() adds its own queries. Exactly four messages means that
    // filling sends nothing in the recorded range besides the insertions.
    ASSERT_EQ(sent.size(), 4u);
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].msg, ULONG(LM_INSERTITEM));
        // The position travels in the low 16 bits of mp1, and the cast to SHORT restores the
        // negative LIT_END.
        EXPECT_EQ(static_cast<SHORT>(sent[i].mp1), LIT_END);
        EXPECT_EQ(sent[i].mp2 == 0, i == 2);
    }
    EXPECT_EQ(rows(), (std::vector<std::string>{"Quintelbarrow", "Clock", "", "Command Window"}))
        << "an entry without a title shows an empty row";
    EXPECT_EQ(listIndexes(), (std::vector<LONG>{0, 1, 2, 3}));
    EXPECT_EQ(currentTitle(), "Command Window");
}

TEST_F(ListBoxBinding, ClearEmptiesTheListBoxAndResetsEveryIndex) {
    addTitled("Quintelbarrow");
    addTitled("Clock");
    addTitled("Editor");
    list->fillListBox();
    list->moveFirst();
    list->clearListBox();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(listIndexes(), (std::vector<LONG>{0, 0, 0}));
    EXPECT_EQ(currentTitle(), "Editor");

    // And a refill after a delete shows the chain as it is now.
    list->moveFirst();
    list->moveNext();
    list->deleteCurrent();
    list->clearListBox();
    list->fillListBox();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Quintelbarrow", "Editor"}));
    EXPECT_EQ(listIndexes(), (std::vector<LONG>{0, 1}));
}

TEST_F(ListBoxBinding, ClearAndFillOfAnEmptyListSendNothing) {
    WinSendMsg(hwndListBox, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("left alone"));
    // Drops the insertion made by the test itself, so that the empty sequence below speaks only
    // for the list's own calls.
    log.clear();
    list->clearListBox();
    list->fillListBox();
    list->insertCurrentRow();
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_SEQUENCE(log);
    EXPECT_EQ(rows(), std::vector<std::string>{"left alone"});
}

TEST_F(ListBoxBinding, SelectedIndexFindsTheSelectedEntry) {
    struct Case {
        const char* what;
        LONG selectRow;  // LIT_NONE: no selection
        LONG result;
        std::string cursorAfter;
    };
    // A result of 0 has two meanings that only the cursor tells apart: row 0 leaves it on the
    // first entry, no selection on the last.
    const Case cases[] = {
        {"row 0, the built-in entry, counts as no selection", 0, 0, "Quintelbarrow"},
        {"no selection", LIT_NONE, 0, "Editor"},
        {"row 1", 1, 1, "Clock"},
        {"row 2", 2, 2, "Command Window"},
        {"the last row", 3, 3, "Editor"},
    };
    addTitled("Quintelbarrow");
    addTitled("Clock");
    addTitled("Command Window");
    addTitled("Editor");
    list->fillListBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectRow(c.selectRow);
        // The cursor starts on Clock in each case, so ending on Quintelbarrow for row 0 shows that
        // the search does not simply go on from the current entry.
        list->moveFirst();
        list->moveNext();
        EXPECT_EQ(list->selectedIndex(), c.result);
        EXPECT_EQ(currentTitle(), c.cursorAfter);
    }
}

TEST_F(ListBoxBinding, SelectedIndexAsksTheListBoxForEveryEntryVisited) {
    addTitled("Quintelbarrow");
    addTitled("Clock");
    addTitled("Editor");
    list->fillListBox();
    selectRow(1);
    // Drops the insertions and the selection, which went through the same subclassed window.
    log.clear();
    EXPECT_EQ(list->selectedIndex(), 1);
    const testsupport::ExpectedMsg query{
        LM_QUERYSELECTION, testsupport::kSent, 0, true, static_cast<USHORT>(LIT_FIRST), 0};
    // With row 1 selected, the first entry does not match and the second does: two queries, and
    // none for Editor.
    EXPECT_SEQUENCE(log, query, query);
}

TEST_F(ListBoxBinding, IsCurrentSelectedComparesTheFirstSelectedRowWithTheCurrentEntry) {
    addTitled("Quintelbarrow");
    addTitled("Clock");
    addTitled("Editor");
    list->fillListBox();

    list->moveFirst();
    // The first entry has index 0, so the reply for no selection must not be taken for row 0.
    EXPECT_EQ(list->isCurrentSelected(), 0) << "nothing is selected yet";
    selectRow(1);
    EXPECT_EQ(list->isCurrentSelected(), 0);
    list->moveNext();
    EXPECT_EQ(list->isCurrentSelected(), 1);
    EXPECT_EQ(currentTitle(), "Clock") << "the cursor stays";
    list->moveNext();
    EXPECT_EQ(list->isCurrentSelected(), 0);
    selectRow(LIT_NONE);
    list->moveFirst();
    list->moveNext();
    EXPECT_EQ(list->isCurrentSelected(), 0);
}

TEST_F(ListBoxBinding, ANewEntryCarriesItsIndexUntilTheNextRefill) {
    addTitled("Quintelbarrow");
    addTitled("Clock");
    list->fillListBox();
    addTitled("Editor");
    // Editor has no row yet, and its 0 equals the first entry's index. The helper must put the
    // cursor back on Editor here, because insertCurrentRow() below adds the row of the current
    // entry.
    EXPECT_EQ(listIndexes(), (std::vector<LONG>{0, 1, 0}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Quintelbarrow", "Clock"}));
    list->insertCurrentRow();
    EXPECT_EQ(listIndexes(), (std::vector<LONG>{0, 1, 2}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Quintelbarrow", "Clock", "Editor"}));
}

}  // namespace
