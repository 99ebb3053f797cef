// The system-wide hot keys on a real X server: the module's hook set on the
// system queue takes Ctrl+Shift keys from whichever real program has the
// focus, and every key it does not take reaches that program unchanged.
// Keys go in through XTEST, as a keyboard's do.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include <fstream>
#include <sstream>

#include "hklhook.h"
#include "x11desktop.h"
// (After gtest: Xlib's macros clash with its names.)
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using PFNSETHWND = VOID(EXPENTRY*)(HWND, HWND);

constexpr PCSZ kNotifyClass = "HotKeyNotify";
std::vector<QMSG> notified;
// The window that the notification of Ctrl+Shift+C brings forward, as a
// launcher's own key brings the launcher forward; none when NULLHANDLE.
HWND forwardOnC = NULLHANDLE;

MRESULT EXPENTRY notifyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_HOTKEY) {
        QMSG q{};
        q.hwnd = hwnd;
        q.msg = msg;
        q.mp1 = mp1;
        q.mp2 = mp2;
        notified.push_back(q);
        if (forwardOnC != NULLHANDLE && CHAR1FROMMP(mp2) == 'C') {
            WinSetActiveWindow(HWND_DESKTOP, forwardOnC);
        }
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class HotKeys : public xtest::X11Desktop {
  protected:
    void SetUp() override {
        notified.clear();
        forwardOnC = NULLHANDLE;
        WinRegisterClass(hab(), kNotifyClass, notifyProc, 0, 0);
        notify_ = WinCreateWindow(HWND_OBJECT, kNotifyClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1,
                                  nullptr, nullptr);
        ASSERT_NE(notify_, NULLHANDLE);
        char failName[256] = {};
        ASSERT_EQ(DosLoadModule(failName, sizeof failName, "hklhook", &hmod_), NO_ERROR) << failName;
        PFN pfn = nullptr;
        ASSERT_EQ(DosQueryProcAddr(hmod_, 1, nullptr, &pfn), NO_ERROR);
        reinterpret_cast<PFNSETHWND>(pfn)(HWND_DESKTOP, notify_);
        ASSERT_EQ(DosQueryProcAddr(hmod_, 2, nullptr, &hook_), NO_ERROR);

        char name[] = "/tmp/keylog-XXXXXX";
        int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        log_ = name;
        typist_ = server().spawn({KEYLOG_PATH, "Typist", log_});
        ASSERT_TRUE(waitForItem("Typist"));
        window_ = client().waitForTitle("Typist");
        ASSERT_NE(window_, None);
        client().activate(window_);
        // The desktop's active window is the typist's host window, as the
        // window manager reports it.
        HWND host = waitForItem("Typist")->hwnd;
        ASSERT_TRUE(pumpUntil([&] { return WinQueryActiveWindow(HWND_DESKTOP) == host; }))
            << "active " << WinQueryActiveWindow(HWND_DESKTOP) << ", typist " << host;
    }
    void TearDown() override {
        WinSetHookKeys(hab(), HOOKKEYS_ALL, nullptr);
        if (hooked_) {
            WinReleaseHook(hab(), NULLHANDLE, HK_INPUT, hook_, hmod_);
        }
        server().stop(typist_);
        EXPECT_TRUE(pumpUntil([] { return !hasItem("Typist"); }));
        ::unlink(log_.c_str());
        DosFreeModule(hmod_);
        WinDestroyWindow(notify_);
    }

    bool setHook() {
        hooked_ = WinSetHook(hab(), NULLHANDLE, HK_INPUT, hook_, hmod_) != FALSE;
        return hooked_;
    }

    // What the typist received, one line a key event.
    std::vector<std::string> typed() const {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    static bool contains(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static long count(const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    }
    static long notifiedOf(char ch) {
        return std::count_if(notified.begin(), notified.end(),
                             [&](const QMSG& q) { return LONGFROMMP(q.mp2) == static_cast<ULONG>(ch); });
    }
    // Ctrl+Shift with a key given by its code, whatever the layout calls it.
    void ctrlShiftCode(KeyCode code) {
        ::Display* d = client().display();
        const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
        const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
        XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XTestFakeKeyEvent(d, shift, False, CurrentTime);
        XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
        XFlush(d);
    }
    // The server's layout, as setxkbmap sets it.
    bool setLayout(const std::string& layout) {
        const pid_t pid = server().spawn({"setxkbmap", "-layout", layout});
        const auto status = server().waitExit(pid, 10s);
        return status && *status == 0;
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines) {
            out += "\n  " + l;
        }
        return out;
    }
    // Types and lets both the desktop and the typist take it in, until the
    // typist has logged the line given.
    bool typeUntilLogged(const std::string& keys, const std::string& line) {
        client().key(keys);
        return pumpUntil([&] { return contains(typed(), line); }, 3s);
    }

    HWND notify_ = NULLHANDLE;
    HMODULE hmod_ = NULLHANDLE;
    PFN hook_ = nullptr;
    bool hooked_ = false;
    std::string log_;
    pid_t typist_ = 0;
    ::Window window_ = None;
};

TEST_F(HotKeys, CtrlShiftLetterInAnotherProgramIsTakenAndPostedToTheProgram) {
    ASSERT_TRUE(setHook());
    client().key("ctrl+shift+c");
    ASSERT_TRUE(pumpUntil([] { return !notified.empty(); }));
    // A marker key afterwards: once it is logged, everything before it is too.
    ASSERT_TRUE(typeUntilLogged("x", "press x 0x0"));
    ASSERT_EQ(notified.size(), 1u);
    const ULONG mp1 = LONGFROMMP(notified[0].mp1);
    EXPECT_EQ(mp1 & 0xFFFF, ULONG{KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL});
    EXPECT_EQ((mp1 >> 16) & 0xFF, 1u);  // repeat count
    EXPECT_EQ(mp1 >> 24, 0x2Eu);        // the C key's scan code
    EXPECT_EQ(LONGFROMMP(notified[0].mp2), ULONG{'C'});
    auto lines = typed();
    EXPECT_FALSE(contains(lines, "press c 0x5")) << joined(lines);
    // The program saw Ctrl and Shift go down and come up again, and the
    // taken key's release without its press: none is left held.
    for (const char* line : {"press Control_L 0x0", "press Shift_L 0x4", "release c 0x5",
                             "release Shift_L 0x5", "release Control_L 0x4"}) {
        EXPECT_TRUE(contains(lines, line)) << line << joined(lines);
    }
}

// The user's keyboard map changes (another layout, xmodmap): the key that
// now types q is Ctrl+Shift+Q, though it typed c before.
TEST_F(HotKeys, AChangedKeyboardMapIsFollowed) {
    ASSERT_TRUE(setHook());
    ::Display* d = client().display();
    const KeyCode code = XKeysymToKeycode(d, XK_c);
    ASSERT_NE(code, 0);
    int perCode = 0;
    KeySym* before = XGetKeyboardMapping(d, code, 1, &perCode);
    ASSERT_NE(before, nullptr);
    std::vector<KeySym> remapped(static_cast<size_t>(perCode), NoSymbol);
    remapped[0] = XK_q;
    if (perCode > 1) {
        remapped[1] = XK_Q;
    }
    XChangeKeyboardMapping(d, code, perCode, remapped.data(), 1);
    XSync(d, False);

    client().press("Control_L");
    client().press("Shift_L");
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    client().release("Shift_L");
    client().release("Control_L");
    const bool seen = pumpUntil([] { return !notified.empty(); });

    XChangeKeyboardMapping(d, code, perCode, before, 1);
    XFree(before);
    XSync(d, False);
    ASSERT_TRUE(seen);
    EXPECT_EQ(LONGFROMMP(notified[0].mp2), ULONG{'Q'});
}

TEST_F(HotKeys, ModifiersReleasedBeforeTheLetterDoNotStayHeld) {
    ASSERT_TRUE(setHook());
    // As a tool types it: the modifiers come up first, the letter last.
    for (const char* k : {"Control_L", "Shift_L", "k"}) {
        client().press(k);
    }
    for (const char* k : {"Control_L", "Shift_L", "k"}) {
        client().release(k);
    }
    ASSERT_TRUE(pumpUntil([] { return !notified.empty(); }));
    ASSERT_TRUE(typeUntilLogged("x", "press x 0x0"));
    auto lines = typed();
    EXPECT_EQ(LONGFROMMP(notified.at(0).mp2), ULONG{'K'});
    EXPECT_FALSE(contains(lines, "press k 0x5")) << joined(lines);
    EXPECT_TRUE(contains(lines, "release Control_L 0x5")) << joined(lines);
    EXPECT_TRUE(contains(lines, "release Shift_L 0x1")) << joined(lines);
    EXPECT_TRUE(contains(lines, "release k 0x0")) << joined(lines);
}

TEST_F(HotKeys, KeysTheHookDoesNotTakeReachTheProgramUnchanged) {
    ASSERT_TRUE(setHook());
    const struct {
        const char* keys;
        const char* logged;
    } cases[] = {
        {"ctrl+shift+F1", "press F1 0x5"},  // a virtual key: offered, passed on, replayed
        {"ctrl+shift+alt+F2", "press F2 0xd"},
        {"ctrl+c", "press c 0x4"},  // never grabbed
        {"a", "press a 0x0"},
        {"shift+b", "press b 0x1"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(typeUntilLogged(c.keys, c.logged)) << c.keys << joined(typed());
    }
    EXPECT_TRUE(notified.empty());
}

TEST_F(HotKeys, CapsLockAndNumLockDoNotHideAHotKey) {
    ASSERT_TRUE(setHook());
    client().key("Caps_Lock");
    client().key("Num_Lock");
    client().key("ctrl+shift+d");
    ASSERT_TRUE(pumpUntil([] { return !notified.empty(); }));
    // With Caps Lock the letter comes small, as the platform's keyboard gives
    // it, and the program can ask for the lock.
    EXPECT_EQ(LONGFROMMP(notified[0].mp2), ULONG{'d'});
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CAPSLOCK) & 0x0001, 0x0001);
    client().key("Caps_Lock");
    client().key("Num_Lock");
    client().key("ctrl+shift+d");
    ASSERT_TRUE(pumpUntil([] { return notified.size() >= 2; }));
    EXPECT_EQ(LONGFROMMP(notified[1].mp2), ULONG{'D'});
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CAPSLOCK), 0);
}

