// X key codes through the server's own keyboard map, read into the keyboard
// map below the presenters: the layout the user set, the group the event
// carries, AltGr, the keypad and the locks, and another map once the server
// has one.
#include <gtest/gtest.h>

#include "presenter/x11/serverkeyboard.h"

#include <X11/XKBlib.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "xserver.h"

namespace {

using pm::presenter::x11::ServerKeyboard;

// evdev key codes, as Xvfb's maps have them: keys by their place.
constexpr unsigned kOne = 10;
constexpr unsigned kQ = 24;
constexpr unsigned kY = 29;
constexpr unsigned kF = 41;
constexpr unsigned kC = 54;
constexpr unsigned kKeypad1 = 87;
constexpr unsigned kCtrlShift = ControlMask | ShiftMask;
constexpr unsigned kNumLock = Mod2Mask;
constexpr unsigned kAltGr = Mod5Mask;
constexpr unsigned kGroup2 = 1u << 13;

struct MapCase {
    const char* layout;
    unsigned keycode;
    unsigned state;  // an X event's, its group included
    USHORT flags;    // beside KC_SCANCODE, which every key here has
    USHORT ch;
    USHORT vk;
};

const MapCase kCases[] = {
    {"us", kC, 0, KC_CHAR, 'c', 0},
    {"us", kC, kCtrlShift, KC_CHAR | KC_CTRL | KC_SHIFT, 'C', 0},
    {"us", kC, kCtrlShift | LockMask, KC_CHAR | KC_CTRL | KC_SHIFT, 'c', 0},
    {"us", kC, ControlMask | Mod1Mask, KC_CHAR | KC_CTRL | KC_ALT, 'c', 0},
    {"us", kKeypad1, kNumLock, KC_CHAR, '1', 0},
    {"us", kKeypad1, 0, KC_VIRTUALKEY, 0, VK_END},
    {"de", kY, 0, KC_CHAR, 'z', 0},
    {"de", kOne, ShiftMask, KC_CHAR | KC_SHIFT, '!', 0},
    {"de", kQ, kAltGr, KC_CHAR, '@', 0},
    {"de", kY, kCtrlShift | LockMask, KC_CHAR | KC_CTRL | KC_SHIFT, 'z', 0},
    // The Russian layout's letters are not in the desktop's code page: with
    // Ctrl+Shift a key is the Latin letter of the map's other group, else of
    // its place on the US layout.
    {"us,ru", kF, kGroup2, 0, 0, 0},
    {"us,ru", kF, kGroup2 | kCtrlShift, KC_CHAR | KC_CTRL | KC_SHIFT, 'F', 0},
    {"us,ru", kF, kCtrlShift, KC_CHAR | KC_CTRL | KC_SHIFT, 'F', 0},
    {"ru", kF, kCtrlShift, KC_CHAR | KC_CTRL | KC_SHIFT, 'F', 0},
    {"ru", kF, kCtrlShift | LockMask, KC_CHAR | KC_CTRL | KC_SHIFT, 'f', 0},
    {"ru", kOne, ShiftMask, KC_CHAR | KC_SHIFT, '!', 0},
};

class ServerKeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = xtest::XServer::start({.windowManager = false});
        ASSERT_TRUE(server_);
        display_ = XOpenDisplay(server_->display().c_str());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    bool setLayout(const std::string& layout) {
        const pid_t pid = server_->spawn({"setxkbmap", "-layout", layout});
        const auto status = server_->waitExit(pid, std::chrono::seconds(10));
        return status && *status == 0;
    }

    std::unique_ptr<xtest::XServer> server_;
    ::Display* display_ = nullptr;
};

TEST_F(ServerKeyboardTest, KeysBecomeWmCharsThroughTheLayoutAndGroupTheServerHas) {
    for (const MapCase& c : kCases) {
        ASSERT_TRUE(setLayout(c.layout)) << c.layout;
        ServerKeyboard keyboard(display_);
        const pm::core::KeyEvent key = keyboard.key(c.keycode, c.state, false, false);
        std::ostringstream what;
        what << c.layout << " key " << c.keycode << " state 0x" << std::hex << c.state;
        EXPECT_EQ(key.flags, c.flags | KC_SCANCODE) << what.str() << ": flags 0x" << std::hex << key.flags;
        EXPECT_EQ(key.ch, c.ch) << what.str();
        EXPECT_EQ(key.vk, c.vk) << what.str();
        EXPECT_EQ(key.scan, c.keycode - 8) << what.str();
    }
}

TEST_F(ServerKeyboardTest, AnotherMapCountsOnceReadAgain) {
    ASSERT_TRUE(setLayout("us"));
    ServerKeyboard keyboard(display_);
    EXPECT_EQ(keyboard.key(kY, 0, false, false).ch, 'y');
    ASSERT_TRUE(setLayout("de"));
    EXPECT_EQ(keyboard.key(kY, 0, false, false).ch, 'y') << "the map as it was read";
    keyboard.refresh();
    EXPECT_EQ(keyboard.key(kY, 0, false, false).ch, 'z');
    // A repeat and a release of the same key.
    EXPECT_TRUE(keyboard.key(kY, 0, false, true).flags & KC_PREVDOWN);
    const pm::core::KeyEvent up = keyboard.key(kY, 0, true, false);
    EXPECT_TRUE(up.flags & KC_KEYUP);
    EXPECT_EQ(up.ch, 'z');
}

}  // namespace
