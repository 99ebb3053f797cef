// Key symbols with their modifiers in the platform's keyboard model: the
// WM_CHAR that the X11 and Wayland presenters both make of what their maps
// give, the Latin letter a Ctrl+Shift key of a non-Latin layout stands for,
// and which of those keys the hooks are offered.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "core/hook_keys.h"
#include "pmwin.h"
#include "presenter/keys/keyevent.h"

namespace {

using pm::core::KeyEvent;
using pm::presenter::keys::keyEventOf;
using pm::presenter::keys::KeyStroke;
using pm::presenter::keys::offersKey;
using pm::presenter::keys::translateKey;

// Builds key events from symbols, key codes and modifiers, and checks their flags, character,
// virtual key and scan code without a display or a real keymap. Most cases are rows of tables run
// as parameterized tests. keyEventOf is tested on single symbols. translateKey is given a whole
// stroke and a callback that plays the keymap, answering with the key's symbol in a given layout.
// offersKey is then asked about finished events, once with a set of listed characters and once
// with the set of all keys.
constexpr USHORT kCtrlShift = KC_CTRL | KC_SHIFT;
// Key codes are evdev's plus 8; the scan code is the evdev code.
constexpr std::uint32_t kCode = 8 + 0x30;

// GoogleTest accepts only letters, digits and underscores in a parameterized test's name, so "left
// Shift" becomes "left_Shift". Two labels in one table must still differ after this replacement,
// since duplicate names are refused.
std::string testName(const char* what) {
    std::string name;
    for (const char* p = what; *p != '\0'; ++p) {
        // The cast matters because isalnum is undefined for a negative char.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

// Every symbol that names a virtual key, beside those the X11 presenter's
// table of whole key events already holds.
struct VirtualKeyCase {
    // Serves both as the test's name and as the text printed on failure.
    const char* what;
    std::uint32_t sym;
    USHORT vk;
    USHORT ch;  // the character the platform's keyboard gives the key too
};

// Several symbols may share one virtual key: Alt and Meta on both sides give VK_ALT, and the
// keypad's navigation symbols give the same keys as the main block. A nonzero last column also
// makes the test expect KC_CHAR.
const VirtualKeyCase kVirtualKeys[] = {
    {"Insert", XKB_KEY_Insert, VK_INSERT, 0},
    {"Delete", XKB_KEY_Delete, VK_DELETE, 0},
    {"keypad Page Up", XKB_KEY_KP_Prior, VK_PAGEUP, 0},
    {"keypad Page Down", XKB_KEY_KP_Next, VK_PAGEDOWN, 0},
    {"keypad End", XKB_KEY_KP_End, VK_END, 0},
    {"keypad Home", XKB_KEY_KP_Home, VK_HOME, 0},
    {"keypad Left", XKB_KEY_KP_Left, VK_LEFT, 0},
    {"keypad Up", XKB_KEY_KP_Up, VK_UP, 0},
    {"keypad Right", XKB_KEY_KP_Right, VK_RIGHT, 0},
    {"keypad Down", XKB_KEY_KP_Down, VK_DOWN, 0},
    {"keypad Insert", XKB_KEY_KP_Insert, VK_INSERT, 0},
    {"keypad Delete", XKB_KEY_KP_Delete, VK_DELETE, 0},
    {"keypad Space", XKB_KEY_KP_Space, VK_SPACE, ' '},
    {"keypad Tab", XKB_KEY_KP_Tab, VK_TAB, '\t'},
    {"left Shift", XKB_KEY_Shift_L, VK_SHIFT, 0},
    {"right Shift", XKB_KEY_Shift_R, VK_SHIFT, 0},
    {"right Ctrl", XKB_KEY_Control_R, VK_CTRL, 0},
    {"left Alt", XKB_KEY_Alt_L, VK_ALT, 0},
    {"right Alt", XKB_KEY_Alt_R, VK_ALT, 0},
    {"left Meta", XKB_KEY_Meta_L, VK_ALT, 0},
    {"right Meta", XKB_KEY_Meta_R, VK_ALT, 0},
    {"AltGr", XKB_KEY_ISO_Level3_Shift, VK_ALTGRAF, 0},
    {"mode switch", XKB_KEY_Mode_switch, VK_ALTGRAF, 0},
    {"Caps Lock", XKB_KEY_Caps_Lock, VK_CAPSLOCK, 0},
    {"Num Lock", XKB_KEY_Num_Lock, VK_NUMLOCK, 0},
    {"Scroll Lock", XKB_KEY_Scroll_Lock, VK_SCRLLOCK, 0},
    {"Pause", XKB_KEY_Pause, VK_PAUSE, 0},
    {"Break", XKB_KEY_Break, VK_BREAK, 0},
    {"Print", XKB_KEY_Print, VK_PRINTSCRN, 0},
    {"SysRq", XKB_KEY_Sys_Req, VK_SYSRQ, 0},
    {"F2", XKB_KEY_F2, VK_F2, 0},
    {"F3", XKB_KEY_F3, VK_F3, 0},
    {"F4", XKB_KEY_F4, VK_F4, 0},
    {"F5", XKB_KEY_F5, VK_F5, 0},
    {"F6", XKB_KEY_F6, VK_F6, 0},
    {"F7", XKB_KEY_F7, VK_F7, 0},
    {"F8", XKB_KEY_F8, VK_F8, 0},
    {"F9", XKB_KEY_F9, VK_F9, 0},
    {"F11", XKB_KEY_F11, VK_F11, 0},
};

// GoogleTest finds this by the argument's type and prints the label instead of the bytes of the
// struct.
void PrintTo(const VirtualKeyCase& c, std::ostream* os) {
    *os << c.what;
}

class VirtualKeys : public ::testing::TestWithParam<VirtualKeyCase> {};

TEST_P(VirtualKeys, AreReportedByTheirVirtualKeyWithTheModifiersHeld) {
    const VirtualKeyCase& c = GetParam();
    // The braces give the three values one type, which the loop needs to deduce its list.
    for (USHORT modifiers : {USHORT{0}, kCtrlShift, USHORT{KC_ALT}}) {
        const KeyEvent key = keyEventOf(c.sym, kCode, modifiers, false, false);
        EXPECT_EQ(key.vk, c.vk) << "modifiers 0x" << std::hex << modifiers;
        EXPECT_EQ(key.ch, c.ch);
        // Modifiers must pass through unchanged beside the key's own flags. For keypad Tab with
        // Ctrl+Shift this is KC_VIRTUALKEY, KC_SCANCODE, KC_CTRL, KC_SHIFT and KC_CHAR; for Insert
        // the same without KC_CHAR.
        const USHORT flags = KC_VIRTUALKEY | KC_SCANCODE | modifiers | (c.ch != 0 ? KC_CHAR : 0);
        EXPECT_EQ(key.flags, flags) << std::hex << key.flags;
        EXPECT_EQ(key.scan, kCode - 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeys, ::testing::ValuesIn(kVirtualKeys),
                         [](const auto& param) { return testName(param.param.what); });

// Symbols that type a character: the desktop's code page holds it, or the
// key says '?' for it.
struct CharacterCase {
    const char* what;
    std::uint32_t sym;
    USHORT modifiers;
    // A code page byte, not a Unicode value: e acute is expected as 0x82, although its code point
    // is 0xE9.
    USHORT ch;
};

// Symbols written as 0x01000000 plus a number are the X encoding of a Unicode code point, so
// 0x00E4 is a diaeresis and comes out as 0x84. The rows with modifiers show that Ctrl does not
// turn a letter into a control character: Ctrl+C still carries 'c'.
const CharacterCase kCharacters[] = {
    {"keypad plus", XKB_KEY_KP_Add, 0, '+'},
    {"keypad minus", XKB_KEY_KP_Subtract, 0, '-'},
    {"keypad times", XKB_KEY_KP_Multiply, 0, '*'},
    {"keypad divide", XKB_KEY_KP_Divide, 0, '/'},
    {"keypad decimal point", XKB_KEY_KP_Decimal, 0, '.'},
    {"keypad nine", XKB_KEY_KP_9, 0, '9'},
    {"keypad equals", XKB_KEY_KP_Equal, 0, '='},
    {"a Latin-1 letter in the code page", XKB_KEY_eacute, 0, 0x82},
    {"AltGr's pound sign", XKB_KEY_sterling, 0, 0x9C},
    {"a Unicode symbol in the code page", 0x01000000 + 0x00E4, 0, 0x84},
    {"the euro sign, which the code page lacks", XKB_KEY_EuroSign, 0, '?'},
    {"a Unicode letter the code page lacks", 0x01000000 + 0x0444, 0, '?'},
    {"ctrl keeps a letter's character", XKB_KEY_c, KC_CTRL, 'c'},
    {"alt too", XKB_KEY_f, KC_ALT, 'f'},
    {"ctrl+shift+alt", XKB_KEY_X, kCtrlShift | KC_ALT, 'X'},
};

void PrintTo(const CharacterCase& c, std::ostream* os) {
    *os << c.what;
}

class Characters : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(Characters, CarryTheirCharacterInTheDesktopsCodePage) {
    const CharacterCase& c = GetParam();
    const KeyEvent key = keyEventOf(c.sym, kCode, c.modifiers, false, false);
    EXPECT_EQ(key.ch, c.ch);
    // A key that merely types a character has no virtual key, and the flags below must accordingly
    // lack KC_VIRTUALKEY.
    EXPECT_EQ(key.vk, 0);
    EXPECT_EQ(key.flags, KC_CHAR | KC_SCANCODE | c.modifiers) << std::hex << key.flags;
}

INSTANTIATE_TEST_SUITE_P(Keys, Characters, ::testing::ValuesIn(kCharacters),
                         [](const auto& param) { return testName(param.param.what); });

TEST(KeyEventOf, AKeyCodeWithoutAScanCodeHasNoScanCodeFlag) {
    // 0 and 7 lie below the offset of 8, where a plain subtraction would wrap round, and 8 + 256
    // would give 256, one more than the highest scan code expected below.
    for (std::uint32_t keycode : {0u, 7u, 8u + 256u}) {
        const KeyEvent key = keyEventOf(XKB_KEY_Return, keycode, 0, false, false);
        EXPECT_EQ(key.scan, 0) << keycode;
        // Return has both a character and a virtual key, and losing the scan code must disturb
        // neither.
        EXPECT_EQ(key.flags, KC_CHAR | KC_VIRTUALKEY) << keycode;
        EXPECT_EQ(key.vk, VK_NEWLINE);
    }
    // The last key code that has one.
    EXPECT_EQ(keyEventOf(XKB_KEY_a, 8 + 255, 0, false, false).scan, 255);
}

// A Ctrl+Shift key on a map: the symbol its own layout gives at the level
// held, and the key's symbols in every layout of the map.
struct LatinCase {
    const char* what;
    std::uint32_t keycode;
    std::uint32_t sym;
    USHORT modifiers;
    // Kept apart from the modifiers because it decides the case of the US letter: Shift alone
    // gives 'F', Shift with Caps Lock gives 'f'.
    bool capsLock;
    // The index is the layout number that the callback receives, so the order of the entries is
    // the order of the map's layouts.
    std::vector<std::uint32_t> layouts;
    USHORT flags;  // beside KC_SCANCODE
    // 0 where the event carries no character, in which case KC_CHAR is missing from the flags too.
    USHORT ch;
};

// The scan code is 33, which is what leads to 'F' when no layout of the map supplies a Latin
// letter.
constexpr std::uint32_t kEfKey = 8 + 33;  // F on the US layout, the Cyrillic EF on the Russian one
// Scan code 2 is a digit key on the US layout, so there is no letter to fall back on.
constexpr std::uint32_t kOneKey = 8 + 2;

// The expected search goes through the layouts in order, then to the US letter in the key's place.
// With EF, Greek PHI, Q and F the first two are passed over and Q wins, although F follows. The
// last rows are strokes that must not be searched for at all: a symbol the code page holds, a
// virtual key, and a typed question mark, which has to be told apart from the '?' that stands for
// an unavailable character.
const LatinCase kLatin[] = {
    {"Russian then US: the US letter",
     kEfKey,
     XKB_KEY_Cyrillic_EF,
     kCtrlShift,
     false,
     {XKB_KEY_Cyrillic_EF, XKB_KEY_F},
     KC_CHAR | kCtrlShift,
     'F'},
    {"the first layout with a Latin letter wins",
     kEfKey,
     XKB_KEY_Cyrillic_EF,
     kCtrlShift,
     false,
     {XKB_KEY_Cyrillic_EF, XKB_KEY_Greek_PHI, XKB_KEY_Q, XKB_KEY_F},
     KC_CHAR | kCtrlShift,
     'Q'},
    {"a layout's letter comes in the case that layout gives",
     kEfKey,
     XKB_KEY_Cyrillic_ef,
     kCtrlShift,
     true,
     {XKB_KEY_Cyrillic_ef, XKB_KEY_f},
     KC_CHAR | kCtrlShift,
     'f'},
    {"Russian alone: the US letter in the key's place",
     kEfKey,
     XKB_KEY_Cyrillic_EF,
     kCtrlShift,
     false,
     {XKB_KEY_Cyrillic_EF},
     KC_CHAR | kCtrlShift,
     'F'},
    {"Russian alone with Caps Lock: the small letter",
     kEfKey,
     XKB_KEY_Cyrillic_ef,
     kCtrlShift,
     true,
     {XKB_KEY_Cyrillic_ef},
     KC_CHAR | kCtrlShift,
     'f'},
    {"with Alt too",
     kEfKey,
     XKB_KEY_Cyrillic_EF,
     kCtrlShift | KC_ALT,
     false,
     {XKB_KEY_Cyrillic_EF},
     KC_CHAR | kCtrlShift | KC_ALT,
     'F'},
    {"a key with no US letter stays as its map has it",
     kOneKey,
     XKB_KEY_Cyrillic_EF,
     kCtrlShift,
     false,
     {XKB_KEY_Cyrillic_EF},
     kCtrlShift,
     0},
    {"without Shift the key is not taken for a letter",
     kEfKey,
     XKB_KEY_Cyrillic_ef,
     KC_CTRL,
     false,
     {XKB_KEY_Cyrillic_ef, XKB_KEY_f},
     KC_CTRL,
     0},
    {"without Ctrl neither",
     kEfKey,
     XKB_KEY_Cyrillic_EF,
     KC_SHIFT,
     false,
     {XKB_KEY_Cyrillic_EF, XKB_KEY_F},
     KC_SHIFT,
     0},
    {"a character the code page holds is kept",
     kEfKey,
     XKB_KEY_Eacute,
     kCtrlShift,
     false,
     {XKB_KEY_Eacute, XKB_KEY_F},
     KC_CHAR | kCtrlShift,
     0x90},
    {"a question mark is a character of its own",
     kEfKey,
     XKB_KEY_question,
     kCtrlShift,
     false,
     {XKB_KEY_question, XKB_KEY_F},
     KC_CHAR | kCtrlShift,
     '?'},
    {"a virtual key is kept",
     kEfKey,
     XKB_KEY_F5,
     kCtrlShift,
     false,
     {XKB_KEY_F5, XKB_KEY_F},
     KC_VIRTUALKEY | kCtrlShift,
     0},
};

void PrintTo(const LatinCase& c, std::ostream* os) {
    *os << c.what;
}

class LatinLetters : public ::testing::TestWithParam<LatinCase> {};

TEST_P(LatinLetters, StandForCtrlShiftKeysTheCodePageCannotHold) {
    const LatinCase& c = GetParam();
    // The fields for a repeat and a release are not named, so they keep their defaults;
    // TranslateKey's own test sets them.
    const KeyStroke stroke{
        .keycode = c.keycode, .sym = c.sym, .modifiers = c.modifiers, .capsLock = c.capsLock};
    std::vector<unsigned> asked;
    // The callback notes each layout it is asked for, so that the loop below can check the numbers
    // after the call.
    const KeyEvent key = translateKey(stroke, static_cast<unsigned>(c.layouts.size()), [&](unsigned layout) {
        asked.push_back(layout);
        // A number out of range gets no symbol instead of a read past the vector's end; the test
        // then fails through the recorded number rather than by crashing.
        return layout < c.layouts.size() ? c.layouts[layout] : XKB_KEY_NoSymbol;
    });
    EXPECT_EQ(key.ch, c.ch);
    EXPECT_EQ(key.flags, c.flags | KC_SCANCODE) << std::hex << key.flags;
    // For the EF key this is 41 - 8 = 33, whichever layout supplied the letter.
    EXPECT_EQ(key.scan, c.keycode - 8);
    for (unsigned layout : asked) {
        EXPECT_LT(layout, c.layouts.size()) << "a layout the map does not have was asked for";
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, LatinLetters, ::testing::ValuesIn(kLatin),
                         [](const auto& param) { return testName(param.param.what); });

TEST(TranslateKey, ARepeatAndAReleaseKeepTheLatinLetter) {
    KeyStroke stroke{
        .keycode = kEfKey, .sym = XKB_KEY_Cyrillic_EF, .modifiers = kCtrlShift, .prevDown = true};
    // The map has a single Russian layout, so 'F' can come only from the key's place. The return
    // type is spelled out because the symbol macro is a plain int.
    auto russian = [](unsigned) -> std::uint32_t { return XKB_KEY_Cyrillic_EF; };
    const KeyEvent repeat = translateKey(stroke, 1, russian);
    EXPECT_EQ(repeat.ch, 'F');
    EXPECT_EQ(repeat.flags, KC_CHAR | KC_SCANCODE | kCtrlShift | KC_PREVDOWN);
    // The same stroke is used again, so the repeat mark is cleared to leave a release alone.
    stroke.prevDown = false;
    stroke.release = true;
    const KeyEvent release = translateKey(stroke, 1, russian);
    // A release still names its letter in ch while KC_CHAR is clear, so code that matches a
    // release by character must not wait for that flag.
    EXPECT_EQ(release.ch, 'F');
    EXPECT_TRUE(release.flags & KC_KEYUP);
    EXPECT_FALSE(release.flags & KC_CHAR);
}

// Which keys a presenter takes for the whole desktop: every key for the set
// of all, else the Ctrl+Shift keys of the listed characters (a capital
// answers with Caps Lock too), and keys without Ctrl+Shift pass through the
// hooks as ever.
TEST(OffersKey, TheHooksAreOfferedTheListedCtrlShiftCharactersAlone) {
    // Holds capitals only, yet the row with a small z is expected to be offered as well: that is
    // the symbol Shift gives while Caps Lock is on.
    const pm::core::HookKeySet listed = pm::core::HookKeySet::listed("YZ");
    const pm::core::HookKeySet all = pm::core::HookKeySet::all();
    // With Ctrl+Shift held, Q and the space are refused as unlisted, and F5 because it has no
    // character to match. Without both modifiers the list is not consulted, so q is offered
    // although it is not in it.
    const struct {
        std::uint32_t sym;
        USHORT modifiers;
        bool offered;
    } cases[] = {
        {XKB_KEY_Z, kCtrlShift, true},
        {XKB_KEY_z, kCtrlShift, true},
        {XKB_KEY_Y, kCtrlShift | KC_ALT, true},
        {XKB_KEY_Q, kCtrlShift, false},
        {XKB_KEY_F5, kCtrlShift, false},
        {XKB_KEY_space, kCtrlShift, false},
        {XKB_KEY_q, 0, true},
        {XKB_KEY_q, KC_CTRL, true},
    };
    for (const auto& c : cases) {
        // Made by keyEventOf, as these symbols need no search through other layouts.
        const KeyEvent key = keyEventOf(c.sym, kCode, c.modifiers, false, false);
        EXPECT_EQ(offersKey(listed, key), c.offered)
            << "symbol 0x" << std::hex << c.sym << " modifiers 0x" << c.modifiers;
        // The set of all has to accept the same events, including F5, which carries no character.
        EXPECT_TRUE(offersKey(all, key)) << "symbol 0x" << std::hex << c.sym;
    }
}

}  // namespace
