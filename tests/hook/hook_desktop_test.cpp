// The installed hook on the desktop, with keys typed through the driver as a
// user would type them: what other applications and the program's own
// windows lose, and what reaches the notification window.
#include <gtest/gtest.h>

#include <vector>

#include "hklhook.h"
#include "hook_module.h"
#include "pm.h"
#include "pm/driver.h"

namespace {

// Installs the hook module's input hook, presses keys through the driver and checks on which side
// each press comes out. A combination the hook takes arrives as UM_HOTKEY at notifyProc, which
// files it in gNotices; a press it passes goes to the focused window and is counted by
// editorKeyDowns for the editor, or in gOwnKeys for the client. The two vectors are globals shared
// by the tests, so SetUp empties them before anything can be posted. Key presses only queue input:
// the results are there to read after runUntilIdle has returned true.
struct Notice {
    ULONG mp1;
    ULONG mp2;
};
std::vector<Notice> gNotices;
std::vector<ULONG> gOwnKeys;  // mp2 of every key-down that reached a window of ours

// Window procedure of the client, which plays two parts: it is the window the hook notifies, and a
// window of the program that can hold the focus itself. Both message parameters are stored as
// plain numbers so that the tests can compare them and take their bits apart.
MRESULT EXPENTRY notifyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_HOTKEY) {
        gNotices.push_back({LONGFROMMP(mp1), LONGFROMMP(mp2)});
        return nullptr;
    }
    if (msg == WM_CHAR) {
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP)) {
            gOwnKeys.push_back(LONGFROMMP(mp2));
        }
        // Presses and releases alike are answered as processed, though only presses are recorded;
        // a test that expects one key in gOwnKeys therefore need not allow for its release.
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Fixture with the hook installed, the client as its notification window and the focus on an
// editor window of the driver. The hook module is a member, so it outlives TearDown, where the
// hook is released.
class InstalledHookTest : public ::testing::Test {
  protected:
    // The order matters: the client must exist before setHwnd can name it, and it is named before
    // the hook goes in, so no combination is caught without a window to report to. The focus goes
    // to the editor last, after the creation of the other windows. A failed assertion here skips
    // the test body, but TearDown still runs.
    void SetUp() override {
        pm::driver::resetDesktop();
        gNotices.clear();
        gOwnKeys.clear();
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_TRUE(module.ready());
        WinRegisterClass(hab, "Notify", notifyProc, 0, 0);
        ULONG flags = FCF_TITLEBAR | FCF_TASKLIST;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Notify", "Program", 0, NULLHANDLE, 0,
                                   &client);
        ASSERT_NE(client, NULLHANDLE);
        module.setHwnd(HWND_DESKTOP, client);
        ASSERT_TRUE(
            WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module.hookEntry()), module.hmod()));
        editor = pm::driver::createHostWindow("Editor");
        WinSetFocus(HWND_DESKTOP, editor);
    }
    // The hook is released while the module, the queue and the anchor block still exist; the queue
    // and the anchor block go last.
    void TearDown() override {
        WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module.hookEntry()), module.hmod());
        pm::driver::resetDesktop();
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    // The key presses that reached the editor (key-downs only).
    std::vector<ULONG> editorKeyDowns() {
        // The driver's record for the editor holds releases too and keeps growing during a test,
        // so callers that press several keys compare counts before and after.
        std::vector<ULONG> downs;
        for (const QMSG& q : pm::driver::hostKeys(editor)) {
            if (!(SHORT1FROMMP(q.mp1) & KC_KEYUP)) {
                downs.push_back(LONGFROMMP(q.mp2));
            }
        }
        return downs;
    }

    hooktest::HookModule module;
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND editor = NULLHANDLE;
};

TEST_F(InstalledHookTest, CtrlShiftLetterInAnotherApplicationBecomesOneNotification) {
    pm::driver::pressChar('C', KC_CTRL);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].mp2, static_cast<ULONG>('C'));  // no virtual key, the letter itself
    // Compared as a whole word, so an extra flag such as KC_PREVDOWN or KC_KEYUP would fail as
    // well. KC_SHIFT is expected although the test passes KC_CTRL alone: the driver adds it for a
    // capital letter.
    EXPECT_EQ(gNotices[0].mp1 & 0xFFFF, static_cast<ULONG>(KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL));
    EXPECT_EQ((gNotices[0].mp1 >> 16) & 0xFF, 1u);  // repeat count
    EXPECT_EQ(gNotices[0].mp1 >> 24, 0x2Eu);        // the C key's scan code
    EXPECT_TRUE(editorKeyDowns().empty());
    // The key's release passes on to the editor.
    ASSERT_EQ(pm::driver::hostKeys(editor).size(), 1u);
    EXPECT_TRUE(SHORT1FROMMP(pm::driver::hostKeys(editor)[0].mp1) & KC_KEYUP);
}

