// X key symbols in the platform's keyboard model, and the server's own map
// turning key codes into them.
#include <gtest/gtest.h>

#include "presenter/x11/keymap.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "xserver.h"

namespace {

using pm::presenter::x11::HeldKeys;
using pm::presenter::x11::keyEventFor;
using pm::presenter::x11::lookupKeySym;

// One row of the table: sym to prevDown are the arguments of keyEventFor, flags to scan the event
// expected from it.
struct KeyCase {
    const char* what;
    // The symbol with the modifiers already applied, as lookupKeySym would give it: XK_C with
    // Shift, XK_c once Caps Lock is added.
    KeySym sym;
    unsigned keycode;  // evdev key codes, as Xvfb's default map has them
    unsigned state;
    bool release;
    // Set only in the repeat row. The release row leaves it false and still expects KC_PREVDOWN,
    // since a key coming up was down before.
    bool prevDown;
    USHORT flags;
    // 0 when the key has no character. A release keeps its character here but lacks KC_CHAR, so
    // the flags decide whether it counts as typed.
    USHORT ch;
    USHORT vk;
    // In these rows it is the key code less 8: C is 54 - 8 = 46 = 0x2E, Left is 113 - 8 = 105 =
    // 0x69.
    UCHAR scan;
};

constexpr USHORT kCtrlShift = KC_CTRL | KC_SHIFT;

// Rows are filled in by position, so the order of KeyCase's fields matters. Each row becomes a
// test of its own, named after its first field.
const KeyCase kKeys[] = {
    {"ctrl+shift+C keeps its letter", XK_C, 54, ControlMask | ShiftMask, false, false,
     KC_CHAR | KC_SCANCODE | kCtrlShift, 'C', 0, 0x2E},
    {"with Caps Lock the letter is small", XK_c, 54, ControlMask | ShiftMask | LockMask, false, false,
     KC_CHAR | KC_SCANCODE | kCtrlShift, 'c', 0, 0x2E},
    {"ctrl+shift+alt+x", XK_X, 53, ControlMask | ShiftMask | Mod1Mask, false, false,
     KC_CHAR | KC_SCANCODE | kCtrlShift | KC_ALT, 'X', 0, 0x2D},
    {"Num Lock adds no flag", XK_K, 45, ControlMask | ShiftMask | Mod2Mask, false, false,
     KC_CHAR | KC_SCANCODE | kCtrlShift, 'K', 0, 0x25},
    {"ctrl+shift+F1 is a virtual key", XK_F1, 67, ControlMask | ShiftMask, false, false,
     KC_VIRTUALKEY | KC_SCANCODE | kCtrlShift, 0, VK_F1, 0x3B},
    {"ctrl+shift+1 types its shifted sign", XK_exclam, 10, ControlMask | ShiftMask, false, false,
     KC_CHAR | KC_SCANCODE | kCtrlShift, '!', 0, 0x02},
    {"Enter carries its character too", XK_Return, 36, 0, false, false, KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE,
     0x0D, VK_NEWLINE, 0x1C},
    {"the space bar carries its character", XK_space, 65, 0, false, false,
     KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE, ' ', VK_SPACE, 0x39},
    {"ctrl+shift+space too", XK_space, 65, ControlMask | ShiftMask, false, false,
     KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE | kCtrlShift, ' ', VK_SPACE, 0x39},
    {"Backspace", XK_BackSpace, 22, 0, false, false, KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE, 0x08,
     VK_BACKSPACE, 0x0E},
    {"the keypad's Enter", XK_KP_Enter, 104, 0, false, false, KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE, 0x0D,
     VK_ENTER, 0x60},
    {"Esc", XK_Escape, 9, 0, false, false, KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE, 0x1B, VK_ESC, 0x01},
    {"Shift+Tab is the back tab", XK_ISO_Left_Tab, 23, ShiftMask, false, false,
     KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT, 0, VK_BACKTAB, 0x0F},
    {"Tab carries its character", XK_Tab, 23, 0, false, false, KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE, 0x09,
     VK_TAB, 0x0F},
    {"Left", XK_Left, 113, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_LEFT, 0x69},
    {"Up", XK_Up, 111, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_UP, 0x67},
    {"Right", XK_Right, 114, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_RIGHT, 0x6A},
    {"Down", XK_Down, 116, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_DOWN, 0x6C},
    {"Home", XK_Home, 110, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_HOME, 0x66},
    {"End", XK_End, 115, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_END, 0x6B},
    {"Page Up", XK_Prior, 112, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_PAGEUP, 0x68},
    {"Page Down", XK_Next, 117, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_PAGEDOWN, 0x6D},
    {"F10", XK_F10, 76, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_F10, 0x44},
    {"F12", XK_F12, 96, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_F12, 0x58},
    {"the keypad's digit with Num Lock", XK_KP_1, 87, Mod2Mask, false, false, KC_CHAR | KC_SCANCODE, '1', 0,
     0x4F},
    {"a modifier key itself", XK_Control_L, 37, 0, false, false, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_CTRL,
     0x1D},
    {"a held key repeats with KC_PREVDOWN", XK_a, 38, 0, false, true, KC_CHAR | KC_SCANCODE | KC_PREVDOWN,
     'a', 0, 0x1E},
    {"a release has no character flag", XK_a, 38, 0, true, false, KC_KEYUP | KC_PREVDOWN | KC_SCANCODE, 'a',
     0, 0x1E},
    {"a key the platform has no name for: its scan code", XK_VoidSymbol, 121, 0, false, false, KC_SCANCODE, 0,
     0, 0x71},
};

class KeyEventFor : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyEventFor, GivesThePlatformsWmChar) {
    const KeyCase& c = GetParam();
    pm::core::KeyEvent key = keyEventFor(c.sym, c.keycode, c.state, c.release, c.prevDown);
    EXPECT_EQ(key.flags, c.flags) << std::hex << key.flags;
    EXPECT_EQ(key.ch, c.ch);
    EXPECT_EQ(key.vk, c.vk);
    EXPECT_EQ(key.scan, c.scan);
    // The count stays 1 even for the held key: a repeat is told by KC_PREVDOWN, not by a higher
    // count.
    EXPECT_EQ(key.repeat, 1);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "ctrl+shift+alt+x"
// becomes "ctrl_shift_alt_x". Names must also stay unique after the replacement: two descriptions
// that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Keys, KeyEventFor, ::testing::ValuesIn(kKeys), [](const auto& param) {
    std::string name;
    for (const char* p = param.param.what; *p != '\0'; ++p) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
});

