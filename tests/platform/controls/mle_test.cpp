// The multi-line entry field: how much it holds, its text with line feeds,
// the editing keys by line, Tab, read-only, selection and its limit.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "control_fixture.h"

namespace {

using ctltest::ownerLog;

// The fixture creates each field under this id, and the overflow check in the last test looks for
// the same id in the owner's log.
constexpr ULONG ID_MLE = 601;

// Each test builds its own field, drives it with messages or simulated keys, then reads back text,
// cursor or the owner's log. Keys reach a field only after focus() has been called on it.
class MleTest : public ctltest::ControlTest {
  protected:
    HWND mle(ULONG style = MLS_BORDER | MLS_WORDWRAP | MLS_VSCROLL | MLS_HSCROLL, PCSZ text = "") const {
        return create(WC_MLE, text, style, ID_MLE, 10, 10, 400, 200);
    }
    // Cursor position as a character offset into the whole text, where a line feed counts as one
    // character.
    static LONG cursorOf(HWND m) {
        return static_cast<LONG>(
            LONGFROMMR(WinSendMsg(m, MLM_QUERYSEL, MPFROMLONG(MLFQS_CURSORSEL), nullptr)));
    }
};

TEST_F(MleTest, HoldsSixtyFourKilobytesWithTheirLineFeeds) {
    std::string text;
    for (int line = 0; text.size() < 64 * 1024; ++line) {
        text += "line " + std::to_string(line) + " of the manual, with some words to wrap\n";
    }
    // The loop stops only after passing the limit, so this trims the text to exactly 65536
    // characters, even if that cuts the last line short.
    text.resize(64 * 1024);
    // The default style wraps words, so the comparison below also shows that wrapping puts no line
    // feeds of its own into the text.
    HWND m = mle();
    ASSERT_TRUE(WinSetWindowText(m, text.c_str()));
    EXPECT_EQ(WinQueryWindowTextLength(m), 64 * 1024);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYTEXTLENGTH, nullptr, nullptr)), 64u * 1024u);
    // Compared inside EXPECT_TRUE so that a failure doesn't print both 64 KB strings.
    EXPECT_TRUE(pm::driver::windowText(m) == text) << "the text read back differs from the text set";
    // That is the whole default limit: one more character does not go in.
    focus(m);
    key(VK_END, KC_CTRL);
    type("x");
    EXPECT_EQ(WinQueryWindowTextLength(m), 64 * 1024);
}

// Neither CR LF pairs nor a run of trailing line feeds may be normalized.
TEST_F(MleTest, KeepsLineEndsAsTheyWereSet) {
    HWND m = mle(MLS_BORDER, "two\r\nlines\n\n");
    EXPECT_EQ(pm::driver::windowText(m), "two\r\nlines\n\n");
}

