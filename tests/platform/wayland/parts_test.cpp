// The keyboard map below the presenters: xkbcommon's US map in the
// platform's keyboard model, and the Ctrl+Shift combinations a presenter
// binds for the whole desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "pmwin.h"
#include "presenter/keys/xkbkeyboard.h"

namespace {

using pm::presenter::keys::XkbKeyboard;

// The real modifier bits of xkb's standard maps.
constexpr std::uint32_t kShift = 1u << 0;
constexpr std::uint32_t kLock = 1u << 1;
constexpr std::uint32_t kCtrl = 1u << 2;
constexpr std::uint32_t kAlt = 1u << 3;
// xkb key codes: evdev's plus 8.
constexpr std::uint32_t code(std::uint32_t evdev) {
    // The tests write keys as evdev numbers and convert here: code(30), the US A key, is 38.
    return evdev + 8;
}

// Builds the map every US test starts from. xkbcommon takes its default layout from this variable,
// so it is set before the map is built, and the 1 replaces a value the machine already has.
XkbKeyboard usKeyboard() {
    ::setenv("XKB_DEFAULT_LAYOUT", "us", 1);
    auto keyboard = XkbKeyboard::fromDefaults();
    if (!keyboard) {
        ADD_FAILURE() << "no US keyboard map";
        // ADD_FAILURE only records the failure, and a function that returns a value cannot use
        // ASSERT. Without a map there is nothing to return, so the run ends here.
        std::abort();
    }
    return std::move(*keyboard);
}

// One key press and what the platform must see of it. A ch or vk of 0 means the key gives no
// character or no virtual key.
struct KeyCase {
    const char* name;
    std::uint32_t keycode;
    std::uint32_t depressed;
    std::uint32_t locked;
    USHORT ch;
    USHORT vk;
    USHORT flags;  // beside KC_SCANCODE, which every key here has
};

// gtest finds this by the argument's type and prints the case's name instead of the struct's
// bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class XkbKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(XkbKeys, BecomeThePlatformsCharactersVirtualKeysAndFlags) {
    const KeyCase& c = GetParam();
    XkbKeyboard keyboard = usKeyboard();
    // The modifier state must be set before the key is asked for, since the character depends on
    // it. The held modifiers come first, the locked ones third and the layout's index last.
    keyboard.setModifiers(c.depressed, 0, c.locked, 0);
    pm::core::KeyEvent key = keyboard.key(c.keycode, false, false);
    EXPECT_EQ(key.ch, c.ch);
    EXPECT_EQ(key.vk, c.vk);
    // The whole value is compared, so a flag too many fails as well as one missing.
    EXPECT_EQ(key.flags, c.flags | KC_SCANCODE);
    // The scan code is the evdev number again: code(46) is 54, and the scan is 46.
    EXPECT_EQ(key.scan, c.keycode - 8);
}

// Ctrl leaves the character a plain letter, 'c' and not a control code. Shift and Caps Lock cancel
// out for a letter, so Ctrl+Shift+C under Caps Lock is 'c' while the flags still say Shift. Enter
// is both a character and a virtual key; F1 and Left have no character.
INSTANTIATE_TEST_SUITE_P(UsLayout, XkbKeys,
                         ::testing::Values(KeyCase{"a", code(30), 0, 0, 'a', 0, KC_CHAR},
                                           KeyCase{"CtrlShiftC", code(46), kCtrl | kShift, 0, 'C', 0,
                                                   KC_CHAR | KC_CTRL | KC_SHIFT},
                                           KeyCase{"CtrlShiftCWithCapsLock", code(46), kCtrl | kShift, kLock,
                                                   'c', 0, KC_CHAR | KC_CTRL | KC_SHIFT},
                                           KeyCase{"CtrlC", code(46), kCtrl, 0, 'c', 0, KC_CHAR | KC_CTRL},
                                           KeyCase{"AltF", code(33), kAlt, 0, 'f', 0, KC_CHAR | KC_ALT},
                                           KeyCase{"Shift1", code(2), kShift, 0, '!', 0, KC_CHAR | KC_SHIFT},
                                           KeyCase{"CtrlShiftF1", code(59), kCtrl | kShift, 0, 0, VK_F1,
                                                   KC_VIRTUALKEY | KC_CTRL | KC_SHIFT},
                                           KeyCase{"Enter", code(28), 0, 0, '\r', VK_NEWLINE,
                                                   KC_CHAR | KC_VIRTUALKEY},
                                           KeyCase{"Left", code(105), 0, 0, 0, VK_LEFT, KC_VIRTUALKEY}));

// The second argument of key() marks a release and the third a repeat. Each is set alone here, so
// that one flag cannot stand in for the other.
TEST(XkbKeyboard, ARepeatCarriesPrevDownAndAReleaseKeyUp) {
    XkbKeyboard keyboard = usKeyboard();
    EXPECT_TRUE(keyboard.key(code(30), false, true).flags & KC_PREVDOWN);
    EXPECT_FALSE(keyboard.key(code(30), false, false).flags & KC_PREVDOWN);
    EXPECT_TRUE(keyboard.key(code(30), true, false).flags & KC_KEYUP);
    EXPECT_TRUE(keyboard.repeats(code(30)));
    EXPECT_FALSE(keyboard.repeats(code(42)));  // Shift
}

