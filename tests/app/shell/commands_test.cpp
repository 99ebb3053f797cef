// The menu commands in the running program: what each id does, the delete
// question and its answers, the saves after the entry dialog and by Save,
// and Quit.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "globals.h"
#include "hkl.h"
#include "hklprogram.h"

namespace {

using shelltest::ProfileEntry;
using shelltest::ProgramTest;

// The values run in this order: program path, directory, parameters, switch-list text, title in
// the list box, switch-list length, session type, hot key. Clock and Editor differ in every one of
// them, so acting on the wrong entry shows up in the rows or in the saved file.
const ProfileEntry kClock{"/usr/bin/clock", "/tmp", "", "Clock", "Clock", 5, 3, 'C'};
const ProfileEntry kEditor{"/usr/bin/editor", "", "-n", "Editor", "Editor", 6, 2, 'E'};

const char kNoSelection[] = "No entries were selected.";

// The tests queue their actions with step, choose, answer and quit, and runProgram then carries
// them out while the program runs. Locals that a step captures by reference must therefore outlive
// runProgram, and what the steps recorded can be checked only after it. The profile written in
// SetUp is a starting point: a test that needs another one overwrites it before runProgram.
class CommandTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        writeProfile({kClock, kEditor});
    }
    // Posts the id straight to the client window, so that ids no menu item carries can be tried as
    // well. The id is captured by value because the step runs after this function has returned.
    static void command(USHORT id) {
        step([id] {
            WinPostMsg(mainClient(), WM_COMMAND, MPFROM2SHORT(id, 0), MPFROM2SHORT(CMDSRC_MENU, 0));
        });
    }
    // The top-level windows other than the main window, by title.
    static std::vector<std::string> otherWindows() {
        std::vector<std::string> titles;
        for (HWND top : pm::driver::topLevelWindows()) {
            // Hidden top-level windows are left out along with the main frame, so an empty result
            // means that nothing has opened in view. Call this from inside a step, while the
            // program's windows exist.
            if (top != mainFrame() && WinIsWindowVisible(top)) {
                titles.push_back(pm::driver::windowText(top));
            }
        }
        return titles;
    }
};

TEST_F(CommandTest, IdsWithoutACommandDoNothing) {
    const std::string before = readProgramFile("HKL.DAT");
    std::vector<std::vector<std::string>> seen;
    for (USHORT id : {10, 20, 30, 0, 14, 24, 33, 999}) {
        command(id);
        // A look is taken after each id, so a window that opened would appear at that id's place
        // in seen. Eight ids must give eight empty lists.
        step([&] { seen.push_back(otherWindows()); });
    }
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seen, std::vector<std::vector<std::string>>(8));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(readProgramFile("HKL.DAT"), before);
}

// Each command of the menu and the window it opens (or none).
struct MenuCase {
    const char* name;
    const char* path;
    const char* opens;  // the title of what opens; empty: nothing
    // False for a modal window, which disables the main window while it is open. Of the cases
    // below, only the help window leaves it usable.
    bool mainWindowEnabled;
};

