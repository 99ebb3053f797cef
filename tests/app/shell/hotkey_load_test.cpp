// Many hot keys at once: a burst from another application while a message
// box is open, and an undefined key held down, whose every repeat the hook
// reports.
#include <malloc.h>

#include <string>
#include <vector>

#include "hkl.h"
#include "hklprogram.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes the program holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

using shelltest::ProfileEntry;
using shelltest::ProgramTest;

const USHORT kHotKey = KC_CTRL | KC_SHIFT;
const char kNoticeTitle[] = "Quintelbarrow - Notice";

// The heap in use, in bytes.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The hot-key notifications that the program's queue hands out, in order:
// a hook of the test's own, set behind the program's, sees every message
// that is retrieved and passes it on.
std::vector<UCHAR> gRetrieved;

BOOL EXPENTRY countingHook(HAB, PQMSG pqmsg) {
    if (pqmsg->msg == UM_HOTKEY) {
        gRetrieved.push_back(CHAR1FROMMP(pqmsg->mp2));
    }
    return FALSE;
}

class HotKeyLoadTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        gRetrieved.clear();
        writeProfile({ProfileEntry{"/usr/bin/editor", "", "", "Editor", "Editor", 6, 3, 'E'},
                      ProfileEntry{"/usr/bin/files", "", "", "Files", "Files", 5, 3, 'F'}});
        // Once the program runs (and has set its hook), the test's hook.
        step([this] {
            hab = WinQueryAnchorBlock(mainFrame());
            ASSERT_TRUE(
                WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(countingHook), NULLHANDLE));
        });
    }
    void TearDown() override {
        WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(countingHook), NULLHANDLE);
        ProgramTest::TearDown();
    }
    static int noticesOpen() {
        int count = 0;
        for (HWND top : pm::driver::topLevelWindows()) {
            count += pm::driver::windowText(top) == kNoticeTitle ? 1 : 0;
        }
        return count;
    }
    HAB hab = NULLHANDLE;
};