// Num Lock moved to another modifier (as some layouts have it): the grabs
// follow the server's new modifier map, so a hot key with Num Lock on is
// still taken.
TEST_F(HotKeys, NumLockMovedToAnotherModifierDoesNotHideAHotKey) {
    ASSERT_TRUE(setHook());
    ::Display* d = client().display();
    const KeyCode numLock = XKeysymToKeycode(d, XK_Num_Lock);
    ASSERT_NE(numLock, 0);
    XModifierKeymap* original = XGetModifierMapping(d);
    XModifierKeymap* moved = XGetModifierMapping(d);
    for (int i = 0; i < 8 * moved->max_keypermod; ++i) {
        if (moved->modifiermap[i] == numLock) {
            moved->modifiermap[i] = 0;
        }
    }
    moved = XInsertModifiermapEntry(moved, numLock, Mod3MapIndex);
    ASSERT_EQ(XSetModifierMapping(d, moved), MappingSuccess);
    XSync(d, False);
    client().key("Num_Lock");
    // The desktop regrabs once it hears of the new map; until then a key
    // goes past it, so it is typed again a few times.
    for (int tries = 0; tries < 5 && notified.empty(); ++tries) {
        client().key("ctrl+shift+d");
        pumpUntil([] { return !notified.empty(); }, 1s);
    }
    client().key("Num_Lock");
    XSetModifierMapping(d, original);
    XFreeModifiermap(original);
    XFreeModifiermap(moved);
    XSync(d, False);
    ASSERT_FALSE(notified.empty()) << joined(typed());
    EXPECT_EQ(LONGFROMMP(notified[0].mp2), ULONG{'D'});
}

