// The main window's list: picking a row with Enter or a double click,
// button 2, and the list box that fills the client; and where the program
// looks for its profile.
#include <filesystem>
#include <string>
#include <vector>

#include "hkl.h"
#include "hklprogram.h"

namespace {

using shelltest::ProfileEntry;
using shelltest::ProgramTest;

// Drives the whole program through steps that are queued first and run while the program waits for
// input, so every test queues its steps, then quit(), and then starts the program, which returns
// once it has ended. The steps store what they see in locals of the test, and the checks read
// those after the run, when the windows are gone. The fixture's profile has two entries, so row 0
// is the built-in entry and rows 1 and 2 come from the profile.
const std::string kArgdump = ARGDUMP_PATH;

class MainWindowTest : public ProgramTest {
  protected:
    // The two entries start the same program and differ in the argument, "first" or "second", so
    // the arguments of a started program tell which row was picked. The variable belongs to the
    // whole process, hence its removal in TearDown.
    void SetUp() override {
        ProgramTest::SetUp();
        setenv("ARGDUMP_OUT", (folder + "/seen").c_str(), 1);
        writeProfile({ProfileEntry{kArgdump, "", "first", "Dump One", "Dump One", 8, 3, 'D'},
                      ProfileEntry{kArgdump, "", "second", "Dump Two", "Dump Two", 8, 3, 'F'}});
    }
    void TearDown() override {
        unsetenv("ARGDUMP_OUT");
        ProgramTest::TearDown();
    }
};

// How a row is picked, and which row.
struct Pick {
    const char* name;
    bool doubleClick;  // else Enter in the list box
    LONG row;
    std::vector<std::string> startedArgs;  // of the program started; empty: none
};

class PickTest : public MainWindowTest, public ::testing::WithParamInterface<Pick> {};

TEST_P(PickTest, PickingARowLaunchesItsEntryExceptForTheFirstRow) {
    const Pick& pick = GetParam();
    std::vector<pm::driver::StartedProgram> started;
    step([&] {
        // The point is worked out inside the step because the list box does not exist until the
        // program runs.
        POINTL p = pointOfRow(pick.row);
        if (pick.doubleClick) {
            pm::driver::doubleClick(listBox(), p.x, p.y);
        } else {
            // The key goes where the focus is once the click is handled.
            pm::driver::click(listBox(), p.x, p.y);
            pm::driver::runUntilIdle();
            pm::driver::pressVirtualKey(VK_NEWLINE);
        }
    });
    // A step of its own, so the program has handled the key or the double click before the started
    // programs are read.
    step([&] { started = pm::driver::startedPrograms(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    if (pick.startedArgs.empty()) {
        EXPECT_TRUE(started.empty());
    } else {
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].args, pick.startedArgs);
    }
    // Picking a row, even the first one that starts nothing, must not bring up a message box.
    EXPECT_TRUE(shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, PickTest,
                         ::testing::Values(Pick{"enter_on_the_first_row", false, 0, {}},
                                           Pick{"double_click_on_the_first_row", true, 0, {}},
                                           Pick{"enter_on_row_one", false, 1, {"first"}},
                                           Pick{"double_click_on_row_two", true, 2, {"second"}}),
                         [](const auto& param) { return std::string(param.param.name); });

// The right click opens the dialog, and the second step then runs while it is open. Esc closes it
// so that quit() finds the main window free again. The title is the one for a new entry, so the
// filled title field is what shows that row 2 was taken over.
TEST_F(MainWindowTest, Button2OpensChangeEntryForTheSelectedRow) {
    std::string dialogTitle;
    std::string titleField;
    step([&] {
        selectRow(2);
        pm::driver::rightClick(listBox());
    });
    step([&] {
        HWND dialog = pm::driver::activeWindow();
        dialogTitle = pm::driver::windowText(dialog);
        titleField = pm::driver::windowText(WinWindowFromID(dialog, IDC_TITLE));
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(dialogTitle, "Quintelbarrow - New Entry...");
    EXPECT_EQ(titleField, "Dump Two");
}

// An opened dialog would be the active window, so finding the frame active shows that none came
// up.
TEST_F(MainWindowTest, Button2OnTheFirstRowOpensNothing) {
    HWND active = NULLHANDLE;
    HWND frame = NULLHANDLE;
    step([&] {
        selectRow(0);
        pm::driver::rightClick(listBox());
    });
    step([&] {
        frame = mainFrame();
        active = pm::driver::activeWindow();
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(active, frame);
}

TEST_F(MainWindowTest, TheListBoxFillsTheClientAsTheFrameIsResized) {
    std::vector<SWP> clients;
    std::vector<SWP> lists;
    for (LONG cx : {300L, 520L, 180L}) {
        // cx is captured by value: the steps run inside runProgram, after the loop variable is
        // gone. The heights follow from it, 300 giving 250, 520 giving 360 and 180 giving 190.
        step([&, cx] {
            WinSetWindowPos(mainFrame(), NULLHANDLE, 0, 0, cx, cx / 2 + 100, SWP_SIZE);
            SWP client;
            SWP list;
            WinQueryWindowPos(mainClient(), &client);
            WinQueryWindowPos(listBox(), &list);
            clients.push_back(client);
            lists.push_back(list);
        });
    }
    quit();
    ASSERT_EQ(runProgram(), 0);
    // Guards the loop below, which would pass without checking anything if no step had run.
    ASSERT_EQ(lists.size(), 3u);
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i].x, 0);
        EXPECT_EQ(lists[i].y, 0);
        EXPECT_EQ(lists[i].cx, clients[i].cx);
        EXPECT_EQ(lists[i].cy, clients[i].cy);
        EXPECT_GT(clients[i].cx, 0);
    }
    // Widths 300 and 520 must give different lists; a list and client that both kept a fixed size
    // would pass the loop.
    EXPECT_NE(lists[0].cx, lists[1].cx);
}

TEST_F(MainWindowTest, TheRowsAreTheBuiltInEntryAndTheProfilesInOrder) {
    std::vector<std::string> seen;
    step([&] { seen = rows(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Quintelbarrow", "Dump One", "Dump Two"}));
}

TEST_F(MainWindowTest, AnInvocationPathWithoutASeparatorReadsTheProfileInTheCurrentDirectory) {
    std::filesystem::current_path(programFolder);
    std::vector<std::string> seen;
    step([&] { seen = rows(); });
    quit();
    ASSERT_EQ(runProgramAs("HKL"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Quintelbarrow", "Dump One", "Dump Two"}));
}

TEST_F(MainWindowTest, TheProfileIsReadBesideTheInvocationPathNotFromTheCurrentDirectory) {
    // The new directory holds no profile, so a program reading from there would list the built-in
    // row alone.
    std::filesystem::create_directory(folder + "/elsewhere");
    std::filesystem::current_path(folder + "/elsewhere");
    std::vector<std::string> seen;
    std::string directory;
    step([&] {
        seen = rows();
        directory = std::filesystem::current_path().string();
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Quintelbarrow", "Dump One", "Dump Two"}));
    // canonical resolves symbolic links in the folder's path, as the system does when it reports
    // the current directory.
    EXPECT_EQ(directory, std::filesystem::canonical(programFolder).string())
        << "start-up changes to its folder";
}

}  // namespace