TEST_F(InstalledHookTest, AHeldCombinationPostsOneNotificationPerRepeat) {
    pm::driver::holdChar('W', KC_CTRL, 4);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    ASSERT_EQ(gNotices.size(), 4u);
    // The first key-down is a fresh press; the flag on the last one shows that the hook hands on
    // the repeat state of the key.
    EXPECT_FALSE(gNotices[0].mp1 & KC_PREVDOWN);
    EXPECT_TRUE(gNotices[3].mp1 & KC_PREVDOWN);
}

TEST_F(InstalledHookTest, WhatTheHookReportsAndWhatItPasses) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as none of the lambdas below captures anything.
        void (*press)();
        bool reported;
    };
    const Case cases[] = {
        {"Ctrl+Shift+Alt+letter", [] { pm::driver::pressChar('K', KC_CTRL | KC_ALT); }, true},
        {"Ctrl+Shift+digit", [] { pm::driver::pressChar('1', KC_CTRL | KC_SHIFT); }, true},
        {"Ctrl+Shift+lower case with Caps Lock", [] { pm::driver::pressChar('k', KC_CTRL | KC_SHIFT, true); },
         true},
        {"Ctrl alone", [] { pm::driver::pressChar('k', KC_CTRL); }, false},
        {"Shift alone", [] { pm::driver::pressChar('K'); }, false},
        {"a virtual key", [] { pm::driver::pressVirtualKey(VK_F5, KC_CTRL | KC_SHIFT); }, false},
        {"Ctrl+Shift+Enter", [] { pm::driver::pressVirtualKey(VK_NEWLINE, KC_CTRL | KC_SHIFT); }, false},
        {"Ctrl+Shift+Space", [] { pm::driver::pressChar(' ', KC_CTRL | KC_SHIFT); }, false},
        {"no scan code", [] { pm::driver::deliverKey(KC_CHAR | KC_SHIFT | KC_CTRL, 1, 0, 'K', 0); }, false},
    };
    for (const Case& c : cases) {
        gNotices.clear();
        // The editor's keys are not cleared between cases, so each case counts only what it added:
        // none for a combination taken, one for a key passed.
        size_t before = editorKeyDowns().size();
        c.press();
        ASSERT_TRUE(pm::driver::runUntilIdle());
        EXPECT_EQ(gNotices.size(), c.reported ? 1u : 0u) << c.what;
        EXPECT_EQ(editorKeyDowns().size() - before, c.reported ? 0u : 1u) << c.what;
    }
}

TEST_F(InstalledHookTest, TheProgramsOwnWindowsLoseTheCombinationToo) {
    // With the focus on the client, the same window gets the notification and whatever keys pass,
    // told apart by the message.
    WinSetFocus(HWND_DESKTOP, client);
    pm::driver::pressChar('K', KC_CTRL);
    pm::driver::pressChar('x');
    ASSERT_TRUE(pm::driver::runUntilIdle());
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].mp2, static_cast<ULONG>('K'));
    // Only the plain key reached the client.
    EXPECT_EQ(gOwnKeys, std::vector<ULONG>{'x'});
}

TEST_F(InstalledHookTest, AnEntryFieldOfTheProgramLosesTheCombination) {
    HWND field = WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL, 10, 10,
                                 120, 16, client, HWND_TOP, 202, nullptr, nullptr);
    ASSERT_NE(field, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, field);
    pm::driver::typeText("ab");
    pm::driver::pressChar('K', KC_CTRL);
    pm::driver::pressChar('c', KC_CTRL | KC_SHIFT, true);
    pm::driver::typeText("d");
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // The four plain letters typed around the two combinations would give "abKcd" if both were let
    // through; the notices still come in the order typed, with the character's case kept.
    EXPECT_EQ(pm::driver::windowText(field), "abd");
    ASSERT_EQ(gNotices.size(), 2u);
    EXPECT_EQ(gNotices[0].mp2, static_cast<ULONG>('K'));
    EXPECT_EQ(gNotices[1].mp2, static_cast<ULONG>('c'));
}

TEST_F(InstalledHookTest, ReleasingTheHookLetsTheCombinationThrough) {
    ASSERT_TRUE(
        WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module.hookEntry()), module.hmod()));
    pm::driver::pressChar('C', KC_CTRL);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_TRUE(gNotices.empty());
    EXPECT_EQ(editorKeyDowns(), std::vector<ULONG>{'C'});
    // Released again, there is nothing left to release: no failure, and the
    // combination still goes through.
    EXPECT_TRUE(
        WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module.hookEntry()), module.hmod()));
    pm::driver::pressChar('C', KC_CTRL);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_TRUE(gNotices.empty());
    EXPECT_EQ(editorKeyDowns(), (std::vector<ULONG>{'C', 'C'}));
    // Installed again for the fixture's own release.
    ASSERT_TRUE(
        WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module.hookEntry()), module.hmod()));
}