TEST_F(HotKeys, HeldDownTheKeyRepeatsWithThePreviousDownFlag) {
    ASSERT_TRUE(setHook());
    for (const char* k : {"Control_L", "Shift_L", "e"}) {
        client().press(k);
    }
    // Held past the server's repeat delay, it repeats by itself.
    EXPECT_TRUE(pumpUntil([] { return notified.size() >= 3; }, 3s)) << notified.size() << joined(typed());
    for (const char* k : {"e", "Shift_L", "Control_L"}) {
        client().release(k);
    }
    ASSERT_GE(notified.size(), 3u);
    EXPECT_EQ(LONGFROMMP(notified[0].mp1) & KC_PREVDOWN, 0u);
    EXPECT_NE(LONGFROMMP(notified[1].mp1) & KC_PREVDOWN, 0u);
    EXPECT_NE(LONGFROMMP(notified[2].mp1) & KC_PREVDOWN, 0u);
    // Released, the next press is a new one.
    ASSERT_TRUE(typeUntilLogged("x", "press x 0x0"));
    const size_t before = notified.size();
    client().key("ctrl+shift+e");
    ASSERT_TRUE(pumpUntil([&] { return notified.size() > before; }));
    EXPECT_EQ(LONGFROMMP(notified[before].mp1) & KC_PREVDOWN, 0u);
    auto lines = typed();
    EXPECT_FALSE(contains(lines, "press e 0x5")) << "a repeat reached the program" << joined(lines);
}