TEST_F(HotKeyLoadTest, ABurstWhileABoxIsOpenIsHandledWholeAndInOrderAndTheHeapComesBack) {
    const int kBurst = 10000;
    HWND editor = NULLHANDLE;
    HWND files = NULLHANDLE;
    HWND other = NULLHANDLE;
    std::vector<HWND> activeAfter;
    std::vector<size_t> heapAfter;
    std::vector<size_t> passedOn;
    std::vector<bool> boxOpen;
    choose("File/Save");  // with entries: the box "Profile Saved!" stays open
    step([&] {
        editor = pm::driver::createHostWindow("Editor");
        files = pm::driver::createHostWindow("Files");
        other = pm::driver::createHostWindow("Other");
    });
    // The first burst: E and F pressed by turns. The next two: each key held
    // for half of the burst, so that the desktop's own record of the key
    // releases that reach the application (which a test reads) stays the
    // same size while the program's heap is measured.
    for (int round = 0; round < 3; ++round) {
        step([&, round] {
            boxOpen.push_back(pm::driver::findWindow(kNoticeTitle) != NULLHANDLE);
            WinSetFocus(HWND_DESKTOP, other);
            if (round == 0) {
                for (int i = 0; i < kBurst; ++i) {
                    pm::driver::pressChar(i % 2 == 0 ? 'E' : 'F', kHotKey);
                }
            } else {
                pm::driver::holdChar('E', kHotKey, kBurst / 2);
                pm::driver::holdChar('F', kHotKey, kBurst / 2);
            }
        });
        step([&] {
            activeAfter.push_back(pm::driver::activeWindow());
            heapAfter.push_back(heapInUse());
            size_t downs = 0;
            for (const QMSG& q : pm::driver::hostKeys(other)) {
                downs += (SHORT1FROMMP(q.mp1) & KC_KEYUP) ? 0 : 1;
            }
            passedOn.push_back(downs);
        });
    }
    step([&] {
        WinSetFocus(HWND_DESKTOP, pm::driver::findWindow(kNoticeTitle));
        pm::driver::pressVirtualKey(VK_NEWLINE);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);

    ASSERT_EQ(gRetrieved.size(), size_t(3 * kBurst)) << "none lost";
    for (size_t i = 0; i < size_t(kBurst); ++i) {
        ASSERT_EQ(gRetrieved[i], i % 2 == 0 ? 'E' : 'F') << "notification " << i;
    }
    for (size_t i = kBurst; i < gRetrieved.size(); ++i) {
        ASSERT_EQ(gRetrieved[i], (i - kBurst) % kBurst < size_t(kBurst / 2) ? 'E' : 'F')
            << "notification " << i;
    }
    EXPECT_EQ(boxOpen, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(activeAfter, (std::vector<HWND>{files, files, files}));
    EXPECT_EQ(passedOn, (std::vector<size_t>{0, 0, 0}));
    ASSERT_EQ(heapAfter.size(), 3u);
    EXPECT_LE(heapAfter[2], heapAfter[1] + 64 * 1024) << "a burst left the heap larger";
}

TEST_F(HotKeyLoadTest, AHeldUndefinedKeyShowsOneNoticeForAllItsRepeats) {
    const int kRepeats = 300;  // ten seconds of auto-repeat
    std::vector<int> open;
    step([] {
        HWND other = pm::driver::createHostWindow("Other");
        WinSetFocus(HWND_DESKTOP, other);
        pm::driver::holdChar('Z', kHotKey, kRepeats);
    });
    step([&] { open.push_back(noticesOpen()); });
    answer(VK_NEWLINE);
    // Pressed again once its notice is closed, the key has a notice again.
    step([] {
        WinSetFocus(HWND_DESKTOP, pm::driver::findWindow("Other"));
        pm::driver::pressChar('Z', kHotKey);
    });
    step([&] { open.push_back(noticesOpen()); });
    answer(VK_NEWLINE);
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(gRetrieved.size(), size_t(kRepeats + 1)) << "the hook reports every repeat";
    EXPECT_EQ(open, (std::vector<int>{1, 1}));
    EXPECT_EQ(shown.size(), 2u);
}

// Held down, the key of a program that shows no window yet starts it once,
// not once per repeat; the key of one that runs switches to it at each.
TEST_F(HotKeyLoadTest, AHeldKeyStartsItsProgramOnceAndSwitchesAtEveryRepeat) {
    const int kRepeats = 30;  // a second of auto-repeat
    writeProfile({ProfileEntry{"/bin/true", "", "", "Quiet", "Quiet", 5, 3, 'Q'},
                  ProfileEntry{"/usr/bin/editor", "", "", "Editor", "Editor", 6, 3, 'E'}});
    size_t started = 0;
    HWND editor = NULLHANDLE;
    HWND active = NULLHANDLE;
    step([] {
        HWND other = pm::driver::createHostWindow("Other");
        WinSetFocus(HWND_DESKTOP, other);
        pm::driver::holdChar('Q', kHotKey, kRepeats);
    });
    step([&] {
        started = pm::driver::startedPrograms().size();
        editor = pm::driver::createHostWindow("Editor");
        HWND other = pm::driver::findWindow("Other");
        WinSetFocus(HWND_DESKTOP, other);
        pm::driver::holdChar('E', kHotKey, kRepeats);
    });
    step([&] { active = pm::driver::activeWindow(); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(gRetrieved.size(), size_t(2 * kRepeats)) << "the hook reports every repeat";
    EXPECT_EQ(started, 1u);
    EXPECT_EQ(pm::driver::startedPrograms().size(), 1u) << "the editor runs: nothing more is started";
    EXPECT_EQ(active, editor);
    EXPECT_TRUE(shown.empty());
}

TEST_F(HotKeyLoadTest, AnotherUndefinedKeyWhileANoticeIsOpenHasANoticeOfItsOwn) {
    int open = 0;
    step([] {
        HWND other = pm::driver::createHostWindow("Other");
        WinSetFocus(HWND_DESKTOP, other);
        pm::driver::holdChar('Z', kHotKey, 3);
    });
    step([] {
        WinSetFocus(HWND_DESKTOP, pm::driver::findWindow("Other"));
        pm::driver::holdChar('Y', kHotKey, 3);
    });
    step([&] { open = noticesOpen(); });
    answer(VK_NEWLINE);
    answer(VK_NEWLINE);
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(open, 2);
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
