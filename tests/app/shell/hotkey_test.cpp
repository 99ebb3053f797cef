// Hot keys end to end: typed with Ctrl+Shift in another application's window
// (or in one of the program's own), caught by the real hook module, and
// turned by the main window into launches, switches and notices.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hkl.h"
#include "hklprogram.h"

namespace {

using shelltest::ProfileEntry;
using shelltest::ProgramTest;

const std::string kArgdump = ARGDUMP_PATH;
const USHORT kHotKey = KC_CTRL | KC_SHIFT;

// Sets up a profile with the two hot keys D and E for the tests below. Z has no entry and serves
// as the undefined key; K is the program's own and needs none.
class HotKeyTest : public ProgramTest {
  protected:
    void SetUp() override {
        // Comes first: folder has no value until the base class has made it, and the profile goes
        // into the program folder.
        ProgramTest::SetUp();
        dumpFile = folder + "/seen";
        // The dump program is a separate process and learns through this variable where to write.
        setenv("ARGDUMP_OUT", dumpFile.c_str(), 1);
        // D starts the dump program, E switches to the editor's window.
        writeProfile({ProfileEntry{kArgdump, "", "--from-hot-key", "Dump Window", "Dump", 11, 3, 'D'},
                      ProfileEntry{kArgdump, "", "", "Editor", "Editor", 6, 3, 'E'}});
    }
    void TearDown() override {
        unsetenv("ARGDUMP_OUT");
        ProgramTest::TearDown();
    }

