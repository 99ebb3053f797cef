// What a key press makes: the WM_CHAR parameters of the keyboard model.
#include "testdesktop.h"

namespace {

// One WM_CHAR unpacked: mp1 holds the flags, the repeat count and the scan code, mp2 the character
// in its low word and the virtual key in its high word.
struct KeySeen {
    USHORT flags;
    UCHAR repeat;
    UCHAR scan;
    USHORT ch;
    USHORT vk;
};
// Filled by keyProc and emptied by run().
std::vector<KeySeen> gKeys;

MRESULT EXPENTRY keyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR) {
        // The initializers follow the field order of KeySeen; reordering the fields would silently
        // mix up values.
        gKeys.push_back(
            {SHORT1FROMMP(mp1), CHAR3FROMMP(mp1), CHAR4FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class KeyboardTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        gKeys.clear();
        WinRegisterClass(hab, "KeyClass", keyProc, 0, 0);
        HWND w = WinCreateWindow(HWND_DESKTOP, "KeyClass", "", WS_VISIBLE, 0, 0, 9, 9, NULLHANDLE, HWND_TOP,
                                 1, nullptr, nullptr);
        WinSetFocus(HWND_DESKTOP, w);
    }
    // Handles what is queued and returns the keys seen since the last call. Emptying gKeys here
    // lets each case index its own press from 0.
    std::vector<KeySeen> run() {
        // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
        EXPECT_TRUE(pm::driver::runUntilIdle());
        auto keys = gKeys;
        gKeys.clear();
        return keys;
    }
};

TEST_F(KeyboardTest, CtrlShiftLetterCarriesTheLetterNeverAControlCode) {
    struct Case {
        char typed;
        // The modifiers asked of the driver. They can differ from those in flags, since typing the
        // character may itself need Shift.
        USHORT modifiers;
        bool capsLock;
        USHORT ch;
        USHORT flags;
    };
    // 'C' without Caps Lock is expected with KC_SHIFT though only Ctrl is asked for, and 'c' under
    // Caps Lock goes with Shift as well. '1' with Ctrl+Shift stays '1' and does not become the
    // shifted character of its key.
    const Case cases[] = {
        {'C', KC_CTRL, false, 'C', KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL},
        {'c', KC_CTRL | KC_SHIFT, true, 'c', KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL},
        {'k', 0, false, 'k', KC_CHAR | KC_SCANCODE},
        {'K', KC_CTRL | KC_ALT, false, 'K', KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL | KC_ALT},
        {'1', KC_CTRL | KC_SHIFT, false, '1', KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL},
    };
    for (const Case& c : cases) {
        pm::driver::pressChar(c.typed, c.modifiers, c.capsLock);
        auto keys = run();
        // One press makes two messages, key down and key up.
        ASSERT_EQ(keys.size(), 2u) << c.typed;
        EXPECT_EQ(keys[0].ch, c.ch) << c.typed;
        EXPECT_EQ(keys[0].flags, c.flags) << c.typed;
        EXPECT_EQ(keys[0].vk, 0) << c.typed;
        EXPECT_EQ(keys[0].repeat, 1) << c.typed;
        // The scan code's value is left open. It has to be nonzero, and the release has to name
        // the same key as the press.
        EXPECT_NE(keys[0].scan, 0) << c.typed;
        EXPECT_TRUE(keys[1].flags & KC_KEYUP) << c.typed;
        EXPECT_EQ(keys[1].scan, keys[0].scan) << c.typed;
    }
}

TEST_F(KeyboardTest, VirtualKeysCarryTheirCodeInTheHighWord) {
    pm::driver::pressVirtualKey(VK_F5, KC_CTRL | KC_SHIFT);
    auto keys = run();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].vk, VK_F5);
    // An exact comparison, so it also shows that F5 comes without KC_CHAR; VK_NEWLINE below types
    // 0x0D and has it.
    EXPECT_EQ(keys[0].flags, KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL | KC_SHIFT);
    pm::driver::pressVirtualKey(VK_NEWLINE);
    keys = run();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].vk, VK_NEWLINE);
    EXPECT_EQ(keys[0].ch, 0x0D);
    EXPECT_TRUE(keys[0].flags & KC_CHAR);
}

