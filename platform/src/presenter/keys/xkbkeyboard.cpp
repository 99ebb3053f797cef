#include "presenter/keys/xkbkeyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <set>

#include "core/keyboard.h"
#include "presenter/keys/keysyms.h"

namespace pm::presenter::keys {

void XkbKeyboard::Deleter::operator()(xkb_context* c) const {
    xkb_context_unref(c);
}
void XkbKeyboard::Deleter::operator()(xkb_keymap* k) const {
    xkb_keymap_unref(k);
}
void XkbKeyboard::Deleter::operator()(xkb_state* s) const {
    xkb_state_unref(s);
}

namespace {

std::uint32_t maskOf(xkb_keymap* keymap, const char* name) {
    xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : (1u << index);
}

}  // namespace

std::optional<XkbKeyboard> XkbKeyboard::fromText(std::string_view keymap) {
    std::unique_ptr<xkb_context, Deleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) {
        return std::nullopt;
    }
    std::unique_ptr<xkb_keymap, Deleter> map(xkb_keymap_new_from_buffer(
        context.get(), keymap.data(), keymap.size(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!map) {
        return std::nullopt;
    }
    return XkbKeyboard(std::move(context), std::move(map));
}

std::optional<XkbKeyboard> XkbKeyboard::fromDefaults() {
    std::unique_ptr<xkb_context, Deleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) {
        return std::nullopt;
    }
    std::unique_ptr<xkb_keymap, Deleter> map(
        xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!map) {
        return std::nullopt;
    }
    return XkbKeyboard(std::move(context), std::move(map));
}

XkbKeyboard::XkbKeyboard(std::unique_ptr<xkb_context, Deleter> context,
                         std::unique_ptr<xkb_keymap, Deleter> keymap)
    : context_(std::move(context)),
      keymap_(std::move(keymap)),
      state_(xkb_state_new(keymap_.get())),
      lookup_(xkb_state_new(keymap_.get())),
      ctrlMask_(maskOf(keymap_.get(), XKB_MOD_NAME_CTRL)),
      altMask_(maskOf(keymap_.get(), XKB_MOD_NAME_ALT)),
      shiftMask_(maskOf(keymap_.get(), XKB_MOD_NAME_SHIFT)) {}

XkbKeyboard::XkbKeyboard(XkbKeyboard&&) noexcept = default;
XkbKeyboard& XkbKeyboard::operator=(XkbKeyboard&&) noexcept = default;
XkbKeyboard::~XkbKeyboard() = default;

void XkbKeyboard::setModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                               std::uint32_t group) {
    xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
    // Ctrl and Alt choose no level on any common layout; leaving them out
    // keeps a letter a letter.
    const std::uint32_t without = ~(ctrlMask_ | altMask_);
    xkb_state_update_mask(lookup_.get(), depressed & without, latched & without, locked & without, 0, 0,
                          group);
}

std::uint32_t XkbKeyboard::symWithout(std::uint32_t keycode) const {
    return xkb_state_key_get_one_sym(lookup_.get(), keycode);
}

USHORT XkbKeyboard::modifierFlags() const {
    USHORT flags = 0;
    const auto held = static_cast<xkb_state_component>(XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED);
    if (xkb_state_mod_name_is_active(state_.get(), XKB_MOD_NAME_SHIFT, held) > 0) {
        flags |= KC_SHIFT;
    }
    if (xkb_state_mod_name_is_active(state_.get(), XKB_MOD_NAME_CTRL, held) > 0) {
        flags |= KC_CTRL;
    }
    if (xkb_state_mod_name_is_active(state_.get(), XKB_MOD_NAME_ALT, held) > 0) {
        flags |= KC_ALT;
    }
    return flags;
}