TEST_F(HotKeys, AKeyHandledLateDoesNotTakeTheFocusFromWhereTheUserWentSince) {
    ASSERT_TRUE(setHook());
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "Launcher", 0, NULLHANDLE, 0, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    // Shown with a size: a window without one is not mapped.
    WinSetWindowPos(frame, NULLHANDLE, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    ::Window ours = None;
    ASSERT_TRUE(pumpUntil([&] { return (ours = client().waitForTitle("Launcher", 10ms)) != None; }));
    client().activate(ours);
    ASSERT_TRUE(pumpUntil(
        [&] { return client().activeWindow() == ours && WinQueryActiveWindow(HWND_DESKTOP) == frame; }));
    forwardOnC = frame;

    // Ctrl+Shift+C in our window while the desktop is busy (nothing is
    // handled until the pump below); meanwhile the user goes to the typist
    // and types another hot key there.
    client().key("ctrl+shift+c");
    client().activate(window_);
    ASSERT_TRUE(client().waitUntil([&] { return client().activeWindow() == window_; }));
    client().key("ctrl+shift+d");
    ASSERT_TRUE(pumpUntil([] { return notified.size() >= 2; }));
    // C's notification comes last, and would bring the frame forward on the
    // strength of C, typed before the user went to the typist: that stands.
    HWND typist = waitForItem("Typist")->hwnd;
    EXPECT_TRUE(pumpUntil([&] { return WinQueryActiveWindow(HWND_DESKTOP) == typist; }));
    // Once the manager has moved the frame to another desktop, it has also
    // handled every request that came before.
    client().moveToDesktop(ours, 1);
    ASSERT_TRUE(pumpUntil([&] { return client().desktopOf(ours) == 1; }));
    EXPECT_EQ(client().activeWindow(), window_) << "the late key's request won";
    client().moveToDesktop(ours, 0);
    ASSERT_TRUE(pumpUntil([&] { return client().desktopOf(ours) == 0; }));
    // Typed now, in the typist, the key brings the frame forward.
    client().key("ctrl+shift+c");
    EXPECT_TRUE(pumpUntil([&] { return client().activeWindow() == ours; }));
    WinDestroyWindow(frame);
}

TEST_F(HotKeys, SettingTheHookFailsWhileAnotherClientHoldsOneCombination) {
    // A hot-key daemon holding Ctrl+Shift+C, with the lock variants.
    ::Display* d = client().display();
    KeyCode c = XKeysymToKeycode(d, XStringToKeysym("c"));
    const unsigned cs = ControlMask | ShiftMask;
    for (unsigned m : {cs, cs | LockMask, cs | Mod2Mask, cs | LockMask | Mod2Mask}) {
        XGrabKey(d, c, m, client().root(), False, GrabModeAsync, GrabModeAsync);
    }
    XSync(d, False);
    EXPECT_FALSE(setHook());
    // Nothing of ours stayed: the typist gets Ctrl+Shift+D untouched.
    EXPECT_TRUE(typeUntilLogged("ctrl+shift+d", "press d 0x5")) << joined(typed());
    XUngrabKey(d, c, AnyModifier, client().root());
    XSync(d, False);
    EXPECT_TRUE(setHook());
    client().key("ctrl+shift+d");
    EXPECT_TRUE(pumpUntil([] { return !notified.empty(); }));
}

TEST_F(HotKeys, ReleasingTheHookGivesTheKeysBack) {
    ASSERT_TRUE(setHook());
    ASSERT_TRUE(WinReleaseHook(hab(), NULLHANDLE, HK_INPUT, hook_, hmod_));
    hooked_ = false;
    EXPECT_TRUE(typeUntilLogged("ctrl+shift+g", "press g 0x5")) << joined(typed());
    EXPECT_TRUE(notified.empty());
}

TEST_F(HotKeys, ListedKeysAloneAreTakenAndTheRestReachTheProgramUntouched) {
    ASSERT_TRUE(WinSetHookKeys(hab(), HOOKKEYS_LISTED, "CK"));
    ASSERT_TRUE(setHook());
    client().key("ctrl+shift+c");
    ASSERT_TRUE(pumpUntil([] { return notified.size() == 1; }));
    client().key("ctrl+shift+alt+k");
    ASSERT_TRUE(pumpUntil([] { return notified.size() == 2; }));
    // Neither grabbed nor frozen: they reach the typist as typed.
    for (const char* keys : {"ctrl+shift+d", "ctrl+shift+F1"}) {
        std::string line = std::string("press ") + (keys + 11) + " 0x5";
        EXPECT_TRUE(typeUntilLogged(keys, line)) << keys << joined(typed());
    }
    ASSERT_TRUE(typeUntilLogged("x", "press x 0x0"));
    ASSERT_EQ(notified.size(), 2u);
    EXPECT_EQ(LONGFROMMP(notified[0].mp2), ULONG{'C'});
    EXPECT_EQ(LONGFROMMP(notified[1].mp2), ULONG{'K'});
    const auto lines = typed();
    EXPECT_FALSE(contains(lines, "press c 0x5")) << joined(lines);
    EXPECT_FALSE(contains(lines, "press k 0xd")) << joined(lines);
}

// Keys typed while the program changes its set, again and again: B is in
// every set and always taken; A in some, and taken or passed on, but once.
TEST_F(HotKeys, KeysTypedWhileTheSetChangesAreTakenOrPassedOnExactlyOnce) {
    ASSERT_TRUE(setHook());
    struct Set {
        ULONG mode;
        PCSZ keys;
    };
    const Set sets[] = {{HOOKKEYS_LISTED, "AB"},
                        {HOOKKEYS_LISTED, "B"},
                        {HOOKKEYS_ALL, nullptr},
                        {HOOKKEYS_LISTED, "BC"},
                        {HOOKKEYS_LISTED, "BA"}};
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        client().key("ctrl+shift+a");
        client().key("ctrl+shift+b");
        XFlush(client().display());
        const Set& set = sets[round % 5];
        ASSERT_TRUE(WinSetHookKeys(hab(), set.mode, set.keys));
        pumpUntil([] { return false; }, 3ms);
    }
    ASSERT_TRUE(typeUntilLogged("x", "press x 0x0"));
    ASSERT_TRUE(pumpUntil(
        [&] { return notifiedOf('B') + count(typed(), "press a 0x5") + notifiedOf('A') >= 2 * kRounds; }));
    const auto lines = typed();
    EXPECT_EQ(notifiedOf('B'), kRounds) << joined(lines);
    EXPECT_EQ(count(lines, "press b 0x5"), 0) << joined(lines);
    EXPECT_EQ(notifiedOf('A') + count(lines, "press a 0x5"), kRounds) << joined(lines);
}