// Checks the list of combinations by samples from both sides: keys that must be in it, and keys
// that must not be. The names are xkb's key symbols without Shift, so the key for '_' is listed as
// "minus".
TEST(XkbKeyboard, TheCtrlShiftCombinationsAreTheCharacterKeysEachOnce) {
    XkbKeyboard keyboard = usKeyboard();
    auto combinations = keyboard.ctrlShiftCombinations();
    std::set<std::string> names;
    for (const auto& c : combinations) {
        // insert() reports false for a name already in the set, which is how a key listed twice
        // shows.
        EXPECT_TRUE(names.insert(c.symName).second) << c.symName << " twice";
        // The mask keeps only the three flags that matter here, so others such as KC_SCANCODE may
        // be set.
        EXPECT_EQ(c.press.flags & (KC_CTRL | KC_SHIFT | KC_CHAR), KC_CTRL | KC_SHIFT | KC_CHAR) << c.symName;
    }
    for (const char* name : {"a", "z", "0", "9", "minus", "comma", "slash", "grave", "bracketleft"}) {
        EXPECT_TRUE(names.contains(name)) << name;
    }
    // Space, Tab and Return also type something, yet they are left out like the function, keypad
    // and modifier keys.
    for (const char* name : {"space", "Tab", "Return", "F1", "KP_1", "Shift_L"}) {
        EXPECT_FALSE(names.contains(name)) << name;
    }
    auto find = [&](const std::string& name) {
        return *std::find_if(combinations.begin(), combinations.end(),
                             [&](const auto& c) { return c.symName == name; });
    };
    // What the hooks see is the character Shift gives, turned back to lower
    // case by Caps Lock for letters only.
    const struct {
        const char* name;
        USHORT press;
        USHORT capsPress;
    } chars[] = {{"k", 'K', 'k'}, {"a", 'A', 'a'}, {"1", '!', '!'}, {"minus", '_', '_'}, {"slash", '?', '?'}};
    for (const auto& c : chars) {
        EXPECT_EQ(find(c.name).press.ch, c.press) << c.name;
        EXPECT_EQ(find(c.name).capsPress.ch, c.capsPress) << c.name;
        // Caps Lock may change only the character; with other flags or another scan code the two
        // presses would not be the same key.
        EXPECT_EQ(find(c.name).capsPress.flags, find(c.name).press.flags) << c.name;
        EXPECT_EQ(find(c.name).capsPress.scan, find(c.name).press.scan) << c.name;
    }
    EXPECT_EQ(find("k").keycode, code(37));
}

// Builds a map for another layout list, then sets the variable back to "us" before anything can
// fail, so that later tests in this process do not inherit the layout. The keyboard keeps the map
// it was built with.
XkbKeyboard keyboardFor(const char* layouts) {
    ::setenv("XKB_DEFAULT_LAYOUT", layouts, 1);
    auto keyboard = XkbKeyboard::fromDefaults();
    ::setenv("XKB_DEFAULT_LAYOUT", "us", 1);
    if (!keyboard) {
        ADD_FAILURE() << "no map for " << layouts;
        std::abort();
    }
    return std::move(*keyboard);
}

// A Ctrl+Shift key whose character the desktop's code page lacks counts as
// its Latin letter: another layout's in the map, else the US one in its
// place, as on X11.
TEST(XkbKeyboard, OnACyrillicLayoutCtrlShiftGivesTheKeysLatinLetter) {
    // The two lists reach the Latin letter by different ways: "us,ru" has a US layout in the map
    // to take it from, while "ru" alone has none and needs the US key in the same place.
    for (const char* layouts : {"us,ru", "ru"}) {
        XkbKeyboard keyboard = keyboardFor(layouts);
        // The index of the Russian layout within the list: second in "us,ru", so 1, and the only
        // one in "ru", so 0.
        const std::uint32_t russian = std::string(layouts) == "ru" ? 0 : 1;
        keyboard.setModifiers(kCtrl | kShift, 0, 0, russian);
        EXPECT_EQ(keyboard.key(code(33), false, false).ch, 'F') << layouts;  // the Cyrillic EF key
        // Caps Lock undoes Shift for the Latin letter too, so 'F' becomes 'f'.
        keyboard.setModifiers(kCtrl | kShift, 0, kLock, russian);
        EXPECT_EQ(keyboard.key(code(33), false, false).ch, 'f') << layouts << " with Caps Lock";
        // Without Ctrl+Shift the key is not taken for the Latin letter.
        keyboard.setModifiers(0, 0, 0, russian);
        EXPECT_NE(keyboard.key(code(33), false, false).ch, 'f') << layouts;
    }
    XkbKeyboard russian = keyboardFor("ru");
    const auto combinations = russian.ctrlShiftCombinations();
    // Looked up by key code, which is the same on every layout, while the symbol's name depends on
    // the map.
    auto ef = std::find_if(combinations.begin(), combinations.end(),
                           [](const auto& c) { return c.keycode == code(33); });
    // The lines below read through the iterator, so the test must stop here when the key is not
    // listed.
    ASSERT_NE(ef, combinations.end());
    EXPECT_EQ(ef->press.ch, 'F') << ef->symName;
    EXPECT_EQ(ef->capsPress.ch, 'f') << ef->symName;
}

// A text that is no map gives an empty result for the caller to test.
TEST(XkbKeyboard, AMapThatDoesNotCompileGivesNone) {
    EXPECT_FALSE(XkbKeyboard::fromText("xkb_keymap { this is not a map"));
}

}  // namespace
