/*
 * Builds key events from two tables of US keys, one that finds a scan code by character and one
 * that finds it by virtual key. keyForChar hands the characters that virtualKeyForChar knows to
 * keyForVirtualKey and looks up the rest itself. keyUpOf and repeatOf derive the later messages of
 * a key from a copy of its press, so the press passed in stays as it was. Nothing here keeps state
 * between calls.
 */
#include "core/keyboard.h"

#include <array>
#include <cctype>
#include <cstring>

namespace pm::core {

namespace {

// One key and the two characters it types. A character is matched against both, and which of them
// matches decides whether Shift is needed.
struct CharKey {
    char unshifted;
    char shifted;
    UCHAR scan;
};

// Scan codes of the US layout's character keys.
constexpr std::array<CharKey, 47> kCharKeys{{
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},
}};

struct VirtualKey {
    USHORT vk;
    UCHAR scan;
    USHORT ch;  // 0: the key types no character
};

// VK_TAB and VK_BACKTAB share scan code 0x0F, and VK_NEWLINE and VK_ENTER share the character
// 0x0D, so only vk identifies an entry.
constexpr std::array<VirtualKey, 33> kVirtualKeys{{
    {VK_BACKSPACE, 0x0E, 0x08}, {VK_TAB, 0x0F, 0x09}, {VK_BACKTAB, 0x0F, 0},  {VK_NEWLINE, 0x1C, 0x0D},
    {VK_ENTER, 0x5A, 0x0D},     {VK_ESC, 0x01, 0x1B}, {VK_SPACE, 0x39, 0x20}, {VK_PAGEUP, 0x49, 0},
    {VK_PAGEDOWN, 0x51, 0},     {VK_END, 0x4F, 0},    {VK_HOME, 0x47, 0},     {VK_LEFT, 0x4B, 0},
    {VK_UP, 0x48, 0},           {VK_RIGHT, 0x4D, 0},  {VK_DOWN, 0x50, 0},     {VK_INSERT, 0x52, 0},
    {VK_DELETE, 0x53, 0},       {VK_SHIFT, 0x2A, 0},  {VK_CTRL, 0x1D, 0},     {VK_ALT, 0x38, 0},
    {VK_F1, 0x3B, 0},           {VK_F2, 0x3C, 0},     {VK_F3, 0x3D, 0},       {VK_F4, 0x3E, 0},
    {VK_F5, 0x3F, 0},           {VK_F6, 0x40, 0},     {VK_F7, 0x41, 0},       {VK_F8, 0x42, 0},
    {VK_F9, 0x43, 0},           {VK_F10, 0x44, 0},    {VK_F11, 0x57, 0},      {VK_F12, 0x58, 0},
    {VK_CAPSLOCK, 0x3A, 0},
}};

}  // namespace

USHORT virtualKeyForChar(UCHAR ch) {
    switch (ch) {
        case ' ':
            return VK_SPACE;
        case '\r':
            return VK_NEWLINE;
        case '\t':
            return VK_TAB;
        case 0x1B:
            return VK_ESC;
        case 0x08:
            return VK_BACKSPACE;
        default:
            return 0;
    }
}

KeyEvent keyForChar(char ch, USHORT extraFlags, bool capsLock) {
    if (USHORT vk = virtualKeyForChar(static_cast<UCHAR>(ch)); vk != 0) {
        return keyForVirtualKey(vk, extraFlags);
    }
    KeyEvent key;
    // Where char is signed, 0xE9 is -23; the cast makes it 233 before it is widened.
    key.ch = static_cast<UCHAR>(ch);
    key.flags = KC_CHAR | extraFlags;
    for (const CharKey& k : kCharKeys) {
        if (k.unshifted == ch || k.shifted == ch) {
            key.scan = k.scan;
            bool letter = std::isalpha(static_cast<unsigned char>(ch)) != 0;
            bool shifted = k.shifted == ch;
            // Caps Lock turns the case of letters: with it, an upper-case
            // letter is typed without Shift and a lower-case one with it.
            if (letter && capsLock) {
                shifted = !shifted;
            }
            // With Caps Lock, 'a' now adds KC_SHIFT and 'A' adds none, while '!' adds it either
            // way. A KC_SHIFT in extraFlags stays whatever is found here.
            if (shifted) {
                key.flags |= KC_SHIFT;
            }
            break;
        }
    }
    // No table entry has scan code 0, so 0 stands for a character that no key in the table types.
    if (key.scan != 0) {
        key.flags |= KC_SCANCODE;
    }
    return key;
}

KeyEvent keyForVirtualKey(USHORT vk, USHORT extraFlags) {
    KeyEvent key;
    key.vk = vk;
    key.flags = KC_VIRTUALKEY | extraFlags;
    if (vk == VK_BACKTAB) {
        key.flags |= KC_SHIFT;
    }
    for (const VirtualKey& k : kVirtualKeys) {
        if (k.vk == vk) {
            key.scan = k.scan;
            key.flags |= KC_SCANCODE;
            if (k.ch != 0) {
                key.ch = k.ch;
                key.flags |= KC_CHAR;
            }
            break;
        }
    }
    return key;
}

char usLetterForScan(UCHAR scan) {
    for (const CharKey& k : kCharKeys) {
        if (k.scan == scan) {
            // Scan code 0x1E gives 'a'; 0x02 is the '1' key and gives 0.
            return std::isalpha(static_cast<unsigned char>(k.unshifted)) != 0 ? k.unshifted : 0;
        }
    }
    return 0;
}

KeyEvent keyUpOf(const KeyEvent& down) {
    KeyEvent up = down;
    // The release keeps the press's vk, scan and ch, but without KC_CHAR it no longer counts as
    // typing the character.
    up.flags = static_cast<USHORT>((down.flags | KC_KEYUP | KC_PREVDOWN) & ~KC_CHAR);
    up.repeat = 1;
    return up;
}

KeyEvent repeatOf(const KeyEvent& down, int n) {
    KeyEvent key = down;
    if (n > 1) {
        key.flags |= KC_PREVDOWN;
    }
    return key;
}

}  // namespace pm::core
