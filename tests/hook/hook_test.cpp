// DLL_Hook through the real module and the real window manager: what it
// consumes, what it posts and where, and what it passes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hklhook.h"
#include "hook_module.h"
#include "module_fixture.h"
#include "pm.h"
#include "pm/driver.h"

namespace {

using hooktest::HookModule;

// Most of the work is done by building a QMSG by hand, passing it to the hook through HookModule
// and draining the queue to see what was posted; one test installs the hook instead and lets
// WinPeekMsg run it. HookTest supplies a queue, two windows and a module already told to notify
// the first of them, and MinimizeTest adds a frame with its client. The module remembers the
// notification window, so the order of setHwnd() and hook() decides where a hot key goes.
constexpr ULONG MSG_MINIMIZE_PARENT = 0x0419;
constexpr ULONG CTRL_SHIFT = KC_SCANCODE | KC_SHIFT | KC_CTRL;
constexpr PCSZ TEST_CLASS = "HookTestWindow";

// The time and the point get fixed non-zero values, so that a hook which cleared or replaced them
// would be noticed by sameMessage().
QMSG message(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) {
    QMSG q{};
    q.hwnd = hwnd;
    q.msg = msg;
    q.mp1 = MPFROMLONG(mp1);
    q.mp2 = MPFROMLONG(mp2);
    q.time = 4321;
    q.ptl = {12, 34};
    return q;
}

// A key's mp1: flags, repeat count and scan code.
ULONG keyMp1(ULONG flags, ULONG repeat = 1, ULONG scan = 0x2E) {
    // The flags take the low 16 bits, the repeat count bits 16 to 23 and the scan code the top 8.
    // A repeat of 3 with scan code 0x2E therefore adds 0x2E030000 to the flags. A repeat above
    // 0xFF would run into the scan code.
    return flags | repeat << 16 | scan << 24;
}

// Compares exactly the fields that message() fills in, so a field added there has to be added here
// too.
bool sameMessage(const QMSG& a, const QMSG& b) {
    return a.hwnd == b.hwnd && a.msg == b.msg && a.mp1 == b.mp1 && a.mp2 == b.mp2 && a.time == b.time &&
           a.ptl.x == b.ptl.x && a.ptl.y == b.ptl.y;
}

// A queue on the test's thread with two windows that can receive
// notifications, and the module loaded.
class HookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pm::driver::resetDesktop();  // the headless desktop, whatever DISPLAY says
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        ASSERT_NE(hmq_, NULLHANDLE);
        WinRegisterClass(hab_, TEST_CLASS, WinDefWindowProc, 0, 0);
        notify_ = createWindow(1);
        other_ = createWindow(2);
        ASSERT_NE(notify_, NULLHANDLE);
        ASSERT_NE(other_, NULLHANDLE);
        ASSERT_TRUE(module_.ready());
        // Tests that do not call setHwnd() again count on notifications going to notify_.
        module_.setHwnd(HWND_DESKTOP, notify_);
    }
    void TearDown() override {
        WinDestroyWindow(other_);
        WinDestroyWindow(notify_);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }

    // A child of HWND_OBJECT is never shown but can still be posted to, which is all these tests
    // need.
    HWND createWindow(ULONG id) const {
        return WinCreateWindow(HWND_OBJECT, TEST_CLASS, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, id, nullptr,
                               nullptr);
    }

    // Every message waiting in the queue, in order.
    std::vector<QMSG> drain() const {
        std::vector<QMSG> messages;
        QMSG q{};
        // No window and no message range are given, so nothing is filtered out, and PM_REMOVE
        // leaves the queue empty for the next check. While an input hook is set, these calls also
        // run it.
        while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
            messages.push_back(q);
        }
        return messages;
    }

    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    HWND notify_ = NULLHANDLE;
    HWND other_ = NULLHANDLE;
    // Constructed before SetUp() and destroyed after TearDown(), so the module outlasts the
    // windows. Each test has its own fixture object and gives back its own use at the end, which
    // the test that needs a fresh load depends on.
    HookModule module_;
};

