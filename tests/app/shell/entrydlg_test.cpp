// The entry dialog in the running program: what it shows when it opens in
// each mode, what Ok writes (through the saved profile, a real file), what
// Cancel and Esc leave alone, and the entry it writes when hot keys or other
// hands change the list while it is open.
#include <cstring>
#include <string>
#include <vector>

#include "globals.h"
#include "hkl.h"
#include "hklprogram.h"

namespace {

using shelltest::ProfileEntry;
using shelltest::ProgramTest;

const std::string kArgdump = ARGDUMP_PATH;
const char kDialogTitle[] = "Quintelbarrow - New Entry...";
// checkedTypes reports the set buttons in this order.
const ULONG kTypeButtons[] = {IDC_TYPE_WPS, IDC_TYPE_OS2_FULLSCREEN, IDC_TYPE_OS2_WINDOW,
                              IDC_TYPE_PM,  IDC_TYPE_DOS_FULLSCREEN, IDC_TYPE_DOS_WINDOW};
// The expected texts in the tests follow this order: title, program, directory, parameters,
// switch-list text, length, hot key. Reordering the ids means reordering those lists too.
const ULONG kTextFields[] = {IDC_TITLE,       IDC_FILENAME,      IDC_DIRECTORY, IDC_PARAMETERS,
                             IDC_SWITCH_TEXT, IDC_SWITCH_LENGTH, IDC_HOT_KEY};

// Its path is that of a program that can really be started, because a test launches this entry by
// its hot key.
const ProfileEntry kDump{kArgdump, "", "dump", "Dump", "Dump", 4, 3, 'D'};
const ProfileEntry kEditor{"/usr/bin/editor", "/tmp", "-n", "Editor", "Editor", 6, 2, 'E'};

// Looks the window up afresh on each call, since a test may close the dialog and open it again.
// New and Change share the title, so this finds the dialog in both modes. It and the helpers built
// on it belong inside a step, while the dialog is open.
HWND dialog() {
    return pm::driver::findWindow(kDialogTitle);
}

std::string field(ULONG id) {
    return pm::driver::windowText(WinWindowFromID(dialog(), id));
}

bool checked(ULONG id) {
    // The state of the button is in the low word of the reply, and anything but 0 counts as set.
    return SHORT1FROMMR(WinSendDlgItemMsg(dialog(), id, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
}

// The buttons of the Program Type group that are set.
std::vector<ULONG> checkedTypes() {
    // A list instead of a single id, so that no button set and several buttons set both show up in
    // a comparison.
    std::vector<ULONG> set;
    for (ULONG id : kTypeButtons) {
        if (checked(id)) {
            set.push_back(id);
        }
    }
    return set;
}

// Types text into a field, as the user does after clicking into it.
void typeInto(ULONG id, const std::string& text) {
    // Typed characters go to the window that has the focus, so the focus must move first. Typing
    // does not empty the field: a test that wants to replace the old text calls clearField before
    // this.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog(), id));
    pm::driver::typeText(text);
}

// Empties a field, as selecting all of it and deleting would.
void clearField(ULONG id) {
    WinSetDlgItemText(dialog(), id, "");
}

class EntryDialogTest : public ProgramTest {
  protected:
    // Presses Enter in the dialog: Ok, its default button.
    static void pressOk() {
        step([] {
            // Enter goes to the control with the focus, and on another push button it would press
            // that one. From the title field it reaches the default button, wherever the focus was
            // left by earlier steps.
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog(), IDC_TITLE));
            pm::driver::pressVirtualKey(VK_NEWLINE);
        });
    }
    void changeRow(LONG row) {
        // The row is captured by value because the step runs after this call has returned. Change
        // acts on the selected row, so the selection has to be queued ahead of the menu choice.
        step([row] { selectRow(row); });
        choose("Edit/Change Entry...");
    }
};

// Ok in an untouched dialog still adds an entry, whose row is empty. Its length is 10 although the
// length field was blank, its type 727 belongs to the button that was set at opening, and its hot
// key is 0.
TEST_F(EntryDialogTest, NewModeOpensEmptyWithWpsObjectSetAndOkAddsAnEntryOfDefaults) {
    std::vector<std::string> texts;
    std::vector<ULONG> types;
    SWP placement{};
    choose("File/New Entry...");
    step([&] {
        for (ULONG id : kTextFields) {
            texts.push_back(field(id));
        }
        types = checkedTypes();
        WinQueryWindowPos(dialog(), &placement);
    });
    pressOk();
    std::vector<std::string> seenRows;
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(texts, std::vector<std::string>(7, ""));
    EXPECT_EQ(types, std::vector<ULONG>{IDC_TYPE_WPS});
    // The dialog is centred on a desktop of 1024 by 768, with halves cut to whole numbers: a width
    // of 401 would give 623 / 2 = 311.
    EXPECT_EQ(placement.x, (1024 - placement.cx) / 2);
    EXPECT_EQ(placement.y, (768 - placement.cy) / 2);
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", ""}));
    EXPECT_EQ(readProgramFile("HKL.DAT"),
              shelltest::profileText({ProfileEntry{"", "", "", "", "", 10, 727, 0}}));
}

// An entry of each session type, and the button that shows it.
struct TypeCase {
    int sessionType;
    std::vector<ULONG> buttons;
};

class ChangeModeTest : public EntryDialogTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ChangeModeTest, FillsTheFieldsAndSetsTheButtonOfTheEntrysType) {
    const TypeCase& c = GetParam();
    writeProfile({ProfileEntry{"prog", "/tmp", "-x", "Switch", "Title", 25, c.sessionType, 'q'}});
    std::vector<std::string> texts;
    std::vector<ULONG> types;
    changeRow(1);
    step([&] {
        for (ULONG id : kTextFields) {
            texts.push_back(field(id));
        }
        types = checkedTypes();
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"Title", "prog", "/tmp", "-x", "Switch", "25", "q"}));
    EXPECT_EQ(types, c.buttons);
}

