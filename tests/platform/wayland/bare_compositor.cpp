// A compositor that offers wl_compositor and nothing else: no xdg_wm_base
// and no wl_shm, so no client can show a window on it. It prints its socket's
// name (in $XDG_RUNTIME_DIR) and serves until it is ended.
#include <wayland-server.h>

#include <cstdio>

int main() {
    wl_display* display = wl_display_create();
    if (display == nullptr) {
        return 1;
    }
    const char* socket = wl_display_add_socket_auto(display);
    if (socket == nullptr) {
        std::fprintf(stderr, "bare_compositor: no socket\n");
        return 1;
    }
    wl_global_create(display, &wl_compositor_interface, 4, nullptr,
                     [](wl_client* client, void*, uint32_t version, uint32_t id) {
                         wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
                     });
    std::printf("%s\n", socket);
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
