// The entry field: its text limit, the editing keys, the selection and what
// it tells its owner.
#include <algorithm>
#include <string>
#include <vector>

#include "control_fixture.h"

namespace {

using ctltest::ownerLog;

// Drives entry fields with synthesised keys, clicks and window messages, then checks the text,
// selection and notifications that result. The tests make their fields as children of the
// fixture's client, give one the focus before pressing keys, and read the state back through
// windowText(), EM_QUERYSEL and ownerLog(). That log is shared and starts empty in the fixture's
// SetUp, so within one test it accumulates. The editing keys run from a table, with a new field
// for each case.
constexpr ULONG ID_FIELD = 202;

class EntryFieldTest : public ctltest::ControlTest {
  protected:
    // Fields made here share one id and one position. Tests that must tell two fields apart make
    // the second with create(), under id 203 and higher up in the client.
    HWND field(ULONG style = ES_MARGIN | ES_AUTOSCROLL, PCSZ text = "") const {
        return create(WC_ENTRYFIELD, text, style, ID_FIELD);
    }
};

TEST_F(EntryFieldTest, TakesThirtyTwoCharactersUntilTheLimitIsSet) {
    HWND ef = field();
    ASSERT_NE(ef, NULLHANDLE);
    focus(ef);
    const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    type(forty);
    // The first 32 of the 40 characters end at 'v'. The other eight, "wxyzABCD", are refused one
    // by one, hence eight overflow notices. The owner's overflowLimit is 0 here, so it leaves the
    // limit alone.
    EXPECT_EQ(pm::driver::windowText(ef), forty.substr(0, 32));
    // A refused key tells the owner.
    EXPECT_EQ(std::count(ownerLog().controls.begin(), ownerLog().controls.end(),
                         std::pair<USHORT, USHORT>{ID_FIELD, EN_OVERFLOW}),
              8);

    ASSERT_TRUE(WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(255), nullptr));
    type(forty);
    // The cursor still stands at the end, so the second forty are appended: 32 + 40 = 72
    // characters, within the new limit of 255.
    EXPECT_EQ(pm::driver::windowText(ef), forty.substr(0, 32) + forty);
}

TEST_F(EntryFieldTest, ATextSetLongerThanTheLimitIsCutToIt) {
    HWND ef = field();
    const std::string forty(40, 'x');
    // Cutting the text does not count as failure: the call still answers TRUE.
    ASSERT_TRUE(WinSetWindowText(ef, forty.c_str()));
    EXPECT_EQ(WinQueryWindowTextLength(ef), 32);

    WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(255), nullptr);
    ASSERT_TRUE(WinSetWindowText(ef, forty.c_str()));
    EXPECT_EQ(pm::driver::windowText(ef), forty);
    // Lowering the limit below the text cuts it too.
    WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(5), nullptr);
    EXPECT_EQ(pm::driver::windowText(ef), "xxxxx");
    // And the template's text is held to the limit from the start.
    EXPECT_EQ(WinQueryWindowTextLength(field(ES_MARGIN, forty.c_str())), 32);
}

TEST_F(EntryFieldTest, AFullFieldStillTakesACharacterInPlaceOfTheSelection) {
    HWND ef = field(ES_MARGIN, "abc");
    // The limit now equals the length of "abc", so the field is exactly full and a plain insertion
    // must be refused.
    WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);
    focus(ef);
    type("x");
    EXPECT_EQ(pm::driver::windowText(ef), "abc");
    // The cursor starts at 0, so this selects 'a'. Replacing it keeps the length at 3, which is
    // why the same key is accepted now.
    key(VK_RIGHT, KC_SHIFT);
    type("x");
    EXPECT_EQ(pm::driver::windowText(ef), "xbc");
}

TEST_F(EntryFieldTest, TheOwnerMayRaiseTheLimitWhenTheFieldOverflows) {
    // Must be set before typing, because ownerProc acts on EN_OVERFLOW only when this is not 0.
    // The 33rd 'y' hits the default limit of 32, the owner raises it to 40 and answers TRUE, and
    // that same key then still goes in, so none of the 35 is lost.
    ownerLog().overflowLimit = 40;
    HWND ef = field();
    focus(ef);
    type(std::string(35, 'y'));
    EXPECT_EQ(WinQueryWindowTextLength(ef), 35);
}