// Types 0, 5 and 6 have no button, so none may be set for them; showing a default would misstate
// the entry and could change its type at Ok.
INSTANTIATE_TEST_SUITE_P(SessionTypes, ChangeModeTest,
                         ::testing::Values(TypeCase{727, {IDC_TYPE_WPS}},
                                           TypeCase{1, {IDC_TYPE_OS2_FULLSCREEN}},
                                           TypeCase{2, {IDC_TYPE_OS2_WINDOW}}, TypeCase{3, {IDC_TYPE_PM}},
                                           TypeCase{4, {IDC_TYPE_DOS_FULLSCREEN}},
                                           TypeCase{7, {IDC_TYPE_DOS_WINDOW}}, TypeCase{0, {}},
                                           TypeCase{5, {}}, TypeCase{6, {}}),
                         [](const auto& param) { return "type_" + std::to_string(param.param.sessionType); });

// With no button set there is no choice for Ok to take over, so the stored type 5 must stay
// instead of turning into the 727 of a new entry.
TEST_F(EntryDialogTest, AnEntryWhoseTypeHasNoButtonKeepsItsTypeAtOk) {
    writeProfile({ProfileEntry{"prog", "", "", "Switch", "Title", 25, 5, 'q'}});
    changeRow(1);
    pressOk();
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(readProgramFile("HKL.DAT"),
              shelltest::profileText({ProfileEntry{"prog", "", "", "Switch", "Title", 25, 5, 'q'}}));
}

TEST_F(EntryDialogTest, ASwitchListTextLongerThanTheFieldsDefaultIsShownAndKeptWhole) {
    // 40 characters are more than the 32 this field takes in a new entry, as FieldLimitTest
    // checks. The dialog has to make room for the stored text before showing it; otherwise the
    // text would be cut, and Ok would save the cut form.
    const std::string longText(40, 'S');
    writeProfile({ProfileEntry{"prog", "", "", longText, "Title", 40, 3, 'q'}});
    std::string shownText;
    changeRow(1);
    step([&] { shownText = field(IDC_SWITCH_TEXT); });
    pressOk();
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(shownText, longText);
    EXPECT_EQ(readProgramFile("HKL.DAT"),
              shelltest::profileText({ProfileEntry{"prog", "", "", longText, "Title", 40, 3, 'q'}}));
}

// What field 207 holds at Ok, and the switch-list length it gives.
struct LengthCase {
    const char* name;
    const char* typed;
    int saved;  // as the profile writes it, a signed 16-bit number
};

class SwitchLengthTest : public EntryDialogTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(SwitchLengthTest, TheTextOfTheLengthFieldGivesTheLength) {
    const LengthCase& c = GetParam();
    choose("File/New Entry...");
    step([&] {
        typeInto(IDC_TITLE, "Entry");
        typeInto(IDC_SWITCH_LENGTH, c.typed);
    });
    pressOk();
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(readProgramFile("HKL.DAT"),
              shelltest::profileText({ProfileEntry{"", "", "", "", "Entry", c.saved, 727, 0}}));
}

