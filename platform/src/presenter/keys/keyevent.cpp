#include "presenter/keys/keyevent.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "core/hook_keys.h"
#include "core/keyboard.h"
#include "presenter/keys/keysyms.h"

namespace pm::presenter::keys {

core::KeyEvent keyEventOf(std::uint32_t sym, std::uint32_t keycode, USHORT modifiers, bool release,
                          bool prevDown) {
    const UCHAR scan = static_cast<UCHAR>(keycode >= 8 && keycode < 8 + 256 ? keycode - 8 : 0);
    core::KeyEvent key;
    if (USHORT vk = virtualKeyOfSym(sym); vk != 0) {
        key = core::keyForVirtualKey(vk, modifiers);
    } else if (char32_t ch = characterOfSym(sym); ch != 0) {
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

bool isLatinLetter(std::uint32_t sym) {
    return (sym >= XKB_KEY_a && sym <= XKB_KEY_z) || (sym >= XKB_KEY_A && sym <= XKB_KEY_Z);
}

// Whether a symbol's character is one the desktop's code page holds.
bool hasDesktopChar(std::uint32_t sym) {
    const char32_t ch = characterOfSym(sym);
    return ch != 0 && (ch == U'?' || toDesktopChar(ch) != '?');
}

std::uint32_t latinLetterOf(const KeyStroke& stroke, unsigned layouts, const SymInLayout& symInLayout) {
    for (unsigned layout = 0; layout < layouts; ++layout) {
        if (const std::uint32_t sym = symInLayout(layout); isLatinLetter(sym)) {
            return sym;
        }
    }
    const std::uint32_t code = stroke.keycode;
    const char letter = code >= 8 && code < 8 + 256 ? core::usLetterForScan(static_cast<UCHAR>(code - 8)) : 0;
    if (letter == 0) {
        return XKB_KEY_NoSymbol;
    }
    // Shift is held: the letter is a capital unless Caps Lock turns it back.
    return static_cast<std::uint32_t>(stroke.capsLock ? letter : letter - 'a' + 'A');
}

}  // namespace

core::KeyEvent translateKey(const KeyStroke& stroke, unsigned layouts, const SymInLayout& symInLayout) {
    std::uint32_t sym = stroke.sym;
    if ((stroke.modifiers & (KC_CTRL | KC_SHIFT)) == (KC_CTRL | KC_SHIFT) && virtualKeyOfSym(sym) == 0 &&
        !hasDesktopChar(sym)) {
        if (const std::uint32_t latin = latinLetterOf(stroke, layouts, symInLayout);
            latin != XKB_KEY_NoSymbol) {
            sym = latin;
        }
    }
    return keyEventOf(sym, stroke.keycode, stroke.modifiers, stroke.release, stroke.prevDown);
}

bool offersKey(const core::HookKeySet& keys, const core::KeyEvent& key) {
    QMSG q{};
    q.msg = WM_CHAR;
    q.mp1 = key.mp1();
    q.mp2 = key.mp2();
    return keys.offersMessage(q);
}

}  // namespace pm::presenter::keys