namespace {

core::KeyEvent keyOf(std::uint32_t sym, std::uint32_t keycode, USHORT modifiers, bool release,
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

}  // namespace

namespace {

bool isLatinLetter(xkb_keysym_t sym) {
    return (sym >= XKB_KEY_a && sym <= XKB_KEY_z) || (sym >= XKB_KEY_A && sym <= XKB_KEY_Z);
}

// Whether a symbol's character is one the desktop's code page holds.
bool hasDesktopChar(xkb_keysym_t sym) {
    const char32_t ch = characterOfSym(sym);
    return ch != 0 && (ch == U'?' || toDesktopChar(ch) != '?');
}

// A Ctrl+Shift key whose character the desktop cannot hold (a Russian
// layout's) counts as a Latin letter, so that an entry's hot key still
// answers: the one another layout of the map gives the key at the level the
// state chooses, else the letter in its place on the US layout.
xkb_keysym_t latinLetterOf(xkb_keymap* keymap, xkb_state* state, std::uint32_t keycode, bool upper) {
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_level_index_t level = xkb_state_key_get_level(state, keycode, layout);
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &syms) == 1 &&
            isLatinLetter(syms[0])) {
            return syms[0];
        }
    }
    const char letter =
        keycode >= 8 && keycode < 8 + 256 ? core::usLetterForScan(static_cast<UCHAR>(keycode - 8)) : 0;
    if (letter == 0) {
        return XKB_KEY_NoSymbol;
    }
    return static_cast<xkb_keysym_t>(upper ? letter - 'a' + 'A' : letter);
}

}  // namespace

core::KeyEvent XkbKeyboard::key(std::uint32_t keycode, bool release, bool prevDown) const {
    std::uint32_t sym = symWithout(keycode);
    const USHORT modifiers = modifierFlags();
    if ((modifiers & (KC_CTRL | KC_SHIFT)) == (KC_CTRL | KC_SHIFT) && virtualKeyOfSym(sym) == 0 &&
        !hasDesktopChar(sym)) {
        const bool caps =
            xkb_state_mod_name_is_active(state_.get(), XKB_MOD_NAME_CAPS, XKB_STATE_MODS_EFFECTIVE) > 0;
        if (const xkb_keysym_t latin = latinLetterOf(keymap_.get(), lookup_.get(), keycode, !caps);
            latin != XKB_KEY_NoSymbol) {
            sym = latin;
        }
    }
    return keyOf(sym, keycode, modifiers, release, prevDown);
}

bool XkbKeyboard::capsLocked() const {
    return xkb_state_mod_name_is_active(state_.get(), XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
}

bool XkbKeyboard::repeats(std::uint32_t keycode) const {
    return xkb_keymap_key_repeats(keymap_.get(), keycode) != 0;
}

std::vector<HotCombination> XkbKeyboard::ctrlShiftCombinations() const {
    std::unique_ptr<xkb_state, Deleter> plain(xkb_state_new(keymap_.get()));
    std::unique_ptr<xkb_state, Deleter> shifted(xkb_state_new(keymap_.get()));
    xkb_state_update_mask(shifted.get(), shiftMask_, 0, 0, 0, 0, 0);
    std::unique_ptr<xkb_state, Deleter> capsShifted(xkb_state_new(keymap_.get()));
    const xkb_mod_index_t lock = xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_CAPS);
    xkb_state_update_mask(capsShifted.get(), shiftMask_, 0, lock == XKB_MOD_INVALID ? 0 : 1u << lock, 0, 0,
                          0);
    std::vector<HotCombination> out;
    std::set<std::string> seen;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_.get());
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_.get()); code <= last && code < 8 + 256; ++code) {
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(plain.get(), code);
        // Character keys only (a Cyrillic letter too, which the platform
        // has no character for): Space, Tab and the keypad's keys carry
        // virtual keys, and a hook sees them as such.
        const char32_t ch = xkb_keysym_to_utf32(sym);
        if (ch <= U' ' || virtualKeyOfSym(sym) != 0 || (sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_Equal)) {
            continue;
        }
        char name[64];
        if (xkb_keysym_get_name(sym, name, sizeof name) <= 0 || !seen.insert(name).second) {
            continue;
        }
        // With Shift, and with Shift and Caps Lock: a Latin letter in the
        // case they make where the desktop has no character for the key's own.
        auto symAt = [&](xkb_state* state, bool upper) {
            const xkb_keysym_t typed = xkb_state_key_get_one_sym(state, code);
            if (!hasDesktopChar(typed)) {
                if (const xkb_keysym_t latin = latinLetterOf(keymap_.get(), state, code, upper);
                    latin != XKB_KEY_NoSymbol) {
                    return latin;
                }
            }
            return typed;
        };
        out.push_back({code, name, keyOf(symAt(shifted.get(), true), code, KC_SHIFT | KC_CTRL, false, false),
                       keyOf(symAt(capsShifted.get(), false), code, KC_SHIFT | KC_CTRL, false, false)});
    }
    return out;
}

}  // namespace pm::presenter::keys
