// The input hook chain of the system queue and the routing of keys.
#include <vector>

#include "core/input.h"
#include "msglog.h"
#include "testdesktop.h"

namespace {

// Hook procedures are set on the system queue, messages are posted or keys pressed through the
// driver, and the tests compare what the hooks and window procedures noted down. Those procedures
// take no context argument, so they share state with the tests through globals; the fixture clears
// the ones the plain hooks use before each test. For a window of this program the hooks run when a
// message is retrieved, so such tests drain the queue before they check. For a host window they
// run inside the call that delivers the key.
std::vector<int> gCalls;
// The tags are 1 and 2, so 0 matches neither hook and lets the messages through.
int gConsumeAt = 0;  // the hook with this tag consumes
bool gReleaseSelf = false;
HAB gHab = NULLHANDLE;

BOOL EXPENTRY hookOne(HAB, PQMSG) {
    gCalls.push_back(1);
    return gConsumeAt == 1;
}

BOOL EXPENTRY hookTwo(HAB hab, PQMSG) {
    gCalls.push_back(2);
    // The release happens in the middle of a walk along the chain, which has to go on correctly to
    // the next older hook. The return value below still counts for the current message.
    if (gReleaseSelf) {
        WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hookTwo), NULLHANDLE);
    }
    return gConsumeAt == 2;
}

testsupport::MessageLog* gLog = nullptr;
// Answers TRUE for a key only while a log is attached, which marks it as processed. Without a log,
// keys take the default path like other messages.
MRESULT EXPENTRY keyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (gLog != nullptr && msg == WM_CHAR) {
        gLog->record(hwnd, msg, mp1, mp2);
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class HookChainTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        // The base class goes first, as the registration and the window below need its hab.
        DesktopTest::SetUp();
        gCalls.clear();
        gConsumeAt = 0;
        gReleaseSelf = false;
        gHab = hab;
        gLog = &log;
        ASSERT_TRUE(WinRegisterClass(hab, "Keys", keyProc, 0, 0));
        window = WinCreateWindow(HWND_DESKTOP, "Keys", "", WS_VISIBLE, 0, 0, 50, 50, NULLHANDLE, HWND_TOP, 1,
                                 nullptr, nullptr);
        // Typed keys go to the window with the focus, so keyProc would log a key that the hooks
        // let pass.
        WinSetFocus(HWND_DESKTOP, window);
    }
    void TearDown() override {
        // The log is a member of the fixture and dies with it, so the window procedure must lose
        // its pointer before the desktop is torn down.
        gLog = nullptr;
        DesktopTest::TearDown();
    }
    // Hooks are set with module 0, and a release has to name the same module as well as the same
    // procedure to match.
    void set(PFNINPUTHOOK hook) {
        ASSERT_TRUE(WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hook), 0));
    }

    HWND window = NULLHANDLE;
    testsupport::MessageLog log;
};

TEST_F(HookChainTest, HooksRunNewestFirstOnEveryRetrievedMessageAndTrueConsumes) {
    set(hookOne);
    set(hookTwo);
    WinPostMsg(window, WM_USER, nullptr, nullptr);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // hookTwo was set last and runs first; both return FALSE here, so the walk reaches hookOne.
    EXPECT_EQ(gCalls, (std::vector<int>{2, 1}));

    gCalls.clear();
    // With hookTwo returning TRUE, neither hookOne nor the focus window may see the key.
    gConsumeAt = 2;
    pm::driver::pressChar('a');
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(gCalls, (std::vector<int>{2, 2}));  // key down and key up, both ended at the newest
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(HookChainTest, AHookMayReleaseItselfWhileItRuns) {
    set(hookOne);
    set(hookTwo);
    gReleaseSelf = true;
    WinPostMsg(window, WM_USER, nullptr, nullptr);
    WinPostMsg(window, WM_USER, nullptr, nullptr);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // The first message gives 2, then 1, because hookTwo returns FALSE after releasing itself. The
    // second meets only hookOne and adds the last 1.
    EXPECT_EQ(gCalls, (std::vector<int>{2, 1, 1}));
}

TEST_F(HookChainTest, ReleasingAHookThatIsNotInstalledIsNoFailureAndChangesNothing) {
    EXPECT_TRUE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hookOne), NULLHANDLE));
    set(hookOne);
    // The same procedure from another module is another hook.
    EXPECT_TRUE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hookOne), 7));
    WinPostMsg(window, WM_USER, nullptr, nullptr);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(gCalls, (std::vector<int>{1})) << "the installed hook was released";
    EXPECT_TRUE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hookOne), NULLHANDLE));
    EXPECT_TRUE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hookOne), NULLHANDLE));
    WinPostMsg(window, WM_USER, nullptr, nullptr);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // The calls were not cleared, so the single 1 is from the earlier message: the one posted
    // after the release added nothing.
    EXPECT_EQ(gCalls, (std::vector<int>{1}));
}

