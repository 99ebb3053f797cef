// Types keys on KWin as a user's keyboard would, through KWin's fake-input
// protocol: each argument a key with the modifiers held for it, as
// "ctrl+shift+g", "Return" or "x" (xkb's names, looked up in the US
// layout). Exits 0 once KWin has taken every key.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

// Bound by global() during the first roundtrip in main; still null afterwards means the compositor
// doesn't offer the protocol in a usable version.
org_kde_kwin_fake_input* fakeInput = nullptr;

// Key requests exist from version 4 of the protocol on. Binding exactly 4 also works with a
// compositor that announces a newer one.
void global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}
// libwayland calls through the listener table, so this slot needs a function even though removals
// don't matter here.
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{global, globalRemove};

// The evdev code of the key whose first level is this symbol.
int codeOf(xkb_keymap* keymap, const std::string& name) {
    const xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol) {
        return -1;
    }
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); ++k) {
        const xkb_keysym_t* syms = nullptr;
        // Only the first layout's unshifted level is compared, so a symbol that needs Shift isn't
        // found: name the base key and hold shift for it.
        if (xkb_keymap_key_get_syms_by_level(keymap, k, 0, 0, &syms) > 0 && syms[0] == sym) {
            // XKB keycodes are the evdev codes plus 8: x is 53 in the keymap and 45 for the
            // protocol.
            return static_cast<int>(k) - 8;
        }
    }
    return -1;
}

void key(wl_display* display, int code, bool pressed) {
    org_kde_kwin_fake_input_keyboard_key(
        fakeInput, static_cast<std::uint32_t>(code),
        pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // Waits until the compositor has processed the request, so keys go out one at a time and none
    // is pending at exit.
    wl_display_roundtrip(display);
}

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "fakekeys: no Wayland display\n");
        return 2;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    // The registry's globals arrive during this roundtrip; the check below would find nothing
    // without it.
    wl_display_roundtrip(display);
    if (fakeInput == nullptr) {
        std::fprintf(stderr, "fakekeys: no org_kde_kwin_fake_input of version 4\n");
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "fakekeys", "tests type keys");
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string combo = argv[i];
        std::vector<int> held;
        // Cuts one modifier off the front per pass: "ctrl+shift+g" leaves "shift+g", then "g". A
        // plus sign in first place isn't taken as a separator.
        for (std::size_t plus; (plus = combo.find('+')) != std::string::npos && plus > 0;) {
            const std::string mod = combo.substr(0, plus);
            combo.erase(0, plus + 1);
            // Any prefix other than ctrl or shift is held as left Alt.
            held.push_back(mod == "ctrl" ? KEY_LEFTCTRL : mod == "shift" ? KEY_LEFTSHIFT : KEY_LEFTALT);
        }
        const int code = codeOf(keymap, combo);
        // Checked before a modifier goes down, so an unknown key leaves nothing held. The
        // remaining arguments are still typed, and the exit status stays 2.
        if (code < 0) {
            std::fprintf(stderr, "fakekeys: no key %s\n", combo.c_str());
            status = 2;
            continue;
        }
        for (int m : held) {
            key(display, m, true);
        }
        key(display, code, true);
        key(display, code, false);
        // Released in reverse order, the last modifier pressed first.
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            key(display, *it, false);
        }
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    // Disconnecting doesn't flush, so this sends what is still buffered.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
