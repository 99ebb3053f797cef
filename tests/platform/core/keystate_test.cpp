// Caps Lock as a program sees it: WinGetKeyState answers the lock, the Caps
// Lock key's own messages carry KC_TOGGLE while it is on, and the letters
// typed with it on come from the other Shift state, as on a real keyboard.
#include <gtest/gtest.h>

#include "testdesktop.h"

namespace {

class KeyStateTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        host = pm::driver::createHostWindow("Editor");
        WinSetFocus(HWND_DESKTOP, host);
    }

    // The flags of the key-down messages that reached the host since the last look.
    std::vector<USHORT> downFlags() {
        std::vector<USHORT> flags;
        std::vector<QMSG> keys = pm::driver::hostKeys(host);
        for (size_t i = seen; i < keys.size(); ++i) {
            USHORT f = SHORT1FROMMP(keys[i].mp1);
            if (!(f & KC_KEYUP)) {
                flags.push_back(f);
            }
        }
        seen = keys.size();
        return flags;
    }

    HWND host = NULLHANDLE;
    size_t seen = 0;
};

TEST_F(KeyStateTest, TheCapsLockKeyTurnsTheLockOverAndItsMessagesShowIt) {
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CAPSLOCK), 0);
    pm::driver::pressVirtualKey(VK_CAPSLOCK);
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CAPSLOCK) & 0x0001, 0x0001);
    std::vector<USHORT> on = downFlags();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_TRUE(on[0] & KC_TOGGLE);
    EXPECT_TRUE(on[0] & KC_VIRTUALKEY);

    pm::driver::pressVirtualKey(VK_CAPSLOCK);
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CAPSLOCK), 0);
    std::vector<USHORT> off = downFlags();
    ASSERT_EQ(off.size(), 1u);
    EXPECT_FALSE(off[0] & KC_TOGGLE);
}

TEST_F(KeyStateTest, WithTheLockOnLettersAreTypedWithTheOtherShiftState) {
    pm::driver::setCapsLock(true);
    pm::driver::typeText("aB1!");
    std::vector<USHORT> flags = downFlags();
    ASSERT_EQ(flags.size(), 4u);
    EXPECT_TRUE(flags[0] & KC_SHIFT) << "a lower-case letter takes Shift with Caps Lock on";
    EXPECT_FALSE(flags[1] & KC_SHIFT) << "an upper-case one none";
    EXPECT_FALSE(flags[2] & KC_SHIFT) << "a digit is not a letter";
    EXPECT_TRUE(flags[3] & KC_SHIFT);
}

TEST_F(KeyStateTest, ADesktopResetTurnsTheLockOff) {
    pm::driver::setCapsLock(true);
    pm::driver::resetDesktop();
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CAPSLOCK), 0);
    EXPECT_FALSE(pm::driver::capsLock());
}

}  // namespace
