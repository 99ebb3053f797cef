// A pointer of the test's own on the virtual-pointer protocol: moves to a
// point of the 1024x768 output and clicks there, or drags from there.
//   wlpointer X Y click
//   wlpointer X Y drag DX DY
// Each step is its own frame, with a round trip between, as a hand is slower
// than the compositor.
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

// Wayland pointer events carry evdev button codes.
constexpr std::uint32_t kButtonLeft = 0x110;
// Sent with each move as the range of its coordinates: x 512 of 1024 is the middle of the output,
// whatever its real size.
constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;

// Filled by the registry listener. The manager stays null when the compositor does not offer the
// protocol.
struct Globals {
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

// libwayland keeps a pointer to the listener and does not copy it, so it must live as long as the
// registry; here it lives as long as the program.
const wl_registry_listener kRegistry{
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
                // Bound at version 1, whatever higher version the compositor announces.
                static_cast<Globals*>(data)->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// Event times are 32-bit milliseconds from no fixed start. The cast lets them wrap after about
// 49.7 days, and the steady clock does not jump when the system time is set.
std::uint32_t now() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

// Exits with 2 for too few arguments, 1 when there is no compositor or no virtual pointer
// protocol, and 0 when every step has been sent.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wlpointer X Y click | X Y drag DX DY\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    // The listener is added before the round trip, because the globals are announced during it.
    // After it, a null manager means the protocol is not there.
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(display);
    if (g.manager == nullptr) {
        std::fprintf(stderr, "wlpointer: no virtual pointers here\n");
        return 1;
    }
    // No seat is named, so the choice is the compositor's.
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, nullptr);
    // The frame ends the group of events, the round trip sends it and waits until the compositor
    // has handled it, and the pause gives the client under the pointer time to react.
    auto step = [&] {
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    auto moveTo = [&](long x, long y) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), static_cast<uint32_t>(x),
                                                static_cast<uint32_t>(y), kWidth, kHeight);
        step();
    };
    auto button = [&](bool down) {
        zwlr_virtual_pointer_v1_button(
            pointer, now(), kButtonLeft,
            down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        step();
    };
    const long x = std::atol(argv[1]);
    const long y = std::atol(argv[2]);
    const std::string what = argv[3];
    // The pointer must be at the point before the button goes down, or the press would land
    // elsewhere.
    moveTo(x, y);
    button(true);
    // Six arguments are the program's name, X, Y, "drag", DX and DY. With anything else the press
    // and release make a click.
    if (what == "drag" && argc == 6) {
        const long dx = std::atol(argv[4]);
        const long dy = std::atol(argv[5]);
        // Five moves with the button held. Multiplying before dividing makes the last one land
        // exactly on the target: DX 7 gives the offsets 1, 2, 4, 5 and 7.
        for (int i = 1; i <= 5; ++i) {
            moveTo(x + dx * i / 5, y + dy * i / 5);
        }
    }
    button(false);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(g.manager);
    wl_registry_destroy(registry);
    // The destroy requests are only queued until now; the round trip sends them before the
    // connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