// One row of a table: the arguments for message(), and a label that SCOPED_TRACE adds to a
// failure. The target window is not part of the row; the loops choose it.
struct HookCase {
    const char* what;
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

// Hot keys: Ctrl and Shift held, with a scan code, going down, no virtual
// key. The other flags do not matter.
const HookCase hotKeys[] = {
    {"Ctrl+Shift+C", WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT), 'C'},
    {"Ctrl+Shift+c with CapsLock", WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT), 'c'},
    {"Ctrl+Shift+Alt+K", WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT | KC_ALT, 1, 0x25), 'K'},
    {"held down, repeated", WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT | KC_PREVDOWN, 3), 'C'},
    {"a control code without KC_CHAR", WM_CHAR, keyMp1(CTRL_SHIFT), 0x03},
    {"KC_VIRTUALKEY set but no virtual key", WM_CHAR, keyMp1(KC_VIRTUALKEY | CTRL_SHIFT), 'C'},
    {"character 0", WM_CHAR, keyMp1(CTRL_SHIFT), 0},
    {"character 0xFFFA, the highest", WM_CHAR, keyMp1(CTRL_SHIFT), 0xFFFA},
    {"every flag but KC_KEYUP", WM_CHAR, keyMp1(0xFFFF & ~ULONG{KC_KEYUP}, 0xFF, 0xFF), 'Z'},
};

// Messages that the hook passes on untouched.
const HookCase passed[] = {
    {"key-up of Ctrl+Shift+C", WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT | KC_KEYUP), 'C'},
    {"Ctrl only", WM_CHAR, keyMp1(KC_CHAR | KC_SCANCODE | KC_CTRL), 'c'},
    {"Shift only", WM_CHAR, keyMp1(KC_CHAR | KC_SCANCODE | KC_SHIFT), 'C'},
    {"Ctrl+Alt", WM_CHAR, keyMp1(KC_CHAR | KC_SCANCODE | KC_CTRL | KC_ALT), 'c'},
    {"Ctrl+Shift+F1", WM_CHAR, keyMp1(KC_VIRTUALKEY | CTRL_SHIFT, 1, 0x3B), ULONG{VK_F1} << 16},
    {"Ctrl+Shift+Space, character and virtual key", WM_CHAR,
     keyMp1(KC_CHAR | KC_VIRTUALKEY | CTRL_SHIFT, 1, 0x39), ' ' | ULONG{VK_SPACE} << 16},
    {"no KC_SCANCODE", WM_CHAR, keyMp1(KC_CHAR | KC_SHIFT | KC_CTRL), 'C'},
    {"character 0xFFFB", WM_CHAR, keyMp1(CTRL_SHIFT), 0xFFFB},
    {"character 0xFFFF", WM_CHAR, keyMp1(CTRL_SHIFT), 0xFFFF},
    {"mouse move with the hot-key parameters", WM_MOUSEMOVE, keyMp1(CTRL_SHIFT), 'C'},
    {"button down", WM_BUTTON1DOWN, 0, 0},
    {"UM_HOTKEY itself", UM_HOTKEY, keyMp1(CTRL_SHIFT), 'C'},
    {"0x0418", 0x0418, 0, 0},
    {"0x041A", 0x041A, 0, 0},
    {"0x1007A, compared whole", 0x1007A, keyMp1(CTRL_SHIFT), 'C'},
    {"0x10419, compared whole", 0x10419, 0, 0},
    {"WM_NULL", WM_NULL, 0, 0},
};

TEST_F(HookTest, HotKeyIsConsumedAndPostedOnceUnchangedToTheNotificationWindow) {
    for (const HookCase& c : hotKeys) {
        SCOPED_TRACE(c.what);
        // The key is addressed to other_, so a notification that arrives at notify_ shows that the
        // hook used the window set through setHwnd() and not the key's own.
        QMSG key = message(other_, c.msg, c.mp1, c.mp2);
        EXPECT_TRUE(module_.hook(hab_, key));
        // Draining within the loop means that the count of 1 belongs to this row alone.
        const std::vector<QMSG> posted = drain();
        ASSERT_EQ(posted.size(), 1U);
        EXPECT_EQ(posted[0].hwnd, notify_);
        EXPECT_EQ(posted[0].msg, ULONG{UM_HOTKEY});
        EXPECT_EQ(posted[0].mp1, key.mp1);
        EXPECT_EQ(posted[0].mp2, key.mp2);
    }
}