TEST_F(InstalledHookTest, ListedKeysAloneAreOfferedAndTheRestReachTheWindowUntouched) {
    // The hot keys K, c and 1, as the program passes them.
    ASSERT_TRUE(WinSetHookKeys(hab, HOOKKEYS_LISTED, "Kc1"));
    struct Case {
        const char* what;
        char ch;
        USHORT modifiers;
        bool capsLock;
        bool reported;
    };
    // A listed character also answers to the one 0x20 above it. For K, 0x4B, that is k, 0x6B,
    // which Caps Lock with Shift produces; for 1, 0x31, it is Q, 0x51. It does not work downwards:
    // c, 0x63, leaves C, 0x43, alone.
    const Case cases[] = {
        {"a capital letter", 'K', KC_CTRL, false, true},
        {"a capital letter with Caps Lock", 'k', KC_CTRL | KC_SHIFT, true, true},
        {"with Alt too", 'K', KC_CTRL | KC_ALT, false, true},
        {"a lower-case letter with Caps Lock", 'c', KC_CTRL | KC_SHIFT, true, true},
        {"a lower-case letter's capital", 'C', KC_CTRL, false, false},
        {"a digit", '1', KC_CTRL | KC_SHIFT, false, true},
        {"what the digit answers to as well, 0x20 above it", 'Q', KC_CTRL, false, true},
        {"a letter no entry has", 'X', KC_CTRL, false, false},
        {"a plain key", 'k', 0, false, false},
    };
    for (const Case& c : cases) {
        gNotices.clear();
        // Presses and releases are both counted here, so this is also the index of the press that
        // the case adds, if it passes.
        const size_t before = pm::driver::hostKeys(editor).size();
        pm::driver::pressChar(c.ch, c.modifiers, c.capsLock);
        ASSERT_TRUE(pm::driver::runUntilIdle());
        EXPECT_EQ(gNotices.size(), c.reported ? 1u : 0u) << c.what;
        const std::vector<QMSG> keys = pm::driver::hostKeys(editor);
        ASSERT_EQ(keys.size() - before, c.reported ? 1u : 2u) << c.what;  // the release passes in any case
        if (!c.reported) {
            // The press as it was typed: its character and its Ctrl and Alt.
            const QMSG& down = keys[before];
            EXPECT_EQ(LONGFROMMP(down.mp2), static_cast<ULONG>(c.ch)) << c.what;
            // KC_SHIFT is left out of the comparison because the table does not name it for
            // capitals, where the driver sets it. KC_KEYUP is in the mask to prove that this
            // message is the press and not the release.
            EXPECT_EQ(SHORT1FROMMP(down.mp1) & (KC_CTRL | KC_ALT | KC_KEYUP),
                      c.modifiers & (KC_CTRL | KC_ALT))
                << c.what;
        }
    }
    // In the program's own window too.
    WinSetFocus(HWND_DESKTOP, client);
    gNotices.clear();
    pm::driver::pressChar('X', KC_CTRL);
    pm::driver::pressChar('K', KC_CTRL);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // Nothing was recorded here earlier in the test, as the focus was on the editor until now; X
    // passes because it is not listed, and K is taken.
    EXPECT_EQ(gOwnKeys, std::vector<ULONG>{'X'});
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].mp2, static_cast<ULONG>('K'));
}

// The set of keys is kept apart from the installed hook: it is given while no hook is in place and
// must still apply once one is installed.
TEST_F(InstalledHookTest, TheSetHoldsFromBeforeTheHookAndEveryKeyComesBack) {
    ASSERT_TRUE(
        WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module.hookEntry()), module.hmod()));
    // An empty list offers no Ctrl+Shift key at all.
    ASSERT_TRUE(WinSetHookKeys(hab, HOOKKEYS_LISTED, ""));
    ASSERT_TRUE(
        WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(module.hookEntry()), module.hmod()));
    pm::driver::pressChar('K', KC_CTRL);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_TRUE(gNotices.empty());
    EXPECT_EQ(editorKeyDowns(), std::vector<ULONG>{'K'});

    // An unknown mode and a null anchor block are both refused. The valid call after them then
    // replaces the empty list, and X, which no list named, is reported.
    EXPECT_FALSE(WinSetHookKeys(hab, 2, "K"));
    EXPECT_FALSE(WinSetHookKeys(NULLHANDLE, HOOKKEYS_ALL, nullptr));
    ASSERT_TRUE(WinSetHookKeys(hab, HOOKKEYS_ALL, nullptr));
    pm::driver::pressChar('X', KC_CTRL);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].mp2, static_cast<ULONG>('X'));
}

}  // namespace