// One key for the editing table: a character, or a virtual key with modifiers.
struct Key {
    // Counts only while vk is 0, since the loop over the cases tests vk first.
    char ch = 0;
    USHORT vk = 0;
    USHORT modifiers = 0;
};
Key ch(char c) {
    return Key{c, 0, 0};
}
Key vk(USHORT v, USHORT modifiers = 0) {
    return Key{0, v, modifiers};
}

// One row of the editing table. Equal selStart and selEnd mean a bare cursor at that offset,
// without a selection.
struct EditCase {
    const char* name;
    const char* initial;
    std::vector<Key> keys;
    const char* text;
    USHORT selStart;
    USHORT selEnd;
};

TEST_F(EntryFieldTest, TheEditingKeysWorkAtTheCursor) {
    // The cursor starts at 0 in each case. With "abc", End, Left, Left moves it to 3, 2, 1, so 'X'
    // goes in at offset 1, giving "aXbc" with the cursor at 2.
    const EditCase cases[] = {
        {"Backspace at the end", "abc", {vk(VK_END), vk(VK_BACKSPACE)}, "ab", 2, 2},
        {"Delete at the start", "abc", {vk(VK_HOME), vk(VK_DELETE)}, "bc", 0, 0},
        {"typing inserts at the cursor",
         "abc",
         {vk(VK_END), vk(VK_LEFT), vk(VK_LEFT), ch('X')},
         "aXbc",
         2,
         2},
        {"Right moves on", "abc", {vk(VK_RIGHT), vk(VK_RIGHT), ch('-')}, "ab-c", 3, 3},
        {"Shift+End selects, typing replaces",
         "abc",
         {vk(VK_RIGHT), vk(VK_END, KC_SHIFT), ch('Z')},
         "aZ",
         2,
         2},
        {"Shift+Right then Backspace",
         "abcd",
         {vk(VK_RIGHT, KC_SHIFT), vk(VK_RIGHT, KC_SHIFT), vk(VK_BACKSPACE)},
         "cd",
         0,
         0},
        {"Left collapses a selection to its start",
         "abcd",
         {vk(VK_END, KC_SHIFT), vk(VK_LEFT), ch('X')},
         "Xabcd",
         1,
         1},
        {"Space is a character", "ab", {vk(VK_END), vk(VK_SPACE), ch('c')}, "ab c", 4, 4},
        {"Backspace at the start does nothing", "abc", {vk(VK_BACKSPACE)}, "abc", 0, 0},
        {"Delete at the end does nothing", "abc", {vk(VK_END), vk(VK_DELETE)}, "abc", 3, 3},
        {"Insert switches to overtyping", "abc", {vk(VK_INSERT), ch('X'), ch('Y')}, "XYc", 2, 2},
        {"shifted letters keep their case", "", {ch('A'), ch('b')}, "Ab", 2, 2},
    };
    for (const EditCase& c : cases) {
        HWND ef = field(ES_MARGIN, c.initial);
        focus(ef);
        for (const Key& k : c.keys) {
            if (k.vk != 0) {
                key(k.vk, k.modifiers);
            } else {
                type(std::string(1, k.ch));
            }
        }
        EXPECT_EQ(pm::driver::windowText(ef), c.text) << c.name;
        EXPECT_EQ(selection(ef), (std::pair<USHORT, USHORT>{c.selStart, c.selEnd})) << c.name;
        WinDestroyWindow(ef);
    }
}

TEST_F(EntryFieldTest, SelectionIsSetAndQueriedAndClampedToTheText) {
    HWND ef = field(ES_MARGIN, "hello");
    EXPECT_EQ(selection(ef), (std::pair<USHORT, USHORT>{0, 0}));
    WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(1, 3), nullptr);
    EXPECT_EQ(selection(ef), (std::pair<USHORT, USHORT>{1, 3}));
    WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(4, 2), nullptr);  // the cursor may stand before the anchor
    // The query answers the lower offset first, whichever end the cursor is at: setting 4, 2 reads
    // back as 2, 4.
    EXPECT_EQ(selection(ef), (std::pair<USHORT, USHORT>{2, 4}));
    // An end beyond the text is pulled back to its length, 5 for "hello", so 0xFFFF serves to
    // select up to the end.
    WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(0, 0xFFFF), nullptr);
    EXPECT_EQ(selection(ef), (std::pair<USHORT, USHORT>{0, 5}));
    // Removes the selected text only. The selection set just before covers 0 to 5, so nothing
    // remains.
    EXPECT_TRUE(WinSendMsg(ef, EM_CLEAR, nullptr, nullptr));
    EXPECT_EQ(pm::driver::windowText(ef), "");
}