class MenuItemTest : public CommandTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuItemTest, OpensItsWindow) {
    const MenuCase& c = GetParam();
    std::vector<std::string> opened;
    bool enabled = false;
    // Row 1 is Clock, the first profile entry; row 0 is the program's own row. Delete and Change
    // need a real entry here, because on row 0 the first shows a notice instead of its question
    // and the second opens nothing.
    step([] { selectRow(1); });
    choose(c.path);
    step([&] {
        opened = otherWindows();
        enabled = WinIsWindowEnabled(mainFrame()) != FALSE;
        // Esc closes what opened, so that a modal window does not stand in the way of quit. The
        // titles and the enabled state are read before it, since closing the window would change
        // both.
        if (!opened.empty()) {
            pm::driver::pressVirtualKey(VK_ESC);
        }
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], c.opens);
    EXPECT_EQ(enabled, c.mainWindowEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, MenuItemTest,
    ::testing::Values(
        MenuCase{"new_entry", "~File/~New Entry...", "Quintelbarrow - New Entry...", false},
        MenuCase{"save", "~File/~Save", "Quintelbarrow - Notice", false},
        MenuCase{"delete_entry", "~Edit/~Delete Entry...", "Quintelbarrow - Warning", false},
        MenuCase{"change_entry", "~Edit/~Change Entry...", "Quintelbarrow - New Entry...", false},
        MenuCase{"users_manual", "~Help/~User's Manual...", "Quintelbarrow - Help", true},
        MenuCase{"product_information", "~Help/~Product Information...", "Product Information...", false}),
    [](const auto& param) { return std::string(param.param.name); });

// False leaves the list without a selection, true selects row 0. That row is the program's own and
// not an entry to delete or change, so both cases must end alike.
class NoSelectionTest : public CommandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoSelectionTest, DeleteSaysNothingIsSelectedAndChangeDoesNothing) {
    bool firstRowSelected = GetParam();
    std::vector<std::string> afterChange;
    if (firstRowSelected) {
        step([] { selectRow(0); });
    }
    choose("Edit/Delete Entry...");
    answer(VK_NEWLINE);
    choose("Edit/Change Entry...");
    step([&] { afterChange = otherWindows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    // Two commands, one box: it is the notice from Delete. Change must add none, and afterChange
    // shows that it opened no dialog either.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Quintelbarrow - Notice");
    EXPECT_EQ(shown[0].text, kNoSelection);
    EXPECT_TRUE(shown[0].ownedByMainWindow);
    EXPECT_TRUE(afterChange.empty());
}

INSTANTIATE_TEST_SUITE_P(Selections, NoSelectionTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "first_row" : "no_row"; });

// How the delete question is answered, and the rows afterwards.
struct DeleteAnswer {
    const char* name;
    USHORT vk;
    char mnemonic;  // pressed instead of vk when set
    std::vector<std::string> rows;
};

class DeleteAnswerTest : public CommandTest, public ::testing::WithParamInterface<DeleteAnswer> {};

TEST_P(DeleteAnswerTest, OnlyYesDeletesAndNothingIsSaved) {
    const DeleteAnswer& a = GetParam();
    const std::string before = readProgramFile("HKL.DAT");
    std::vector<std::string> seenRows;
    step([] { selectRow(1); });
    choose("Edit/Delete Entry...");
    // A mnemonic of 0 means that the case is answered with its virtual key: "escape" sends VK_ESC,
    // while "no" presses 'n'. Enter counts as Yes in this question, which is why the "yes" case
    // needs no mnemonic.
    if (a.mnemonic != 0) {
        answerWith(a.mnemonic);
    } else {
        answer(a.vk);
    }
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Quintelbarrow - Warning");
    EXPECT_EQ(shown[0].text, "Are you sure you want to delete the 'Clock' entry ?");
    EXPECT_TRUE(shown[0].ownedByMainWindow);
    EXPECT_EQ(seenRows, a.rows);
    // Even after Yes the file still holds Clock. The deletion changes only the list in memory
    // until something saves the profile.
    EXPECT_EQ(readProgramFile("HKL.DAT"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteAnswerTest,
    ::testing::Values(DeleteAnswer{"yes", VK_NEWLINE, 0, {"Quintelbarrow", "Editor"}},
                      DeleteAnswer{"yes_by_mnemonic", 0, 'y', {"Quintelbarrow", "Editor"}},
                      DeleteAnswer{"no", 0, 'n', {"Quintelbarrow", "Clock", "Editor"}},
                      DeleteAnswer{"escape", VK_ESC, 0, {"Quintelbarrow", "Clock", "Editor"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Clock is row 1 and Dump is row 2. Ctrl+Shift+D launches Dump while the question about Clock is
// open, which makes Dump the current entry. Yes must act on the entry the question named; deleting
// the current one would lose Dump and leave Clock.
TEST_F(CommandTest, DeleteRemovesTheEntryItAskedAboutThoughAHotKeyMovedTheCursor) {
    // Set before runProgram so that the program launched by the hot key finds it in its
    // environment, and removed afterwards so that later tests in this process do not inherit it.
    setenv("ARGDUMP_OUT", (folder + "/seen").c_str(), 1);
    writeProfile({kClock, ProfileEntry{ARGDUMP_PATH, "", "", "Dump", "Dump", 4, 3, 'D'}});
    std::vector<std::string> seenRows;
    step([] { selectRow(1); });
    choose("Edit/Delete Entry...");
    step([] { pm::driver::pressChar('D', KC_CTRL | KC_SHIFT); });
    // The launch gave the main window the focus; the user clicks back into
    // the question.
    step([] { WinSetFocus(HWND_DESKTOP, pm::driver::findWindow("Quintelbarrow - Warning")); });
    answer(VK_NEWLINE);
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    unsetenv("ARGDUMP_OUT");
    EXPECT_EQ(shown.at(0).text, "Are you sure you want to delete the 'Clock' entry ?");
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", "Dump"}));
}

// With Clock already gone, Yes has nothing left to delete. Editor must survive, which it would not
// if the deletion fell back on whichever entry is current.
TEST_F(CommandTest, AnEntryGoneWhileTheQuestionIsOpenIsNotLookedFor) {
    std::vector<std::string> seenRows;
    step([] { selectRow(1); });
    choose("Edit/Delete Entry...");
    step([] {
        // Some other hand takes the entry away meanwhile.
        entryList->moveFirst();
        // The list begins with the program's own entry, so one step forward reaches Clock. If the
        // assertion after it fails, only this lambda is left: the deletion is skipped and the
        // queued steps still run on to quit.
        entryList->moveNext();
        ASSERT_STREQ(entryList->current()->listBoxText(), "Clock");
        entryList->deleteCurrent();
    });
    answer(VK_NEWLINE);
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", "Editor"}));
}

// The delete question for titles that do not fit it plainly.
struct QuestionCase {
    const char* name;
    std::string title;
    std::string question;
};

class DeleteQuestionTest : public CommandTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(DeleteQuestionTest, StaysWithinItsBufferAndEndsInItsOwnWords) {
    const QuestionCase& c = GetParam();
    writeProfile({ProfileEntry{"/usr/bin/clock", "", "", "Clock", c.title, 5, 3, 'C'}});
    step([] { selectRow(1); });
    choose("Edit/Delete Entry...");
    answer(VK_ESC);
    quit();
    ASSERT_EQ(runProgram(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.question);
    EXPECT_LE(shown[0].text.size(), 255u);
}

// 209 is the longest title that fits whole: the words before it take 37 characters and those after
// it 9, and 37 + 209 + 9 = 255. Titles of 210 and 255 characters are cut to their first 209, so
// that the closing words stay. The X's mark what must be cut off.
const std::string kLongest(209, 'L');
INSTANTIATE_TEST_SUITE_P(
    Titles, DeleteQuestionTest,
    ::testing::Values(QuestionCase{"absent", "", "Are you sure you want to delete the '' entry ?"},
                      QuestionCase{"exactly_fits", kLongest,
                                   "Are you sure you want to delete the '" + kLongest + "' entry ?"},
                      QuestionCase{"one_too_long", kLongest + "X",
                                   "Are you sure you want to delete the '" + kLongest + "' entry ?"},
                      QuestionCase{"longest_title", kLongest + std::string(46, 'X'),
                                   "Are you sure you want to delete the '" + kLongest + "' entry ?"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CommandTest, NewEntryClosedWithCancelStillSavesTheProfile) {
    // The file as a hand left it: bare line feeds. A save writes CR LF.
    std::string handWritten = shelltest::profileText({kClock, kEditor});
    // Erasing the carriage return leaves the position on the line feed, so the next search goes on
    // from there and cannot meet the same pair again.
    for (size_t at = handWritten.find("\r\n"); at != std::string::npos; at = handWritten.find("\r\n", at)) {
        handWritten.erase(at, 1);
    }
    writeProgramFile("HKL.DAT", handWritten);
    std::vector<std::string> seenRows;
    choose("File/New Entry...");
    step([] { pm::driver::clickControl(pm::driver::activeWindow(), DID_CANCEL); });
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", "Clock", "Editor"}));
    // The entries are the same as at the start, so only the line ends can tell that the file was
    // written.
    EXPECT_EQ(readProgramFile("HKL.DAT"), shelltest::profileText({kClock, kEditor}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(CommandTest, SaveReportsSuccess) {
    // Editor comes first here, which makes Clock row 2. Deleting Clock before the save gives the
    // file something new to show; without that, a Save that wrote nothing would pass.
    writeProgramFile("HKL.DAT", shelltest::profileText({kEditor, kClock}));
    step([] { selectRow(2); });
    choose("Edit/Delete Entry...");
    answer(VK_NEWLINE);
    choose("File/Save");
    answer(VK_NEWLINE);
    quit();
    ASSERT_EQ(runProgram(), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Quintelbarrow - Notice");
    EXPECT_EQ(shown[1].text, "Profile Saved!");
    EXPECT_TRUE(shown[1].ownedByMainWindow);
    EXPECT_EQ(readProgramFile("HKL.DAT"), shelltest::profileText({kEditor}));
}

// A profile that cannot be written: a folder stands where the file would be.
// An entry is added first (its save fails too), so that there is something
// to write.
class SaveFailureTest : public CommandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveFailureTest, AFailedSaveSaysSoAndKeepsTheEntriesInMemory) {
    bool saveAgain = GetParam();
    // SetUp has already put a file here, and a folder cannot be created in its place until it is
    // gone. With no profile to read, the program starts with its own row alone, so Clock and
    // Editor are missing from the rows expected below.
    std::filesystem::remove(programFolder + "/HKL.DAT");
    std::filesystem::create_directory(programFolder + "/HKL.DAT");
    choose("File/New Entry...");
    step([] {
        WinSetDlgItemText(pm::driver::activeWindow(), IDC_TITLE, "Kept");
        pm::driver::clickControl(pm::driver::activeWindow(), DID_OK);
    });
    // Answers the error box of the save that follows the dialog. It must be closed before Save can
    // be chosen for the second attempt.
    answer(VK_NEWLINE);
    if (saveAgain) {
        choose("File/Save");
        answer(VK_NEWLINE);
    }
    std::vector<std::string> seenRows;
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    ASSERT_EQ(shown.size(), saveAgain ? 2u : 1u);
    for (const shelltest::Shown& box : shown) {
        EXPECT_EQ(box.title, "Quintelbarrow - ERROR");
        EXPECT_EQ(box.text, "Profile NOT Saved!");
        EXPECT_TRUE(box.ownedByMainWindow);
    }
    EXPECT_TRUE(std::filesystem::is_directory(programFolder + "/HKL.DAT"));
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", "Kept"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, SaveFailureTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "then_save" : "new_entry"; });

TEST_F(CommandTest, QuitAsksNothingAndADeletionItDidNotSaveComesBack) {
    step([] { selectRow(1); });
    choose("Edit/Delete Entry...");
    answer(VK_NEWLINE);
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(shown.size(), 1u) << "only the delete question";
    EXPECT_EQ(mainFrame(), NULLHANDLE);

    // The second run happens in the same process, so the desktop is cleared first. The program
    // then reads its entries from HKL.DAT again, which the deletion never reached.
    pm::driver::resetDesktop();
    std::vector<std::string> seenRows;
    step([&] { seenRows = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seenRows, (std::vector<std::string>{"Quintelbarrow", "Clock", "Editor"}));
}

}  // namespace