    // A started program is a real process: it writes its file a little later.
    bool dumpWritten() const {
        // Looks every 10 ms, up to 500 times, so it gives up after about five seconds. Only the
        // file's existence counts, not what is in it.
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(dumpFile)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static std::vector<ULONG> keyDownsOf(HWND host) {
        std::vector<ULONG> downs;
        for (const QMSG& q : pm::driver::hostKeys(host)) {
            // Releases are left out, as the tests make a claim about presses alone.
            if (!(SHORT1FROMMP(q.mp1) & KC_KEYUP)) {
                downs.push_back(LONGFROMMP(q.mp2));
            }
        }
        return downs;
    }

    std::string dumpFile;
};

TEST_F(HotKeyTest, AHotKeyInAnotherApplicationStartsItsProgramAndNeverReachesThatApplication) {
    HWND editor = NULLHANDLE;
    std::vector<pm::driver::StartedProgram> started;
    step([&] {
        editor = pm::driver::createHostWindow("Notes");
        WinSetFocus(HWND_DESKTOP, editor);
        pm::driver::pressChar('D', kHotKey);
    });
    // Has to be a step after the key press: the notification is handled when the program gets back
    // to its message loop, not inside pressChar.
    step([&] { started = pm::driver::startedPrograms(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, kArgdump);
    // The entry's parameters arrive as one argument, and nothing else is passed.
    EXPECT_EQ(started[0].args, std::vector<std::string>{"--from-hot-key"});
    EXPECT_TRUE(keyDownsOf(editor).empty());
    EXPECT_TRUE(shown.empty());
    // Checked last, because the started process runs on its own and may write after HKL has quit.
    EXPECT_TRUE(dumpWritten());
}

TEST_F(HotKeyTest, AHotKeyOfAProgramThatRunsSwitchesToItsWindow) {
    HWND editor = NULLHANDLE;
    HWND other = NULLHANDLE;
    HWND active = NULLHANDLE;
    // The expected count is 0, so it starts at another value; a step that never ran then fails the
    // test.
    size_t startedCount = 99;
    step([&] {
        // The entry's switch list text is "Editor" with a length of 6, so a title that merely
        // begins with these six characters counts as the running program.
        editor = pm::driver::createHostWindow("Editor - notes.txt");
        other = pm::driver::createHostWindow("Other");
        WinSetFocus(HWND_DESKTOP, other);
        pm::driver::pressChar('E', kHotKey);
    });
    step([&] {
        active = pm::driver::activeWindow();
        startedCount = pm::driver::startedPrograms().size();
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(active, editor);
    EXPECT_EQ(startedCount, 0u);
}

class OwnKeyTest : public HotKeyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OwnKeyTest, CtrlShiftKBringsTheProgramsOwnWindowToTheFront) {
    bool capsLock = GetParam();
    HWND before = NULLHANDLE;
    HWND after = NULLHANDLE;
    HWND frame = NULLHANDLE;
    step([&] {
        frame = mainFrame();
        HWND editor = pm::driver::createHostWindow("Editor");
        WinSetFocus(HWND_DESKTOP, editor);
        // Noted before the key, so that the test also fails if the program's window was in front
        // from the start.
        before = pm::driver::activeWindow();
        // With Caps Lock on as well as off, the key has to be recognised as K.
        pm::driver::pressChar('K', kHotKey, capsLock);
    });
    step([&] { after = pm::driver::activeWindow(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_NE(before, after);
    EXPECT_EQ(after, frame);
    EXPECT_TRUE(shown.empty());
}

INSTANTIATE_TEST_SUITE_P(CapsLock, OwnKeyTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "caps_lock_on" : "caps_lock_off"; });

TEST_F(HotKeyTest, AnUndefinedKeyShowsANoticeThatTheDesktopOwns) {
    step([] {
        HWND editor = pm::driver::createHostWindow("Editor");
        WinSetFocus(HWND_DESKTOP, editor);
        pm::driver::pressChar('Z', kHotKey);
    });
    // Runs in the notice's loop: it records title, text, owner and the state of the main window,
    // then closes the notice with Enter.
    answer(VK_NEWLINE);
    quit();
    ASSERT_EQ(runProgram(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Quintelbarrow - Notice");
    EXPECT_EQ(shown[0].text, "The key combination you pressed is not defined.");
    // The user is working in another application, so the notice is not tied to the main window,
    // which also stays enabled.
    EXPECT_TRUE(shown[0].ownedByDesktop);
    EXPECT_TRUE(shown[0].mainWindowEnabled);
}

// The notification's second parameter, and whether it is the program's own
// key K (which brings its window to the front) or a key no entry has.
struct Notification {
    const char* name;
    ULONG mp2;
    bool ownKey;
};

class NotificationTest : public HotKeyTest, public ::testing::WithParamInterface<Notification> {};

// Posts the notification straight to the main window, past the hook, so that mp2 can hold values
// chosen for the test.
TEST_P(NotificationTest, TheKeyIsTheCharacterWithBit6SetWhenTheScanCodeByteIsNotZero) {
    const Notification& n = GetParam();
    HWND frame = NULLHANDLE;
    HWND active = NULLHANDLE;
    bool notice = false;
    step([&] {
        frame = mainFrame();
        // Another window is made active first; otherwise the main window could be in front without
        // the key having done anything.
        WinSetFocus(HWND_DESKTOP, pm::driver::createHostWindow("Editor"));
        WinPostMsg(mainClient(), UM_HOTKEY, MPFROMLONG(0x12345678), MPFROMLONG(n.mp2));
    });
    step([&] {
        active = pm::driver::activeWindow();
        notice = pm::driver::findWindow("Quintelbarrow - Notice") != NULLHANDLE;
        // Enter is pressed only for a notice. It must be closed here, so that the main window's
        // menu is free for the quit that follows.
        if (notice) {
            pm::driver::pressVirtualKey(VK_NEWLINE);
        }
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    // The two outcomes exclude each other: either the main window is in front and there is no
    // notice, or the notice is open and in front itself.
    EXPECT_EQ(active == frame, n.ownKey);
    EXPECT_EQ(notice, !n.ownKey);
}

// The low byte is the character, the next one the scan code. In 0x250B the scan byte 0x25 is not
// zero, so 0x0B gets bit 6 (0x40) and becomes 0x4B, K. In 0x000B it is zero, so 0x0B stays as it
// is, matches no key and brings the notice. 0x014B has bit 6 already and does not change; 0x006B
// shows that lower case counts too.
INSTANTIATE_TEST_SUITE_P(Parameters, NotificationTest,
                         ::testing::Values(Notification{"upper_case_k", 0x004B, true},
                                           Notification{"lower_case_k", 0x006B, true},
                                           Notification{"control_k_with_scan_byte", 0x250B, true},
                                           Notification{"k_with_scan_byte", 0x014B, true},
                                           Notification{"control_k_alone", 0x000B, false},
                                           Notification{"high_word_ignored", 0x7FFF004B, true},
                                           Notification{"undefined_letter", 0x005A, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A hot key pressed while a box or dialog of the program is open is handled
// inside that box's loop, at once.
struct OpenWindow {
    const char* name;
    const char* menuItem;
    const char* title;
};

class HotKeyWhileOpenTest : public HotKeyTest, public ::testing::WithParamInterface<OpenWindow> {};

TEST_P(HotKeyWhileOpenTest, IsHandledAtOnce) {
    const OpenWindow& open = GetParam();
    HWND dialog = NULLHANDLE;
    size_t startedWhileOpen = 0;
    HWND stillOpen = NULLHANDLE;
    choose(open.menuItem);
    step([&] {
        // The window is taken as the active one and compared with the one found by title later,
        // which proves that the menu item opened the expected window.
        dialog = pm::driver::activeWindow();
        pm::driver::pressChar('D', kHotKey);  // typed in the dialog itself
    });
    step([&] {
        // Counted before Esc, so a start put off until the dialog closes would give 0 and fail.
        startedWhileOpen = pm::driver::startedPrograms().size();
        stillOpen = pm::driver::findWindow(open.title);
        // The hot key may have moved the focus, and Esc has to reach this dialog; left open, it
        // would keep quit from ending the program.
        WinSetFocus(HWND_DESKTOP, dialog);
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(startedWhileOpen, 1u);
    // The same window is still there after the hot key, so handling the key did not close or
    // replace it.
    EXPECT_EQ(stillOpen, dialog);
}

// Covers an entry dialog, a plain information dialog and a message box, since each waits for input
// in a loop of its own and not in the program's main loop.
INSTANTIATE_TEST_SUITE_P(
    Boxes, HotKeyWhileOpenTest,
    ::testing::Values(OpenWindow{"entry_dialog", "File/New Entry...", "Quintelbarrow - New Entry..."},
                      OpenWindow{"product_information", "Help/Product Information...",
                                 "Product Information..."},
                      OpenWindow{"delete_question_notice", "Edit/Delete Entry...", "Quintelbarrow - Notice"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
