// A small Wayland client that logs the keys it receives: one window (app id
// "keylog", the title from its argument) and a line on standard output per
// key pressed, the modifiers held and the key's symbol, as "ctrl+shift+F1"
// or "a". The symbol is looked up without the modifiers, so Ctrl+C logs c.
// With KEYLOG_ENTERED naming a file, it makes that file when it gets the
// keyboard. Started with an activation token (XDG_ACTIVATION_TOKEN), it hands it to the
// compositor for its window, as a real program does.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Passed as user data to the listeners that need it. The registry fills in the globals, and the
// keymap event sets keymap and state together, so a null state means no keymap has arrived yet.
struct State {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wmBase = nullptr;
    xdg_activation_v1* activation = nullptr;
    std::string token;
    wl_surface* surface = nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    bool configured = false;
};

// Gives the window its content: 200 x 100 pixels of 4 bytes, so a stride of 800 and 80000 bytes of
// shared memory, all 0xFF for white. The window is mapped by the commit at the end, which must
// come after a configure has been acknowledged.
void paint(State& s) {
    const int w = 200, h = 100, stride = w * 4, size = stride * h;
    int fd = memfd_create("keylog", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) {
        return;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    std::memset(p, 0xFF, static_cast<size_t>(size));
    munmap(p, size);
    wl_shm_pool* pool = wl_shm_create_pool(s.shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, so both the pool and the
    // descriptor can go before the buffer is attached.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(s.surface, buffer, 0, 0);
    wl_surface_damage_buffer(s.surface, 0, 0, w, h);
    wl_surface_commit(s.surface);
}

void onKey(State& s, uint32_t key) {
    if (s.state == nullptr) {
        return;
    }
    // Wayland sends evdev key codes, and XKB numbers the same keys 8 higher: the A key is 30 in
    // evdev and 38 here.
    const xkb_keycode_t code = key + 8;
    std::string line;
    // Locked modifiers are left out, so a modifier is logged only while it is pressed or latched.
    const auto held = static_cast<xkb_state_component>(XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED);
    for (const char* mod : {XKB_MOD_NAME_CTRL, XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_ALT}) {
        // The call returns -1 for a modifier the keymap does not know, hence the test for more
        // than 0 and not for nonzero.
        if (xkb_state_mod_name_is_active(s.state, mod, held) > 0) {
            line += std::strcmp(mod, XKB_MOD_NAME_CTRL) == 0    ? "ctrl+"
                    : std::strcmp(mod, XKB_MOD_NAME_SHIFT) == 0 ? "shift+"
                                                                : "alt+";
        }
    }
    const xkb_keysym_t* syms = nullptr;
    // Layout 0 and level 0 give the unshifted symbol, so Shift with the A key logs "shift+a" and
    // not "shift+A". A key without a symbol there leaves syms null and logs as "?".
    xkb_keymap_key_get_syms_by_level(s.keymap, code, 0, 0, &syms);
    char name[64] = "?";
    if (syms != nullptr) {
        xkb_keysym_get_name(syms[0], name, sizeof name);
    }
    std::printf("%s%s\n", line.c_str(), name);
    // Output to a file or pipe is buffered in blocks. Without the flush, a reader waiting for a
    // key would not see its line while the client runs.
    std::fflush(stdout);
}

const wl_keyboard_listener kKeyboard{
    .keymap =
        [](void* data, wl_keyboard*, uint32_t, int fd, uint32_t size) {
            auto& s = *static_cast<State*>(data);
            char* map = static_cast<char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
            // The mapping outlives the descriptor, and closing before the check avoids a leak when
            // mmap fails.
            close(fd);
            if (map == MAP_FAILED) {
                return;
            }
            xkb_keymap* keymap = xkb_keymap_new_from_string(s.context, map, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(map, size);
            if (keymap == nullptr) {
                return;
            }
            // The compositor may send another keymap later. The old pair is released only after
            // the new one has compiled, so a bad keymap leaves the previous one in use.
            if (s.state != nullptr) {
                xkb_state_unref(s.state);
                xkb_keymap_unref(s.keymap);
            }
            s.keymap = keymap;
            s.state = xkb_state_new(keymap);
        },
    .enter =
        [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
            // A test that must know the keyboard is here names a file to be
            // made when it comes (the compositor may say a window is focused
            // a moment before its client hears so).
            if (const char* mark = std::getenv("KEYLOG_ENTERED")) {
                if (std::FILE* f = std::fopen(mark, "w")) {
                    std::fclose(f);
                }
            }
        },
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
            // Releases are ignored. Repeating a held key is left to the client at this seat
            // version, and this one does not do it, so a long press logs one line.
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
                onKey(*static_cast<State*>(data), key);
            }
        },
    .modifiers =
        [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
           uint32_t group) {
            auto& s = *static_cast<State*>(data);
            if (s.state != nullptr) {
                // Modifier state comes from the compositor and is not worked out from key events.
                // The group is passed as the locked layout, with the depressed and latched layouts
                // at 0.
                xkb_state_update_mask(s.state, depressed, latched, locked, 0, 0, group);
            }
        },
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

const wl_seat_listener kSeat{
    .capabilities =
        [](void* data, wl_seat* seat, uint32_t caps) {
            // Capabilities can be announced more than once; the static pointer keeps a second
            // announcement from creating a second keyboard, which would log each key twice.
            static wl_keyboard* keyboard = nullptr;
            if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard == nullptr) {
                keyboard = wl_seat_get_keyboard(seat);
                wl_keyboard_add_listener(keyboard, &kKeyboard, data);
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// A client that leaves pings unanswered may be treated as hung by the compositor.
const xdg_wm_base_listener kWmBase{
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_registry_listener kRegistry{
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto& s = *static_cast<State*>(data);
            if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
                // Version 4 is the first whose surfaces accept wl_surface_damage_buffer, which
                // paint calls.
                s.compositor = static_cast<wl_compositor*>(
                    wl_registry_bind(registry, name, &wl_compositor_interface, 4));
            } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
                s.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
            } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && s.seat == nullptr) {
                s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
                wl_seat_add_listener(s.seat, &kSeat, data);
            } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
                s.wmBase =
                    static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
                xdg_wm_base_add_listener(s.wmBase, &kWmBase, nullptr);
            } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
                s.activation = static_cast<xdg_activation_v1*>(
                    wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

const xdg_surface_listener kXdgSurface{
    .configure =
        [](void* data, xdg_surface* xdg, uint32_t serial) {
            auto& s = *static_cast<State*>(data);
            // The acknowledgement has to precede the commit inside paint, or the compositor
            // rejects the buffer. Later configures are only acknowledged: the window is painted
            // once and the token used once.
            xdg_surface_ack_configure(xdg, serial);
            if (!s.configured) {
                s.configured = true;
                paint(s);
                if (s.activation != nullptr && !s.token.empty()) {
                    xdg_activation_v1_activate(s.activation, s.token.c_str(), s.surface);
                }
            }
        },
};

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "keylog: no compositor\n");
        return 1;
    }
    State s;
    if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) {
        // Copied before the variable is removed, since the pointer from getenv need not stay valid
        // after that.
        s.token = token;
        ::unsetenv("XDG_ACTIVATION_TOKEN");
    }
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &s);
    // The registry announces its globals before the roundtrip completes, so a null pointer
    // afterwards means the compositor does not offer that one. The seat and activation are not
    // required for a window to appear.
    wl_display_roundtrip(display);
    if (s.compositor == nullptr || s.shm == nullptr || s.wmBase == nullptr) {
        std::fprintf(stderr, "keylog: the compositor lacks what a window needs\n");
        return 1;
    }
    s.surface = wl_compositor_create_surface(s.compositor);
    xdg_surface* xdg = xdg_wm_base_get_xdg_surface(s.wmBase, s.surface);
    xdg_surface_add_listener(xdg, &kXdgSurface, &s);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_set_title(toplevel, argc > 1 ? argv[1] : "keylog");
    xdg_toplevel_set_app_id(toplevel, "keylog");
    // This first commit carries no buffer on purpose. It asks for the initial configure, and
    // attaching a buffer before that arrives is a protocol error.
    wl_surface_commit(s.surface);
    // Everything else happens in the listeners called from here. The loop ends when the connection
    // fails, for example because sway has gone, and that still counts as a normal exit.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