TEST_F(HookTest, EverythingElseIsPassedOnUntouchedAndPostsNothing) {
    for (const HookCase& c : passed) {
        SCOPED_TRACE(c.what);
        const QMSG original = message(other_, c.msg, c.mp1, c.mp2);
        // The hook receives a pointer and could write through it, so it gets a copy and the
        // original stays for the comparison.
        QMSG q = original;
        EXPECT_FALSE(module_.hook(hab_, q));
        EXPECT_TRUE(sameMessage(q, original));
        EXPECT_TRUE(drain().empty());
    }
}

TEST_F(HookTest, SecondSetHwndRedirectsLaterNotifications) {
    QMSG key = message(other_, WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT), 'C');
    module_.setHwnd(HWND_DESKTOP, other_);
    EXPECT_TRUE(module_.hook(hab_, key));
    module_.setHwnd(HWND_DESKTOP, notify_);
    EXPECT_TRUE(module_.hook(hab_, key));
    // Both notifications wait in one queue until here, so their order shows that the first call
    // went to other_ and the second to notify_: a later setHwnd() does not move a message already
    // posted.
    const std::vector<QMSG> posted = drain();
    ASSERT_EQ(posted.size(), 2U);
    EXPECT_EQ(posted[0].hwnd, other_);
    EXPECT_EQ(posted[1].hwnd, notify_);
}

// The hook runs on whichever thread retrieves the key, with its own queue,
// and still finds the notification window set here: one copy of the
// module's data serves the whole desktop.
TEST_F(HookTest, HookOnAnotherQueuesThreadPostsToTheWindowSetHere) {
    BOOL consumed = FALSE;
    std::thread other([this, &consumed] {
        const HAB hab = WinInitialize(0);
        const HMQ hmq = WinCreateMsgQueue(hab, 0);
        QMSG key = message(NULLHANDLE, WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT), 'K');
        consumed = module_.hook(hab, key);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    // Joining first makes it sound to read the plain BOOL that the other thread wrote, and the
    // notification has been posted by the time drain() looks.
    other.join();
    EXPECT_TRUE(consumed);
    // This empties the test thread's queue. A notification posted to the other thread's queue
    // would have gone with that queue and would be missing here.
    const std::vector<QMSG> posted = drain();
    ASSERT_EQ(posted.size(), 1U);
    EXPECT_EQ(posted[0].hwnd, notify_);
    EXPECT_EQ(posted[0].msg, ULONG{UM_HOTKEY});
    EXPECT_EQ(LONGFROMMP(posted[0].mp2), ULONG{'K'});
}

TEST_F(HookTest, HotKeyForAVanishedNotificationWindowIsConsumedAllTheSame) {
    // Destroying the window first means that setHwnd() hands over a handle that no longer names
    // one. The hook has to answer TRUE even though its notification reaches nobody.
    WinDestroyWindow(other_);
    module_.setHwnd(HWND_DESKTOP, other_);
    QMSG key = message(notify_, WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT), 'C');
    EXPECT_TRUE(module_.hook(hab_, key));
    EXPECT_TRUE(drain().empty());
    // Keeps TearDown() from passing the destroyed handle to WinDestroyWindow a second time.
    other_ = NULLHANDLE;
}

TEST_F(HookTest, HotKeyThroughTheInputHookChainNeverReachesItsWindow) {
    ASSERT_TRUE(
        WinSetHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module_.hookEntry()), module_.hmod()));
    const QMSG key = message(other_, WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT), 'C');
    WinPostMsg(other_, WM_CHAR, key.mp1, key.mp2);
    WinPostMsg(other_, WM_CHAR, MPFROMLONG(keyMp1(KC_CHAR | CTRL_SHIFT | KC_KEYUP)), key.mp2);
    // Here the hook runs, inside WinPeekMsg, so this has to come before the release; posting the
    // keys alone does not call it.
    const std::vector<QMSG> retrieved = drain();
    // The hook is released before the ASSERT below, because a failed ASSERT leaves the test at
    // once and would leave the hook set.
    EXPECT_TRUE(WinReleaseHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module_.hookEntry()),
                               module_.hmod()));
    // The key-down is taken away; its key-up reaches the window; the
    // notification, posted while the queue was read, follows.
    ASSERT_EQ(retrieved.size(), 2U);
    EXPECT_EQ(retrieved[0].hwnd, other_);
    EXPECT_EQ(retrieved[0].msg, ULONG{WM_CHAR});
    EXPECT_NE(LONGFROMMP(retrieved[0].mp1) & KC_KEYUP, 0U);
    EXPECT_EQ(retrieved[1].hwnd, notify_);
    EXPECT_EQ(retrieved[1].msg, ULONG{UM_HOTKEY});
    EXPECT_EQ(retrieved[1].mp1, key.mp1);
    EXPECT_EQ(retrieved[1].mp2, key.mp2);
}