// press returns whether the key was already down and marks it as down, so the order of these calls
// is the test: 54 is new, then a repeat, and new again after its release.
TEST(HeldKeys, APressOfAKeyAlreadyDownIsARepeatUntilItIsReleased) {
    HeldKeys held;
    EXPECT_FALSE(held.press(54));
    EXPECT_TRUE(held.press(54));
    EXPECT_FALSE(held.press(55));  // another key is not a repeat of it
    held.release(54);
    EXPECT_FALSE(held.press(54));
    // X key codes fit in a byte, so 300 can come from no real key; the call must still answer
    // false.
    EXPECT_FALSE(held.press(300));  // beyond the key codes: never a repeat
}

// The server's map decides the symbol, so a letter with Ctrl held is still
// its letter, and the lock inverts its case.
TEST(LookupKeySym, TheServersMapGivesTheLevelOfTheModifiersHeld) {
    // Looking up symbols needs a connection and the server's keyboard map but no windows, so no
    // window manager is started.
    auto server = xtest::XServer::start({.windowManager = false});
    ASSERT_TRUE(server);
    ::Display* d = XOpenDisplay(server->display().c_str());
    ASSERT_NE(d, nullptr);
    // Asked of the server rather than written as numbers, so these cases do not depend on the key
    // codes that the table above assumes.
    const unsigned c = XKeysymToKeycode(d, XK_c);
    const unsigned one = XKeysymToKeycode(d, XK_1);
    const struct {
        // Shift and Lock cancel out for a letter, giving XK_c, while Control, Mod1 and Mod2 leave
        // the symbol as it is. The digit key shows that Shift picks the sign on the key, not just
        // a capital.
        unsigned keycode;
        unsigned state;
        KeySym expected;
    } cases[] = {
        {c, 0, XK_c},
        {c, ShiftMask, XK_C},
        {c, ControlMask | ShiftMask, XK_C},
        {c, ControlMask | ShiftMask | LockMask, XK_c},
        {c, ControlMask | ShiftMask | Mod1Mask | Mod2Mask, XK_C},
        {one, ControlMask | ShiftMask, XK_exclam},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(lookupKeySym(d, k.keycode, k.state), k.expected) << "state 0x" << std::hex << k.state;
    }
    // Closed while server is still in scope, because Xlib by default ends the process when it
    // finds its connection lost.
    XCloseDisplay(d);
}

}  // namespace