// One keystroke of a case: a nonzero vk is sent as a virtual key with its modifiers, otherwise ch
// is typed as a character.
struct Key {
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

TEST_F(MleTest, TheEditingKeysWorkByCharacterAndByLine) {
    struct Case {
        const char* name;
        const char* initial;
        std::vector<Key> keys;
        const char* text;
    };
    // The cursor starts at offset 0. Down aims for a remembered column: from column 3 of "abc" it
    // stops at column 2 of "de", and a second Down returns to column 3 of "fghij". Typing resets
    // that column, so '1' after "de" makes it 3 and '2' lands after "fgh". A line feed is one step
    // for Left and Right, and Shift+Down takes it into the selection, so Delete removes "ab\n"
    // whole.
    const Case cases[] = {
        {"Enter starts a new line", "ab", {vk(VK_END), vk(VK_NEWLINE), ch('c')}, "ab\nc"},
        {"Down keeps the column where it can",
         "abc\nde\nfghij",
         {vk(VK_END), vk(VK_DOWN), ch('1'), vk(VK_DOWN), ch('2')},
         "abc\nde1\nfgh2ij"},
        {"Down then Down aims for the first column",
         "abc\nde\nfghij",
         {vk(VK_END), vk(VK_DOWN), vk(VK_DOWN), ch('X')},
         "abc\nde\nfghXij"},
        {"Up from the last line", "abc\nxyz", {vk(VK_END, KC_CTRL), vk(VK_UP), ch('U')}, "abcU\nxyz"},
        {"Up on the first line stays", "abc", {vk(VK_RIGHT), vk(VK_UP), ch('U')}, "aUbc"},
        {"Backspace at a line start joins the lines", "ab\ncd", {vk(VK_DOWN), vk(VK_BACKSPACE)}, "abcd"},
        {"Delete at a line end joins the lines", "ab\ncd", {vk(VK_END), vk(VK_DELETE)}, "abcd"},
        {"Home and End stay in the line",
         "ab\ncd",
         {vk(VK_DOWN), vk(VK_END), ch('<'), vk(VK_HOME), ch('>')},
         "ab\n>cd<"},
        {"Left and Right cross line ends",
         "ab\ncd",
         {vk(VK_DOWN), vk(VK_LEFT), ch('|'), vk(VK_RIGHT), ch('/')},
         "ab|\n/cd"},
        {"Shift+Down selects a line", "ab\ncd\nef", {vk(VK_DOWN, KC_SHIFT), vk(VK_DELETE)}, "cd\nef"},
        {"Tab is text", "", {vk(VK_TAB), ch('x')}, "\tx"},
    };
    for (const Case& c : cases) {
        // A new field for each case, so cursor, selection and remembered column don't carry over.
        HWND m = mle(MLS_BORDER, c.initial);
        focus(m);
        for (const Key& k : c.keys) {
            if (k.vk != 0) {
                key(k.vk, k.modifiers);
            } else {
                type(std::string(1, k.ch));
            }
        }
        EXPECT_EQ(pm::driver::windowText(m), c.text) << c.name;
        WinDestroyWindow(m);
    }
}

TEST_F(MleTest, TabGoesToTheOwnerOnlyWithIgnoreTab) {
    HWND keeps = mle(MLS_BORDER);
    focus(keeps);
    key(VK_TAB);
    key(VK_BACKTAB);
    key(VK_ESC);
    // Tab is absent here because the field used it as text; the other two keys went on to the
    // owner.
    EXPECT_EQ(ownerLog().passedKeys, (std::vector<USHORT>{VK_BACKTAB, VK_ESC}));
    EXPECT_EQ(pm::driver::windowText(keeps), "\t");

    // Both fields report to the same log, so the first field's keys have to go before the second
    // is tested.
    ownerLog().passedKeys.clear();
    HWND ignores = mle(MLS_BORDER | MLS_IGNORETAB);
    focus(ignores);
    key(VK_TAB);
    EXPECT_EQ(ownerLog().passedKeys, std::vector<USHORT>{VK_TAB});
    EXPECT_EQ(pm::driver::windowText(ignores), "");
}

TEST_F(MleTest, AReadOnlyFieldMovesButDoesNotEdit) {
    HWND m = mle(MLS_BORDER | MLS_READONLY, "ab\ncd");
    focus(m);
    type("zz");
    key(VK_DOWN);
    // The cursor is now at the start of "cd", where Backspace would join the lines in an editable
    // field.
    key(VK_BACKSPACE);
    key(VK_TAB);
    EXPECT_EQ(pm::driver::windowText(m), "ab\ncd");
    // Offset 3 is past 'a', 'b' and the line feed: Down moved the cursor, and the refused keys
    // left it there.
    EXPECT_EQ(cursorOf(m), 3);
    EXPECT_TRUE(WinSendMsg(m, MLM_QUERYREADONLY, nullptr, nullptr));
    // A program may still set its text.
    ASSERT_TRUE(WinSetWindowText(m, "new"));
    EXPECT_EQ(pm::driver::windowText(m), "new");
}

TEST_F(MleTest, SelectionInsertLimitAndChangeState) {
    HWND m = mle(MLS_BORDER, "hello world");
    // Cleared first, so that the changed state seen further down can only come from the insertion.
    WinSendMsg(m, MLM_SETCHANGED, MPFROMSHORT(FALSE), nullptr);
    // Offsets 6 to 11 cover "world"; the end offset is exclusive.
    WinSendMsg(m, MLM_SETSEL, MPFROMLONG(6), MPFROMLONG(11));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINSEL), nullptr)), 6u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYSEL, MPFROMLONG(MLFQS_MAXSEL), nullptr)), 11u);
    // The insertion replaces the selection and returns the number of characters inserted, 5 for
    // "there", not the new length.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_INSERT, MPFROMP("there"), nullptr)), 5u);
    EXPECT_EQ(pm::driver::windowText(m), "hello there");
    EXPECT_TRUE(WinSendMsg(m, MLM_QUERYCHANGED, nullptr, nullptr));

    // A limit below the current length cuts the text at once: 11 characters become the first 8.
    WinSendMsg(m, MLM_SETTEXTLIMIT, MPFROMLONG(8), nullptr);
    EXPECT_EQ(pm::driver::windowText(m), "hello th");
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYTEXTLIMIT, nullptr, nullptr)), 8u);
    focus(m);
    key(VK_END, KC_CTRL);
    type("x");
    EXPECT_EQ(pm::driver::windowText(m), "hello th");
    // Just one overflow notification in the whole test: the refused 'x' is reported, and cutting
    // the text down to the limit adds none.
    EXPECT_EQ(std::count(ownerLog().controls.begin(), ownerLog().controls.end(),
                         std::pair<USHORT, USHORT>{ID_MLE, MLN_OVERFLOW}),
              1);
}

}  // namespace