// Leading blanks and a sign are accepted, reading stops at the first character that is no digit,
// and the number is kept in 16 bits. A result of 0 then becomes 10. So "65561" gives 65561 - 65536
// = 25, "65536" gives 0 and therefore 10, and "abc" reads as 0 and ends as 10 too.
INSTANTIATE_TEST_SUITE_P(
    Texts, SwitchLengthTest,
    ::testing::Values(LengthCase{"empty", "", 10}, LengthCase{"zero", "0", 10},
                      LengthCase{"letters", "abc", 10}, LengthCase{"wraps_to_zero", "65536", 10},
                      LengthCase{"digits_then_letters", "12abc", 12}, LengthCase{"blank_first", " 7", 7},
                      LengthCase{"plus_sign", "+42", 42}, LengthCase{"minus_one", "-1", -1},
                      LengthCase{"wraps", "65561", 25}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EntryDialogTest, TheSavedLengthShowsUnsignedWhenTheEntryIsChangedAgain) {
    // The -1 in the file and the 65535 in the field are the same 16 bits, read once as signed and
    // once as unsigned.
    writeProfile({ProfileEntry{"", "", "", "", "Entry", -1, 727, 0}});
    std::string shownLength;
    changeRow(1);
    step([&] {
        shownLength = field(IDC_SWITCH_LENGTH);
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(shownLength, "65535");
}

// The "/" and the "d" are both saved as empty texts, while the hot key, a single character by
// nature, is kept as 'e'. The title, the length 6 and the type 2 are not touched and must keep
// Editor's values.
TEST_F(EntryDialogTest, OneCharacterTextsAreStoredAsAbsentAndTheHotKeyAsTyped) {
    writeProfile({kEditor});
    changeRow(1);
    step([] {
        for (ULONG id : {IDC_FILENAME, IDC_DIRECTORY, IDC_PARAMETERS, IDC_SWITCH_TEXT, IDC_HOT_KEY}) {
            clearField(id);
        }
        typeInto(IDC_PARAMETERS, "/");
        typeInto(IDC_DIRECTORY, "d");
        typeInto(IDC_HOT_KEY, "e");
    });
    pressOk();
    // Starts with a text the field will not hold, so that a step that never ran cannot pass for an
    // empty field.
    std::string parameters = "unread";
    // The second opening shows what the first Ok left in the entry in memory; the file checked at
    // the end shows what was saved.
    changeRow(1);
    step([&] {
        parameters = field(IDC_PARAMETERS);
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(parameters, "");
    EXPECT_EQ(readProgramFile("HKL.DAT"),
              shelltest::profileText({ProfileEntry{"", "", "", "", "Editor", 6, 2, 'e'}}));
}

// How many characters each field takes when the user types on.
struct Limit {
    ULONG id;
    size_t limit;
};

class FieldLimitTest : public EntryDialogTest, public ::testing::WithParamInterface<Limit> {};

TEST_P(FieldLimitTest, AFieldTakesNoMoreThanItsLimit) {
    const Limit& l = GetParam();
    std::string held;
    choose("File/New Entry...");
    // 300 characters go past the largest limit, 255, so each field is filled up to its own. Digits
    // suit the length field as well as the text fields.
    step([&] { typeInto(l.id, std::string(300, '7')); });
    step([&] {
        held = field(l.id);
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(held, std::string(l.limit, '7'));
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldLimitTest,
                         ::testing::Values(Limit{IDC_TITLE, 255}, Limit{IDC_FILENAME, 255},
                                           Limit{IDC_DIRECTORY, 255}, Limit{IDC_PARAMETERS, 255},
                                           Limit{IDC_SWITCH_TEXT, 32}, Limit{IDC_SWITCH_LENGTH, 32},
                                           Limit{IDC_HOT_KEY, 1}),
                         [](const auto& param) { return "field_" + std::to_string(param.param.id); });

class CloseWithoutOkTest : public EntryDialogTest, public ::testing::WithParamInterface<bool> {};

// The edits live in the dialog's fields until Ok takes them over. Had they reached the entry, the
// title would show in the rows and both edits in the file. An unchanged file does not mean that no
// save took place, since saving unchanged entries writes the same text.
TEST_P(CloseWithoutOkTest, LeavesTheEntryAsItWasAfterFieldsWereEdited) {
    bool withCancelButton = GetParam();
    writeProfile({kDump, kEditor});
    changeRow(2);
    step([] {
        typeInto(IDC_TITLE, " and more");
        typeInto(IDC_SWITCH_LENGTH, "9");
    });
    step([withCancelButton] {
        if (withCancelButton) {
            pm::driver::clickControl(dialog(), DID_CANCEL);
        } else {
            pm::driver::pressVirtualKey(VK_ESC);
        }
    });
    std::vector<std::string> seenRows;
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", "Dump", "Editor"}));
    EXPECT_EQ(readProgramFile("HKL.DAT"), shelltest::profileText({kDump, kEditor}));
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWithoutOkTest, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "cancel_button" : "escape"; });

// The dialog was opened for Editor, and Ok must write there although the launch has made Dump the
// current entry. Writing to the current one would rename Dump and leave Editor as it was.
TEST_F(EntryDialogTest, AHotKeyWhileTheDialogIsOpenDoesNotRedirectWhatOkWrites) {
    setenv("ARGDUMP_OUT", (folder + "/seen").c_str(), 1);
    writeProfile({kDump, kEditor});
    size_t started = 0;
    changeRow(2);
    step([] { pm::driver::pressChar('D', KC_CTRL | KC_SHIFT); });  // moves the cursor to Dump
    step([&] {
        // Counted while the dialog is still open. One launch proves that the hot key got through;
        // without it the cursor would not have moved and the test would show nothing.
        started = pm::driver::startedPrograms().size();
        clearField(IDC_TITLE);
        typeInto(IDC_TITLE, "Renamed");
    });
    pressOk();
    quit();
    ASSERT_EQ(runProgram(), 0);
    unsetenv("ARGDUMP_OUT");
    EXPECT_EQ(started, 1u);
    ProfileEntry renamed = kEditor;
    renamed.listBoxText = "Renamed";
    EXPECT_EQ(readProgramFile("HKL.DAT"), shelltest::profileText({kDump, renamed}));
}

// Ok must neither write "Renamed" into Dump nor add a new entry for it. It still saves: the file
// held both entries at the start and ends with Dump alone.
TEST_F(EntryDialogTest, AnEntryDeletedWhileTheDialogIsOpenIsNotWritten) {
    writeProfile({kDump, kEditor});
    changeRow(2);
    step([] {
        // Some other hand takes the entry away meanwhile.
        entryList->moveFirst();
        // The loop has no stop of its own at the end of the list. It relies on Editor being there,
        // which the profile written above provides, and leaves it current for deleteCurrent.
        while (std::strcmp(entryList->current()->listBoxText(), "Editor") != 0) {
            entryList->moveNext();
        }
        entryList->deleteCurrent();
        clearField(IDC_TITLE);
        typeInto(IDC_TITLE, "Renamed");
    });
    pressOk();
    std::vector<std::string> seenRows;
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", "Dump"}));
    EXPECT_EQ(readProgramFile("HKL.DAT"), shelltest::profileText({kDump}));
}

TEST_F(EntryDialogTest, LineEndsPastedIntoTheFieldsAreTakenOutSoThatTheProfileKeepsItsLines) {
    std::string heldBeforeOk;
    choose("File/New Entry...");
    step([&] {
        // A paste puts text into a field whole, line ends and all.
        WinSetDlgItemText(dialog(), IDC_TITLE, "Two\r\nLines");
        // The three fields cover a CR LF pair, a lone line feed and a lone carriage return at the
        // end. Each must go without leaving a blank behind, so "/usr/bin/\nprog" becomes
        // "/usr/bin/prog".
        WinSetDlgItemText(dialog(), IDC_FILENAME, "/usr/bin/\nprog");
        WinSetDlgItemText(dialog(), IDC_SWITCH_TEXT, "Prog\r");
        heldBeforeOk = field(IDC_TITLE);
    });
    pressOk();
    quit();
    ASSERT_EQ(runProgram(), 0);
    // Makes sure that the line ends were still in the field before Ok. If the field itself had
    // dropped them, the file below would say nothing about what Ok does.
    ASSERT_EQ(heldBeforeOk, "Two\r\nLines") << "the field holds what was pasted";
    EXPECT_EQ(
        readProgramFile("HKL.DAT"),
        shelltest::profileText({ProfileEntry{"/usr/bin/prog", "", "", "Prog", "TwoLines", 10, 727, 0}}));

    // And the next start reads it back as it was written.
    pm::driver::resetDesktop();
    std::vector<std::string> seenRows;
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    // A single row with the whole title shows that the entry was not split when it was read back.
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", "TwoLines"}));
}

}  // namespace
