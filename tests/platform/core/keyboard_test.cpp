// What a key press makes: the WM_CHAR parameters of the keyboard model.
#include "testdesktop.h"

namespace {

struct KeySeen {
    USHORT flags;
    UCHAR repeat;
    UCHAR scan;
    USHORT ch;
    USHORT vk;
};
std::vector<KeySeen> gKeys;

MRESULT EXPENTRY keyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR) {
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
    std::vector<KeySeen> run() {
        EXPECT_TRUE(pm::driver::runUntilIdle());
        auto keys = gKeys;
        gKeys.clear();
        return keys;
    }
};

TEST_F(KeyboardTest, CtrlShiftLetterCarriesTheLetterNeverAControlCode) {
    struct Case {
        char typed;
        USHORT modifiers;
        bool capsLock;
        USHORT ch;
        USHORT flags;
    };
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
        ASSERT_EQ(keys.size(), 2u) << c.typed;
        EXPECT_EQ(keys[0].ch, c.ch) << c.typed;
        EXPECT_EQ(keys[0].flags, c.flags) << c.typed;
        EXPECT_EQ(keys[0].vk, 0) << c.typed;
        EXPECT_EQ(keys[0].repeat, 1) << c.typed;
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
    EXPECT_EQ(keys[0].flags, KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL | KC_SHIFT);
    pm::driver::pressVirtualKey(VK_NEWLINE);
    keys = run();
    EXPECT_EQ(keys[0].vk, VK_NEWLINE);
    EXPECT_EQ(keys[0].ch, 0x0D);
    EXPECT_TRUE(keys[0].flags & KC_CHAR);
}

TEST_F(KeyboardTest, AHeldKeyRepeatsWithPrevDown) {
    pm::driver::holdChar('W', KC_CTRL, 3);
    auto keys = run();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_FALSE(keys[0].flags & KC_PREVDOWN);
    EXPECT_TRUE(keys[1].flags & KC_PREVDOWN);
    EXPECT_TRUE(keys[2].flags & KC_PREVDOWN);
    EXPECT_FALSE(keys[2].flags & KC_KEYUP);
    EXPECT_TRUE(keys[3].flags & KC_KEYUP);
}

}  // namespace
