/*
 * Turns xkb key codes into the platform's key events by asking two xkbcommon states that share one
 * compiled keymap. setModifiers feeds both: state_ gets the host's modifiers whole and answers for
 * flags and Caps Lock, lookup_ gets them without Ctrl and Alt and answers for symbols. key() joins
 * the two answers in a KeyStroke and leaves the rest to translateKey. ctrlShiftCombinations makes
 * states of its own, so its result depends on the keymap alone and not on what is held now.
 */
#include "presenter/keys/xkbkeyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <set>

#include "presenter/keys/keyevent.h"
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

// The bit of a named modifier in the masks that xkb_state_update_mask takes: index 2 gives 4. A
// modifier the keymap lacks gives 0, which changes nothing when masks are joined or cleared;
// shifting by XKB_MOD_INVALID would be undefined.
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
    // The buffer call takes a length, as a string_view need not end in a null byte.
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

std::optional<XkbKeyboard> XkbKeyboard::fromMap(xkb_context* context, xkb_keymap* keymap) {
    if (context == nullptr || keymap == nullptr) {
        return std::nullopt;
    }
    // Deleter drops one reference of each when this object goes, so one is taken here and the
    // caller's own stay untouched.
    return XkbKeyboard(std::unique_ptr<xkb_context, Deleter>(xkb_context_ref(context)),
                       std::unique_ptr<xkb_keymap, Deleter>(xkb_keymap_ref(keymap)));
}

// Members are initialised in the order the class declares them, so keymap_ must stay ahead of the
// states and masks there. They read keymap_.get() because the parameter has been moved from by
// then.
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
    // The call replaces the whole state rather than adding to it. The two zeros are the depressed
    // and latched layouts; group goes in as the locked one.
    xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
    // Ctrl and Alt choose no level on any common layout; leaving them out
    // keeps a letter a letter.
    const std::uint32_t without = ~(ctrlMask_ | altMask_);
    // With Ctrl at 4 and Alt at 8, a depressed mask of 5 (Shift and Ctrl) becomes 1, so Shift
    // still chooses the level. The group must match state_'s, or symbols would come from another
    // layout.
    xkb_state_update_mask(lookup_.get(), depressed & without, latched & without, locked & without, 0, 0,
                          group);
}

// Gives XKB_KEY_NoSymbol unless the key has exactly one symbol at this level.
std::uint32_t XkbKeyboard::symWithout(std::uint32_t keycode) const {
    return xkb_state_key_get_one_sym(lookup_.get(), keycode);
}

USHORT XkbKeyboard::modifierFlags() const {
    USHORT flags = 0;
    // Latched modifiers count as held, locked ones do not. The query returns a negative value for
    // a modifier the keymap lacks, hence the tests for more than 0.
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

// The key's symbol in a layout at the level the state chooses there, 0 where
// it has none or more than one.
SymInLayout symsAtLevelOf(xkb_keymap* keymap, xkb_state* state, std::uint32_t keycode) {
    // The function keeps bare pointers, so it may be called only while the keymap and the state
    // live.
    return [=](unsigned layout) -> std::uint32_t {
        // The level is asked for each layout anew, since the same modifiers can choose different
        // levels in different layouts.
        const xkb_level_index_t level = xkb_state_key_get_level(state, keycode, layout);
        const xkb_keysym_t* syms = nullptr;
        return xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &syms) == 1
                   ? syms[0]
                   : XKB_KEY_NoSymbol;
    };
}

}  // namespace

core::KeyEvent XkbKeyboard::key(std::uint32_t keycode, bool release, bool prevDown) const {
    // Ctrl+C carries KC_CTRL from state_ and still the symbol of the plain letter from lookup_.
    const KeyStroke stroke{
        .keycode = keycode,
        .sym = symWithout(keycode),
        .modifiers = modifierFlags(),
        .capsLock =
            xkb_state_mod_name_is_active(state_.get(), XKB_MOD_NAME_CAPS, XKB_STATE_MODS_EFFECTIVE) > 0,
        .release = release,
        .prevDown = prevDown,
    };
    // lookup_ goes in here too, so that the other layouts are read without Ctrl and Alt, just as
    // sym was.
    return translateKey(stroke, xkb_keymap_num_layouts_for_key(keymap_.get(), keycode),
                        symsAtLevelOf(keymap_.get(), lookup_.get(), keycode));
}

bool XkbKeyboard::capsLocked() const {
    // Asks for the lock alone, while key() takes Caps Lock in any effective form.
    return xkb_state_mod_name_is_active(state_.get(), XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
}

bool XkbKeyboard::repeats(std::uint32_t keycode) const {
    return xkb_keymap_key_repeats(keymap_.get(), keycode) != 0;
}

std::vector<HotCombination> XkbKeyboard::ctrlShiftCombinations() const {
    // Three fresh states, all in the first layout: nothing held for the names, Shift for press,
    // Shift with Caps Lock for capsPress.
    std::unique_ptr<xkb_state, Deleter> plain(xkb_state_new(keymap_.get()));
    std::unique_ptr<xkb_state, Deleter> shifted(xkb_state_new(keymap_.get()));
    xkb_state_update_mask(shifted.get(), shiftMask_, 0, 0, 0, 0, 0);
    std::unique_ptr<xkb_state, Deleter> capsShifted(xkb_state_new(keymap_.get()));
    const xkb_mod_index_t lock = xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_CAPS);
    // In a keymap without Caps Lock this state equals the shifted one.
    xkb_state_update_mask(capsShifted.get(), shiftMask_, 0, lock == XKB_MOD_INVALID ? 0 : 1u << lock, 0, 0,
                          0);
    std::vector<HotCombination> out;
    std::set<std::string> seen;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_.get());
    // xkb codes are evdev's plus 8, so the bound of 264 covers evdev codes 0 to 255.
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_.get()); code <= last && code < 8 + 256; ++code) {
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(plain.get(), code);
        // Character keys only (a Cyrillic letter too, which the platform
        // has no character for): Space, Tab and the keypad's keys carry
        // virtual keys, and a hook sees them as such.
        const char32_t ch = xkb_keysym_to_utf32(sym);
        // A symbol without a character gives 0 and falls out by the first test, as do control
        // characters. The keypad's plus does type '+', so it takes the range test to drop it.
        if (ch <= U' ' || virtualKeyOfSym(sym) != 0 || (sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_Equal)) {
            continue;
        }
        char name[64];
        // The insertion comes last so that only keys with a name are recorded. Of several keys
        // with the same unshifted symbol, the one with the lowest code is kept.
        if (xkb_keysym_get_name(sym, name, sizeof name) <= 0 || !seen.insert(name).second) {
            continue;
        }
        // With Shift, and with Shift and Caps Lock: a Latin letter in the
        // case they make where the desktop has no character for the key's own.
        auto pressAt = [&](xkb_state* state, bool capsLock) {
            // Ctrl is stated in the flags only; the state holds none, so it cannot affect the
            // symbol.
            const KeyStroke stroke{.keycode = code,
                                   .sym = xkb_state_key_get_one_sym(state, code),
                                   .modifiers = KC_SHIFT | KC_CTRL,
                                   .capsLock = capsLock};
            return translateKey(stroke, xkb_keymap_num_layouts_for_key(keymap_.get(), code),
                                symsAtLevelOf(keymap_.get(), state, code));
        };
        out.push_back({code, name, pressAt(shifted.get(), false), pressAt(capsShifted.get(), true)});
    }
    return out;
}

}  // namespace pm::presenter::keys