TEST_F(HookChainTest, OnlyTheSystemQueuesInputHookIsOffered) {
    // Unlike the release of an unknown hook, which succeeds, an unusable argument gives FALSE: no
    // anchor block, a queue of the program's own, another hook type or no procedure.
    EXPECT_FALSE(
        WinReleaseHook(NULLHANDLE, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hookOne), NULLHANDLE));
    EXPECT_FALSE(WinReleaseHook(hab, hmq, HK_INPUT, reinterpret_cast<PFN>(hookOne), NULLHANDLE));
    EXPECT_FALSE(WinReleaseHook(hab, NULLHANDLE, HK_SENDMSG, reinterpret_cast<PFN>(hookOne), NULLHANDLE));
    EXPECT_FALSE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, nullptr, NULLHANDLE));
    EXPECT_FALSE(WinSetHook(hab, hmq, HK_INPUT, reinterpret_cast<PFN>(hookOne), NULLHANDLE));
    EXPECT_FALSE(WinSetHook(hab, NULLHANDLE, HK_SENDMSG, reinterpret_cast<PFN>(hookOne), NULLHANDLE));
}

TEST_F(HookChainTest, PeekingWithoutRemovingLeavesTheHooksOut) {
    set(hookOne);
    WinPostMsg(window, WM_USER, nullptr, nullptr);
    QMSG qmsg;
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(gCalls.empty());
    // The message is still queued after the first peek, and the hooks run once, at its removal.
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(gCalls, std::vector<int>{1});
}

TEST_F(HookChainTest, KeysInAHostWindowRunTheHooksAndOtherwiseReachTheApplication) {
    HWND host = pm::driver::createHostWindow("Editor");
    WinSetFocus(HWND_DESKTOP, host);
    set(hookOne);
    pm::driver::pressChar('x');
    EXPECT_EQ(gCalls, (std::vector<int>{1, 1}));  // at once, no queue of ours involved
    auto keys = pm::driver::hostKeys(host);
    // One pressChar makes two events, the press at index 0 and the release at index 1.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(SHORT1FROMMP(keys[0].mp2), 'x');
    EXPECT_TRUE(SHORT1FROMMP(keys[1].mp1) & KC_KEYUP);

    // A hook that consumes everything keeps the press from the application,
    // not the release: no key stays held down for it.
    gConsumeAt = 1;
    pm::driver::pressChar('y');
    keys = pm::driver::hostKeys(host);
    // The list keeps growing: two entries from x, then only the release of y.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(SHORT1FROMMP(keys[2].mp2), 'y');
    EXPECT_TRUE(SHORT1FROMMP(keys[2].mp1) & KC_KEYUP);
}

// Takes the Ctrl+Shift character presses, as the launcher's hook does, and
// (to show that it makes no difference) every release too.
BOOL EXPENTRY ctrlShiftAndReleases(HAB, PQMSG q) {
    USHORT fl = SHORT1FROMMP(q->mp1);
    // Comparing with the whole mask demands all three flags; a plain nonzero test would also take
    // an unmodified character. KC_KEYUP is not looked at, so the K release counts as a chord too.
    bool chord = (fl & (KC_CTRL | KC_SHIFT | KC_CHAR)) == (KC_CTRL | KC_SHIFT | KC_CHAR);
    return q->msg == WM_CHAR && (chord || (fl & KC_KEYUP)) ? TRUE : FALSE;
}