// The keys that carry a virtual key, typed as a character or pressed as the
// key: each carries KC_VIRTUALKEY with its code, and those that type a
// character carry it too, with KC_CHAR.
TEST_F(KeyboardTest, KeysThatCarryAVirtualKey) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, so each row can choose
        // between typing a character and pressing a virtual key.
        void (*press)();
        USHORT vk;
        USHORT ch;
        USHORT modifiers;
    };
    // Typed Enter and keypad Enter share the character 0x0D and differ only in the code,
    // VK_NEWLINE against VK_ENTER. A typed space and the space bar give the same result.
    const Case cases[] = {
        {"space typed", [] { pm::driver::pressChar(' '); }, VK_SPACE, ' ', 0},
        {"Ctrl+Shift+Space", [] { pm::driver::pressChar(' ', KC_CTRL | KC_SHIFT); }, VK_SPACE, ' ',
         KC_CTRL | KC_SHIFT},
        {"space bar", [] { pm::driver::pressVirtualKey(VK_SPACE); }, VK_SPACE, ' ', 0},
        {"Enter typed", [] { pm::driver::pressChar('\r'); }, VK_NEWLINE, 0x0D, 0},
        {"Tab typed", [] { pm::driver::pressChar('\t'); }, VK_TAB, 0x09, 0},
        {"Esc typed", [] { pm::driver::pressChar('\x1B'); }, VK_ESC, 0x1B, 0},
        {"Backspace typed", [] { pm::driver::pressChar('\b'); }, VK_BACKSPACE, 0x08, 0},
        {"keypad Enter", [] { pm::driver::pressVirtualKey(VK_ENTER); }, VK_ENTER, 0x0D, 0},
        {"Left", [] { pm::driver::pressVirtualKey(VK_LEFT); }, VK_LEFT, 0, 0},
        {"Up", [] { pm::driver::pressVirtualKey(VK_UP); }, VK_UP, 0, 0},
        {"Right", [] { pm::driver::pressVirtualKey(VK_RIGHT); }, VK_RIGHT, 0, 0},
        {"Down", [] { pm::driver::pressVirtualKey(VK_DOWN); }, VK_DOWN, 0, 0},
        {"Home", [] { pm::driver::pressVirtualKey(VK_HOME); }, VK_HOME, 0, 0},
        {"End", [] { pm::driver::pressVirtualKey(VK_END); }, VK_END, 0, 0},
        {"Page Up", [] { pm::driver::pressVirtualKey(VK_PAGEUP); }, VK_PAGEUP, 0, 0},
        {"Page Down", [] { pm::driver::pressVirtualKey(VK_PAGEDOWN); }, VK_PAGEDOWN, 0, 0},
        {"F1", [] { pm::driver::pressVirtualKey(VK_F1); }, VK_F1, 0, 0},
        {"F10", [] { pm::driver::pressVirtualKey(VK_F10); }, VK_F10, 0, 0},
        {"F12", [] { pm::driver::pressVirtualKey(VK_F12); }, VK_F12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.press();
        auto keys = run();
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].vk, c.vk);
        EXPECT_EQ(keys[0].ch, c.ch);
        // A zero ch marks a key that types nothing: Tab with 0x09 expects KC_CHAR, F1 with 0 does
        // not.
        const USHORT charFlag = c.ch != 0 ? KC_CHAR : 0;
        EXPECT_EQ(keys[0].flags, KC_VIRTUALKEY | KC_SCANCODE | charFlag | c.modifiers);
        EXPECT_NE(keys[0].scan, 0);
        EXPECT_TRUE(keys[1].flags & KC_KEYUP);
        EXPECT_EQ(keys[1].vk, c.vk);
    }
    // The keys of every other character carry none.
    for (char ch = 0x21; ch < 0x7F; ++ch) {
        // The range is printable ASCII from '!' to '~'. Space, 0x20, is left out because it
        // carries VK_SPACE.
        pm::driver::pressChar(ch);
        auto keys = run();
        ASSERT_EQ(keys.size(), 2u) << ch;
        EXPECT_EQ(keys[0].vk, 0) << ch;
        EXPECT_EQ(keys[0].flags & KC_VIRTUALKEY, 0) << ch;
    }
}

TEST_F(KeyboardTest, AHeldKeyRepeatsWithPrevDown) {
    // A count of 3 gives three presses and a single release, so four messages.
    pm::driver::holdChar('W', KC_CTRL, 3);
    auto keys = run();
    ASSERT_EQ(keys.size(), 4u);
    // The first press finds the key up; the two repeats find it already down.
    EXPECT_FALSE(keys[0].flags & KC_PREVDOWN);
    EXPECT_TRUE(keys[1].flags & KC_PREVDOWN);
    EXPECT_TRUE(keys[2].flags & KC_PREVDOWN);
    // Repeats are further presses with no release in between.
    EXPECT_FALSE(keys[2].flags & KC_KEYUP);
    EXPECT_TRUE(keys[3].flags & KC_KEYUP);
}

}  // namespace
