// A keyboard map of xkbcommon's in the platform's keyboard model.
//
// The host hands over its map (as text, the way Wayland sends it, or as the X
// server's XKB map), or the default one is built from the environment's layout
// names; key codes are xkb's and X's (evdev's plus 8). The modifier state
// follows the host's, and each key becomes the WM_CHAR that the platform's
// keyboard gives: the KC_ flags of the modifiers held, the scan code (the
// evdev code, which is the PC keyboard's), the character in the desktop's code
// page and the virtual key for keys that have one. With Ctrl or Alt held a
// letter keeps its character: the symbol is looked up as if they were not
// held, so no control code is made. Nothing here knows the display protocol.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/input.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace pm::presenter::keys {

// One Ctrl+Shift combination of a character key: the name of the symbol its
// key gives unshifted (as compositors' key bindings name keys) and the
// WM_CHAR its press with Ctrl and Shift makes, without and with Caps Lock
// (which turns a letter's case back: Ctrl+Shift+A types 'a').
struct HotCombination {
    std::uint32_t keycode = 0;
    std::string symName;
    core::KeyEvent press;
    core::KeyEvent capsPress;
};

class XkbKeyboard {
  public:
    // From a map in xkb's text format; empty when it does not compile.
    static std::optional<XkbKeyboard> fromText(std::string_view keymap);
    // The default map for the layout that XKB_DEFAULT_LAYOUT and its
    // siblings name (the US layout when none is named).
    static std::optional<XkbKeyboard> fromDefaults();
    // A map that a display server's own keyboard gave; this keeps its own
    // references to both.
    static std::optional<XkbKeyboard> fromMap(xkb_context* context, xkb_keymap* keymap);

    XkbKeyboard(XkbKeyboard&&) noexcept;
    XkbKeyboard& operator=(XkbKeyboard&&) noexcept;
    ~XkbKeyboard();

    // The host's modifier state, as Wayland's modifiers event gives it (an X
    // event's modifiers count as held, its group as locked).
    void setModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                      std::uint32_t group);
    // The WM_CHAR of a key pressed (prevDown for an automatic repeat) or
    // released at the present modifier state.
    core::KeyEvent key(std::uint32_t keycode, bool release, bool prevDown) const;
    // KC_SHIFT, KC_CTRL and KC_ALT for the modifiers held now, for keys and
    // the mouse alike.
    USHORT modifierFlags() const;
    // Whether Caps Lock is on in the host's state.
    bool capsLocked() const;
    // Whether the map lets the key repeat when held.
    bool repeats(std::uint32_t keycode) const;
    // Every character key with Ctrl and Shift, each symbol name once, in key
    // code order.
    std::vector<HotCombination> ctrlShiftCombinations() const;

  private:
    struct Deleter {
        void operator()(xkb_context* c) const;
        void operator()(xkb_keymap* k) const;
        void operator()(xkb_state* s) const;
    };
    XkbKeyboard(std::unique_ptr<xkb_context, Deleter> context, std::unique_ptr<xkb_keymap, Deleter> keymap);
    std::uint32_t symWithout(std::uint32_t keycode) const;

    std::unique_ptr<xkb_context, Deleter> context_;
    std::unique_ptr<xkb_keymap, Deleter> keymap_;
    // The host's state, and the same less Ctrl and Alt for the symbol.
    std::unique_ptr<xkb_state, Deleter> state_;
    std::unique_ptr<xkb_state, Deleter> lookup_;
    std::uint32_t ctrlMask_ = 0;
    std::uint32_t altMask_ = 0;
    std::uint32_t shiftMask_ = 0;
};

}  // namespace pm::presenter::keys
