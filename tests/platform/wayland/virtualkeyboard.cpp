/*
 * Types on a Wayland compositor through its virtual-keyboard protocol. The constructor finds the
 * seat and the keyboard manager, creates a keyboard and gives it the US key map; if a step fails,
 * keyboard_ stays null. The typing methods do not check for that, so ready() must be true before
 * they are called. They send keys and modifier state as separate requests, and capsLocked_ goes
 * into each modifier state sent.
 */
#include "virtualkeyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace swaytest {

namespace {

// The US map's modifier bits, as xkbcommon numbers them.
constexpr std::uint32_t kShiftMask = 1u << 0;
constexpr std::uint32_t kLockMask = 1u << 1;
constexpr std::uint32_t kControlMask = 1u << 2;

// Filled by the registry's listener during the constructor's first round trip; what the compositor
// does not announce stays null.
struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

const wl_registry_listener kRegistry{
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto& g = *static_cast<Globals*>(data);
            // The first seat announced is kept, and later ones are passed over.
            if (std::strcmp(interface, wl_seat_interface.name) == 0 && g.seat == nullptr) {
                g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
                g.keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
                    wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// The US map as text in a memory file, which the protocol hands over.
bool sendKeymap(zwp_virtual_keyboard_v1* keyboard) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{nullptr, nullptr, "us", nullptr, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    bool sent = false;
    if (char* text =
            keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr) {
        // The terminating null counts as part of the map's size.
        const size_t size = std::strlen(text) + 1;
        int fd = memfd_create("test-keymap", MFD_CLOEXEC);
        // A new memory file is empty, and writing to a mapping beyond its end would kill the
        // process, so it gets its size first.
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0) {
            // Shared, so that the bytes land in the file itself; a private mapping would leave it
            // full of zeros.
            void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                std::memcpy(p, text, size);
                munmap(p, size);
                zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                               static_cast<uint32_t>(size));
                sent = true;
            }
        }
        if (fd >= 0) {
            // libwayland duplicates the descriptor when the request is queued, so ours can go
            // before anything is sent.
            close(fd);
        }
        std::free(text);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return sent;
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(const std::string& socket) {
    display_ = wl_display_connect(socket.c_str());
    if (display_ == nullptr) {
        return;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &kRegistry, &g);
    // The listener writes to g, a local, in here. The registry is destroyed before the constructor
    // returns, so nothing writes to it later.
    wl_display_roundtrip(display_);
    if (g.keyboards != nullptr && g.seat != nullptr) {
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
        // The protocol takes no keys before a key map, so a keyboard without one is dropped and
        // ready() says no.
        if (!sendKeymap(keyboard_)) {
            zwp_virtual_keyboard_v1_destroy(keyboard_);
            keyboard_ = nullptr;
        }
        wl_display_roundtrip(display_);
    }
    if (g.keyboards != nullptr) {
        zwp_virtual_keyboard_manager_v1_destroy(g.keyboards);
    }
    if (g.seat != nullptr) {
        wl_seat_destroy(g.seat);
    }
    wl_registry_destroy(registry);
}

VirtualKeyboard::~VirtualKeyboard() {
    if (keyboard_ != nullptr) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    }
    if (display_ != nullptr) {
        // ctrlShift() only flushes; this waits until the compositor has handled the last keys and
        // the destroy request before the connection closes.
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
}

void VirtualKeyboard::toggleCapsLock() {
    key(kCapsLock, true);
    // Still the old lock. The flag turns after the release, so from unlocked the locked mask goes
    // 0, then 2.
    modifiers(0);
    key(kCapsLock, false);
    capsLocked_ = !capsLocked_;
    modifiers(0);
    wl_display_roundtrip(display_);
}

// The mask follows each modifier key: 4 with Ctrl, 5 with Shift added, then 4 and 0 as they are
// let go. The key itself goes down and up while it is 5.
void VirtualKeyboard::ctrlShift(std::uint32_t code) {
    key(kCtrl, true);
    modifiers(kControlMask);
    key(kShift, true);
    modifiers(kControlMask | kShiftMask);
    key(code, true);
    key(code, false);
    key(kShift, false);
    modifiers(kControlMask);
    key(kCtrl, false);
    modifiers(0);
    wl_display_flush(display_);
}

void VirtualKeyboard::key(std::uint32_t code, bool down) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so the time starts again from 0 about every 49.7 days.
    zwp_virtual_keyboard_v1_key(keyboard_, static_cast<uint32_t>(ms.count()), code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void VirtualKeyboard::modifiers(std::uint32_t depressed) {
    // The lock stays in the locked mask for as long as it is on, as a
    // keyboard's state is sent.
    zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, 0, capsLocked_ ? kLockMask : 0, 0);
}

}  // namespace swaytest