// On a layout whose letters no entry can hold, a key is the Latin letter of
// its first group that has one, else of its place on the US layout; Latin
// layouts keep their own letters.
TEST_F(HotKeys, AKeyOfANonLatinLayoutIsItsLatinLetter) {
    ASSERT_TRUE(WinSetHookKeys(hab(), HOOKKEYS_LISTED, "YZ"));
    ASSERT_TRUE(setHook());
    ::Display* d = client().display();
    const KeyCode usZ = XKeysymToKeycode(d, XK_z);
    const KeyCode usY = XKeysymToKeycode(d, XK_y);
    ASSERT_TRUE(usZ != 0 && usY != 0);
    const struct {
        const char* layout;
        unsigned group;
        KeyCode code;
        char expected;
    } cases[] = {
        {"ru", 0, usZ, 'Z'}, {"us,ru", 1, usZ, 'Z'}, {"ru,us", 0, usZ, 'Z'},
        {"de", 0, usY, 'Z'}, {"de", 0, usZ, 'Y'},    {"us", 0, usZ, 'Z'},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(setLayout(c.layout)) << c.layout;
        XkbLockGroup(d, XkbUseCoreKbd, c.group);
        XSync(d, False);
        notified.clear();
        ctrlShiftCode(c.code);
        EXPECT_TRUE(pumpUntil([] { return !notified.empty(); })) << c.layout << " group " << c.group;
        if (!notified.empty()) {
            EXPECT_EQ(LONGFROMMP(notified[0].mp2), static_cast<ULONG>(c.expected))
                << c.layout << " group " << c.group;
        }
    }
    XkbLockGroup(d, XkbUseCoreKbd, 0);
    ASSERT_TRUE(setLayout("us"));
    ASSERT_TRUE(typeUntilLogged("x", "press x 0x0"));
    const auto lines = typed();
    EXPECT_FALSE(contains(lines, "press z 0x5")) << joined(lines);
}

}  // namespace