// The minimise request, sent to a frame's client, minimises the frame.
class MinimizeTest : public HookTest {
  protected:
    void SetUp() override {
        HookTest::SetUp();
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, TEST_CLASS, "Hook test frame", 0,
                                    NULLHANDLE, 0, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        ASSERT_NE(client_, NULLHANDLE);
        WinSetWindowPos(frame_, HWND_TOP, 40, 50, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        // Creating and placing the frame may leave messages waiting; they are thrown away so that
        // a test sees only what its own request causes.
        drain();
    }
    void TearDown() override {
        // The frame goes before the base class destroys the queue it belongs to. Its client is
        // destroyed along with it and needs no call of its own.
        WinDestroyWindow(frame_);
        HookTest::TearDown();
    }

    bool minimized(HWND hwnd) const {
        // Zeroed, so that a failed query reads as not minimised in addition to the failure it
        // reports.
        SWP swp{};
        EXPECT_TRUE(WinQueryWindowPos(hwnd, &swp));
        return (swp.fl & SWP_MINIMIZE) != 0;
    }

    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
};

TEST_F(MinimizeTest, RequestToTheClientMinimizesItsFrame) {
    ASSERT_FALSE(minimized(frame_));
    QMSG request = message(client_, MSG_MINIMIZE_PARENT, 0, 0);
    EXPECT_TRUE(module_.hook(hab_, request));
    EXPECT_TRUE(minimized(frame_));
    EXPECT_FALSE(minimized(client_));
    // Minimising may post messages of its own, so the test rules out a hot-key notification and
    // does not insist on an empty queue.
    for (const QMSG& q : drain()) {
        EXPECT_NE(q.msg, ULONG{UM_HOTKEY});
    }
}

TEST_F(MinimizeTest, RequestWithoutAParentThatCanBeMinimizedIsConsumedAllTheSame) {
    // The frame is the telling target: its parent is the desktop, so a hook that minimised the
    // addressed window and not the parent would be caught by the check after the loop.
    const HWND targets[] = {NULLHANDLE, HWND_DESKTOP, 0xDEAD0001, frame_};
    for (const HWND target : targets) {
        SCOPED_TRACE(target);
        QMSG request = message(target, MSG_MINIMIZE_PARENT, 0, 0);
        EXPECT_TRUE(module_.hook(hab_, request));
    }
    EXPECT_FALSE(minimized(frame_));
}

// A fresh load of the module, before any DLL_SetHwnd: a hot key is still
// consumed, and its notification reaches no window.
TEST(HookBeforeSetHwnd, HotKeyIsConsumedAndReachesNoWindow) {
    const std::string file = std::filesystem::canonical(HKLHOOK_FILE).string();
    // Were the module still loaded, the HookModule below would only add a use to it, and a window
    // set by an earlier test could still be in its data. The test would then not show the state
    // before the first setHwnd().
    ASSERT_FALSE(pmtest::isLoaded(file)) << "a test left the module loaded";
    pm::driver::resetDesktop();
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        // The block ends this object's life before isLoaded() is asked again, and while the queue
        // still exists.
        HookModule module;
        ASSERT_TRUE(module.ready());
        QMSG key = message(NULLHANDLE, WM_CHAR, keyMp1(KC_CHAR | CTRL_SHIFT), 'C');
        EXPECT_TRUE(module.hook(hab, key));
        QMSG q{};
        EXPECT_FALSE(WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE));
    }
    EXPECT_FALSE(pmtest::isLoaded(file));
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

}  // namespace