TEST_F(HookChainTest, AHostWindowMissesAConsumedPressButSeesEveryRelease) {
    HWND host = pm::driver::createHostWindow("Editor");
    WinSetFocus(HWND_DESKTOP, host);
    set(ctrlShiftAndReleases);
    struct Key {
        const char* what;
        USHORT flags;
        UCHAR scan;
        USHORT ch;
        USHORT vk;
        bool reaches;
    };
    const USHORT mods = KC_CTRL | KC_SHIFT;
    // The rows are in typing order, and their modifier flags give the state after the event: Shift
    // up still carries KC_CTRL, Ctrl up carries neither.
    const Key keys[] = {
        {"Ctrl down", KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL, 0x1D, 0, VK_CTRL, true},
        {"Shift down", KC_VIRTUALKEY | KC_SCANCODE | mods, 0x2A, 0, VK_SHIFT, true},
        {"K down", KC_CHAR | KC_SCANCODE | mods, 0x25, 'K', 0, false},
        {"K up", KC_CHAR | KC_SCANCODE | KC_KEYUP | mods, 0x25, 'K', 0, true},
        {"Shift up", KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP | KC_CTRL, 0x2A, 0, VK_SHIFT, true},
        {"Ctrl up", KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP, 0x1D, 0, VK_CTRL, true},
    };
    // Running total of keys the host should hold: 1, 2, 2, 3, 4, 5 over the six rows, as only the
    // K press is kept back.
    size_t expected = 0;
    for (const Key& k : keys) {
        ASSERT_TRUE(pm::driver::deliverKey(k.flags, 1, k.scan, k.ch, k.vk)) << k.what;
        expected += k.reaches ? 1 : 0;
        auto got = pm::driver::hostKeys(host);
        ASSERT_EQ(got.size(), expected) << k.what;
        if (k.reaches) {
            EXPECT_EQ(SHORT1FROMMP(got.back().mp1), k.flags) << k.what;
            EXPECT_EQ(SHORT2FROMMP(got.back().mp2), k.vk) << k.what;
            EXPECT_EQ(SHORT1FROMMP(got.back().mp2), k.ch) << k.what;
        }
    }
}

// Takes every Ctrl+Shift character press and posts it on, as the launcher's
// hook does; the notification's window records the input it acts on.
HWND gNotify = NULLHANDLE;
std::vector<ULONG> gActedOn;

// Releases are left out here, so one keystroke posts one notification.
BOOL EXPENTRY postCtrlShift(HAB, PQMSG q) {
    USHORT fl = SHORT1FROMMP(q->mp1);
    if (q->msg == WM_CHAR && (fl & (KC_CTRL | KC_SHIFT | KC_CHAR)) == (KC_CTRL | KC_SHIFT | KC_CHAR) &&
        (fl & KC_KEYUP) == 0) {
        // Posting defers the work until after the hook has returned, so the input time must travel
        // with the message.
        WinPostMsg(gNotify, WM_USER, q->mp1, q->mp2);
        return TRUE;
    }
    return FALSE;
}

MRESULT EXPENTRY notifyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) {
        gActedOn.push_back(pm::core::currentInputTime());
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(HookChainTest, WhatAHookPostsForAKeyCarriesTheKeysHostTimeHoweverLateItIsHandled) {
    gActedOn.clear();
    ASSERT_TRUE(WinRegisterClass(hab, "Notify", notifyProc, 0, 0));
    gNotify =
        WinCreateWindow(HWND_OBJECT, "Notify", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_NE(gNotify, NULLHANDLE);
    set(postCtrlShift);
    const pm::core::KeyEvent k = {KC_CHAR | KC_SCANCODE | KC_CTRL | KC_SHIFT, 1, 0x25, 'K', 0};

    // For a window of ours the hook runs when the key is retrieved, after
    // the host's input was handled.
    {
        // The scope ends before the queue is run. The verdict cannot come from the hook, which has
        // not been called yet; the key has merely been queued.
        pm::core::InputTimeScope input(1000);
        EXPECT_EQ(pm::core::deliverKeyTo(window, k), pm::presenter::KeyVerdict::Consumed);
    }
    EXPECT_EQ(pm::core::currentInputTime(), 0u);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // The 1000 went with the queued key to the hook, and from there with the posted message to
    // notifyProc.
    EXPECT_EQ(gActedOn, std::vector<ULONG>{1000});

    // For a host window it runs at once.
    HWND host = pm::driver::createHostWindow("Editor");
    {
        pm::core::InputTimeScope input(2000);
        EXPECT_EQ(pm::core::deliverKeyTo(host, k), pm::presenter::KeyVerdict::Consumed);
    }
    // The hook has already run, but its notification still waits in this program's queue.
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(gActedOn, (std::vector<ULONG>{1000, 2000}));
    // Between messages the thread acts on no input.
    EXPECT_EQ(pm::core::currentInputTime(), 0u);
    WinPostMsg(gNotify, WM_USER, nullptr, nullptr);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // A message posted outside any input carries 0, not the 2000 of the last key.
    EXPECT_EQ(gActedOn.back(), 0u);
}

}  // namespace