TEST_F(EntryFieldTest, AReadOnlyFieldMovesItsCursorButKeepsItsText) {
    HWND ef = field(ES_MARGIN | ES_READONLY, "fixed");
    focus(ef);
    type("zz");
    key(VK_END);
    key(VK_BACKSPACE);
    // End put the cursor at 5 and Backspace changed nothing, so this extends the selection from 5
    // back to 4.
    key(VK_LEFT, KC_SHIFT);
    EXPECT_EQ(pm::driver::windowText(ef), "fixed");
    EXPECT_EQ(selection(ef), (std::pair<USHORT, USHORT>{4, 5}));
    EXPECT_TRUE(WinSendMsg(ef, EM_QUERYREADONLY, nullptr, nullptr));
    WinSendMsg(ef, EM_SETREADONLY, MPFROMSHORT(FALSE), nullptr);
    // The selection of 'd' outlives the switch to writable, so '!' replaces it instead of being
    // inserted.
    type("!");
    EXPECT_EQ(pm::driver::windowText(ef), "fixe!");
}

TEST_F(EntryFieldTest, QueryChangedAnswersWhetherTheTextChangedSinceTheLastQuery) {
    HWND ef = field();
    EXPECT_FALSE(WinSendMsg(ef, EM_QUERYCHANGED, nullptr, nullptr));
    focus(ef);
    key(VK_RIGHT);  // moving is no change
    EXPECT_FALSE(WinSendMsg(ef, EM_QUERYCHANGED, nullptr, nullptr));
    type("a");
    EXPECT_TRUE(WinSendMsg(ef, EM_QUERYCHANGED, nullptr, nullptr));
    // The query before this one reset the state, so asking again without an edit answers FALSE.
    EXPECT_FALSE(WinSendMsg(ef, EM_QUERYCHANGED, nullptr, nullptr));
    WinSetWindowText(ef, "set");
    EXPECT_TRUE(WinSendMsg(ef, EM_QUERYCHANGED, nullptr, nullptr));
}

TEST_F(EntryFieldTest, TellsTheOwnerOfFocusAndChanges) {
    HWND ef = field();
    HWND other = create(WC_ENTRYFIELD, "", ES_MARGIN, 203, 10, 60);
    focus(ef);
    type("a");
    key(VK_LEFT);
    focus(other);
    // The whole list is compared, so the order matters: the old field reports losing the focus
    // before the new one reports gaining it. VK_LEFT adds no entry.
    std::vector<std::pair<USHORT, USHORT>> expected{
        {ID_FIELD, EN_SETFOCUS}, {ID_FIELD, EN_CHANGE}, {ID_FIELD, EN_KILLFOCUS}, {203, EN_SETFOCUS}};
    EXPECT_EQ(ownerLog().controls, expected);
}

TEST_F(EntryFieldTest, KeysItDoesNotUseGoToTheOwner) {
    HWND ef = field(ES_MARGIN, "abc");
    focus(ef);
    key(VK_TAB);
    key(VK_NEWLINE);
    key(VK_ESC);
    key(VK_DOWN);
    pm::driver::pressChar('x', KC_ALT);
    pm::driver::runUntilIdle();
    type("q");  // but not a plain character
    EXPECT_EQ(ownerLog().passedKeys, (std::vector<USHORT>{VK_TAB, VK_NEWLINE, VK_ESC, VK_DOWN, 'x'}));
    // The 'q' lands at offset 0, so none of the keys passed to the owner moved the cursor, VK_DOWN
    // included.
    EXPECT_EQ(pm::driver::windowText(ef), "qabc");
}

TEST_F(EntryFieldTest, AClickGivesTheFocusAndADisabledFieldTakesNoInput) {
    HWND ef = field(ES_MARGIN, "abc");
    HWND off = create(WC_ENTRYFIELD, "off", WS_DISABLED, 203, 10, 60);
    ASSERT_TRUE(pm::driver::click(ef));
    pm::driver::runUntilIdle();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ef);
    // The driver reports that the disabled window did not take the click, and the focus stays
    // where the first click put it.
    EXPECT_FALSE(pm::driver::click(off));
    pm::driver::runUntilIdle();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ef);
    EXPECT_EQ(WinSendMsg(ef, WM_QUERYDLGCODE, nullptr, nullptr), MRFROMLONG(DLGC_ENTRYFIELD));
}

}  // namespace
