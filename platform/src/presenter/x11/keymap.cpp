#include "presenter/x11/keymap.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>

#include "core/keyboard.h"
#include "presenter/x11/charset.h"

namespace pm::presenter::x11 {

namespace {

struct VirtualKeySym {
    KeySym sym;
    USHORT vk;
};

// Keys that the platform reports by virtual key. Enter, Tab, Backspace, Esc
// and Space also carry their character, as the keyboard model gives them.
constexpr std::array<VirtualKeySym, 58> kVirtualKeys{{
    {XK_BackSpace, VK_BACKSPACE},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_BACKTAB},
    {XK_Return, VK_NEWLINE},
    {XK_KP_Enter, VK_ENTER},
    {XK_Escape, VK_ESC},
    {XK_space, VK_SPACE},
    {XK_Prior, VK_PAGEUP},
    {XK_Next, VK_PAGEDOWN},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_KP_Prior, VK_PAGEUP},
    {XK_KP_Next, VK_PAGEDOWN},
    {XK_KP_End, VK_END},
    {XK_KP_Home, VK_HOME},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CTRL},
    {XK_Control_R, VK_CTRL},
    {XK_Alt_L, VK_ALT},
    {XK_Alt_R, VK_ALT},
    {XK_Meta_L, VK_ALT},
    {XK_Meta_R, VK_ALT},
    {XK_ISO_Level3_Shift, VK_ALTGRAF},
    {XK_Mode_switch, VK_ALTGRAF},
    {XK_Caps_Lock, VK_CAPSLOCK},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCRLLOCK},
    {XK_Pause, VK_PAUSE},
    {XK_Break, VK_BREAK},
    {XK_Print, VK_PRINTSCRN},
    {XK_Sys_Req, VK_SYSRQ},
    {XK_F1, VK_F1},
    {XK_F2, VK_F2},
    {XK_F3, VK_F3},
    {XK_F4, VK_F4},
    {XK_F5, VK_F5},
    {XK_F6, VK_F6},
    {XK_F7, VK_F7},
    {XK_F8, VK_F8},
    {XK_F9, VK_F9},
    {XK_F10, VK_F10},
    {XK_F11, VK_F11},
    {XK_F12, VK_F12},
    {XK_KP_Space, VK_SPACE},
    {XK_KP_Tab, VK_TAB},
}};

USHORT virtualKeyOf(KeySym sym) {
    for (const VirtualKeySym& k : kVirtualKeys) {
        if (k.sym == sym) {
            return k.vk;
        }
    }
    return 0;
}

// The Unicode character a key symbol types, 0 for none.
char32_t characterOf(KeySym sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
        return static_cast<char32_t>(sym);  // Latin-1 symbols are their characters
    }
    if ((sym & 0xFF000000) == 0x01000000) {
        return static_cast<char32_t>(sym & 0x00FFFFFF);  // the Unicode range of symbols
    }
    if (sym >= XK_KP_Multiply && sym <= XK_KP_9) {
        return static_cast<char32_t>(sym - 0xFF80);  // the keypad's digits and signs
    }
    if (sym == XK_KP_Equal) {
        return U'=';
    }
    if (sym == XK_EuroSign) {
        return U'\u20AC';
    }
    return 0;
}

}  // namespace

USHORT modifierFlags(unsigned state) {
    USHORT flags = 0;
    if (state & ShiftMask) {
        flags |= KC_SHIFT;
    }
    if (state & ControlMask) {
        flags |= KC_CTRL;
    }
    if (state & Mod1Mask) {
        flags |= KC_ALT;
    }
    return flags;
}

KeySym lookupKeySym(::Display* display, unsigned keycode, unsigned state) {
    KeySym sym = NoSymbol;
    unsigned consumed = 0;
    // Ctrl and Alt choose no level on any common layout; leaving them out
    // keeps a letter a letter.
    XkbLookupKeySym(display, static_cast<KeyCode>(keycode), state & ~(ControlMask | Mod1Mask), &consumed,
                    &sym);
    return sym;
}

core::KeyEvent keyEventFor(KeySym sym, unsigned keycode, unsigned state, bool release, bool prevDown) {
    const USHORT modifiers = modifierFlags(state);
    const UCHAR scan = static_cast<UCHAR>(keycode >= 8 && keycode < 8 + 256 ? keycode - 8 : 0);
    core::KeyEvent key;
    if (USHORT vk = virtualKeyOf(sym); vk != 0) {
        key = core::keyForVirtualKey(vk, modifiers);
    } else if (char32_t ch = characterOf(sym); ch != 0) {
        key.flags = KC_CHAR | modifiers;
        key.ch = static_cast<USHORT>(static_cast<unsigned char>(toDesktopChar(ch)));
    } else {
        key.flags = modifiers;  // a key the platform has no name for: its scan code alone
    }
    key.scan = scan;
    if (scan != 0) {
        key.flags |= KC_SCANCODE;
    } else {
        key.flags &= static_cast<USHORT>(~KC_SCANCODE);
    }
    if (release) {
        return core::keyUpOf(key);
    }
    if (prevDown) {
        key.flags |= KC_PREVDOWN;
    }
    return key;
}

namespace {

bool isLatinLetter(KeySym sym) {
    return (sym >= XK_a && sym <= XK_z) || (sym >= XK_A && sym <= XK_Z);
}

// Whether a symbol's character is one the desktop's code page holds.
bool hasDesktopChar(KeySym sym) {
    const char32_t ch = characterOf(sym);
    return ch != 0 && (ch == U'?' || toDesktopChar(ch) != '?');
}

// The four groups a key code can have; a group past the key's own wraps to
// one of them, as the server does.
constexpr unsigned kGroupShift = 13;
constexpr unsigned kGroupBits = 3u << kGroupShift;

KeySym latinLetterOf(::Display* display, unsigned keycode, unsigned state) {
    for (unsigned group = 0; group < 4; ++group) {
        const KeySym sym = lookupKeySym(display, keycode, (state & ~kGroupBits) | (group << kGroupShift));
        if (isLatinLetter(sym)) {
            return sym;
        }
    }
    // No group has one (a Russian layout alone): the letter of the key's
    // place on the US layout, in the case Shift and Caps Lock make.
    const char letter = keycode >= 8 ? core::usLetterForScan(static_cast<UCHAR>(keycode - 8)) : 0;
    if (letter == 0) {
        return NoSymbol;
    }
    const bool upper = ((state & ShiftMask) != 0) != ((state & LockMask) != 0);
    return static_cast<KeySym>(upper ? letter - 'a' + 'A' : letter);
}

}  // namespace

core::KeyEvent keyEventAt(::Display* display, unsigned keycode, unsigned state, bool release, bool prevDown) {
    const KeySym sym = lookupKeySym(display, keycode, state);
    if ((state & (ControlMask | ShiftMask)) == (ControlMask | ShiftMask) && virtualKeyOf(sym) == 0 &&
        !hasDesktopChar(sym)) {
        if (const KeySym latin = latinLetterOf(display, keycode, state); latin != NoSymbol) {
            return keyEventFor(latin, keycode, state, release, prevDown);
        }
    }
    return keyEventFor(sym, keycode, state, release, prevDown);
}

bool HeldKeys::press(unsigned keycode) {
    if (keycode >= down_.size()) {
        return false;
    }
    bool was = down_.test(keycode);
    down_.set(keycode);
    return was;
}

void HeldKeys::release(unsigned keycode) {
    if (keycode < down_.size()) {
        down_.reset(keycode);
    }
}

}  // namespace pm::presenter::x11
