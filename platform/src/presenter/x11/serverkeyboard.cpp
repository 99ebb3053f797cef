#include "presenter/x11/serverkeyboard.h"

#include <X11/Xlib-xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <memory>
#include <optional>

#include "presenter/keys/xkbkeyboard.h"
#include "presenter/x11/keymap.h"

namespace pm::presenter::x11 {

namespace {

struct Unref {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

std::optional<keys::XkbKeyboard> readMap(::Display* display) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                    nullptr) == 0) {
        return std::nullopt;
    }
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) {
        return std::nullopt;
    }
    std::unique_ptr<xkb_context, Unref> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) {
        return std::nullopt;
    }
    std::unique_ptr<xkb_keymap, Unref> keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    return keys::XkbKeyboard::fromMap(context.get(), keymap.get());
}

// The group of an X state, beside its eight real modifiers.
constexpr unsigned kGroupShift = 13;
constexpr unsigned kRealModifiers = 0xFF;

}  // namespace

struct ServerKeyboard::Map {
    std::optional<keys::XkbKeyboard> keyboard;
};

ServerKeyboard::ServerKeyboard(::Display* display) : display_(display), map_(std::make_unique<Map>()) {
    refresh();
}

ServerKeyboard::~ServerKeyboard() = default;

void ServerKeyboard::refresh() {
    map_->keyboard = readMap(display_);
    // Xlib learns of requests sent past it only at its next own one: until
    // then NextRequest names a serial already used, and an error trap would
    // blame the wrong request. A no-op brings it up to date, with no wait.
    XNoOp(display_);
}

core::KeyEvent ServerKeyboard::key(unsigned keycode, unsigned state, bool release, bool prevDown) {
    std::optional<keys::XkbKeyboard>& keyboard = map_->keyboard;
    if (!keyboard) {
        return keyEventFor(NoSymbol, keycode, state, release, prevDown);
    }
    keyboard->setModifiers(state & kRealModifiers, 0, 0, (state >> kGroupShift) & 3);
    return keyboard->key(keycode, release, prevDown);
}

}  // namespace pm::presenter::x11
