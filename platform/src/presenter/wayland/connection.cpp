#include "presenter/wayland/connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace pm::presenter::wayland {

namespace {

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

const xdg_wm_base_listener kWmBaseListener{
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_output_listener kOutputListener{
    .geometry =
        [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
           int32_t) {
            static_cast<Output*>(data)->x = x;
            static_cast<Output*>(data)->y = y;
        },
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            if (flags & WL_OUTPUT_MODE_CURRENT) {
                static_cast<Output*>(data)->width = width;
                static_cast<Output*>(data)->height = height;
            }
        },
    .done =
        [](void* data, wl_output*) {
            auto* o = static_cast<Output*>(data);
            o->connection->outputChanged(*o);
        },
    .scale = [](void* data, wl_output*,
                int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener kXdgOutputListener{
    .logical_position =
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            auto* o = static_cast<Output*>(data);
            o->logicalX = x;
            o->logicalY = y;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
            auto* o = static_cast<Output*>(data);
            o->hasLogical = true;
            o->logicalWidth = width;
            o->logicalHeight = height;
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

}  // namespace

OutputRect Output::rect() const {
    if (hasLogical) {
        return OutputRect{logicalX, logicalY, logicalWidth, logicalHeight};
    }
    return OutputRect{x, y, width / scale, height / scale};
}

void Connection::describe(Output& output) {
    if (outputManager_ != nullptr && output.xdgOutput == nullptr) {
        output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager_, output.output);
        zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
    }
}

std::vector<OutputRect> Connection::outputRects() const {
    std::vector<OutputRect> out;
    for (const auto& o : outputs_) {
        out.push_back(o->rect());
    }
    return out;
}

void Connection::onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                          std::uint32_t version) {
    auto* self = static_cast<Connection*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        self->compositor_ = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        self->shm_ = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        self->wmBase_ = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(self->wmBase_, &kWmBaseListener, nullptr);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
        // The first seat is the user's; a second one is rare and gets nothing of ours.
        self->seat_ = bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        static const wl_seat_listener seatListener{
            .capabilities =
                [](void* connection, wl_seat*, std::uint32_t caps) {
                    auto* c = static_cast<Connection*>(connection);
                    c->seatCapabilities_ = caps;
                    if (c->seatListener_) {
                        c->seatListener_(caps);
                    }
                },
            .name = [](void*, wl_seat*, const char*) {},
        };
        wl_seat_add_listener(self->seat_, &seatListener, self);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->connection = self;
        output->name = name;
        output->output = bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        self->describe(*output);
        self->outputs_.push_back(std::move(output));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        self->outputManager_ =
            bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
        // The outputs announced before it.
        for (auto& o : self->outputs_) {
            self->describe(*o);
        }
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        self->decorations_ = bind<zxdg_decoration_manager_v1>(
            registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        self->activation_ = bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        self->foreignToplevelsName_ = name;
        self->foreignToplevelsVersion_ = version;
    }
}

void Connection::onGlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
    auto* self = static_cast<Connection*>(data);
    const auto at = std::find_if(self->outputs_.begin(), self->outputs_.end(),
                                 [name](const std::unique_ptr<Output>& o) { return o->name == name; });
    if (at == self->outputs_.end()) {
        return;
    }
    // Told while the list still holds the output whole, before it goes.
    if (self->outputGoneListener_) {
        self->outputGoneListener_((*at)->output);
    }
    if ((*at)->xdgOutput != nullptr) {
        zxdg_output_v1_destroy((*at)->xdgOutput);
    }
    wl_output_destroy((*at)->output);
    self->outputs_.erase(at);
}

std::unique_ptr<Connection> Connection::open(const char* name, std::string* why) {
    wl_display* display = wl_display_connect(name);
    if (display == nullptr) {
        *why = "cannot connect to the Wayland compositor";
        return nullptr;
    }
    std::unique_ptr<Connection> c(new Connection());
    c->display_ = display;
    c->registry_ = wl_display_get_registry(display);
    static const wl_registry_listener listener{.global = &Connection::onGlobal,
                                               .global_remove = &Connection::onGlobalRemove};
    wl_registry_add_listener(c->registry_, &listener, c.get());
    // The globals, then what binding them sent (the outputs' scales and places).
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        *why = "the Wayland compositor did not answer";
        return nullptr;
    }
    if (c->wmBase_ == nullptr) {
        *why = "the Wayland compositor offers no xdg_wm_base, so no window can be shown";
        return nullptr;
    }
    if (c->shm_ == nullptr || c->compositor_ == nullptr) {
        *why = "the Wayland compositor offers no wl_shm, so no window can be drawn";
        return nullptr;
    }
    return c;
}

Connection::~Connection() {
    for (auto& o : outputs_) {
        if (o->xdgOutput != nullptr) {
            zxdg_output_v1_destroy(o->xdgOutput);
        }
        wl_output_destroy(o->output);
    }
    if (outputManager_ != nullptr) {
        zxdg_output_manager_v1_destroy(outputManager_);
    }
    if (foreignToplevels_ != nullptr) {
        zwlr_foreign_toplevel_manager_v1_destroy(foreignToplevels_);
    }
    if (activation_ != nullptr) {
        xdg_activation_v1_destroy(activation_);
    }
    if (decorations_ != nullptr) {
        zxdg_decoration_manager_v1_destroy(decorations_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (wmBase_ != nullptr) {
        xdg_wm_base_destroy(wmBase_);
    }
    if (shm_ != nullptr) {
        wl_shm_destroy(shm_);
    }
    if (compositor_ != nullptr) {
        wl_compositor_destroy(compositor_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (display_ != nullptr) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

void Connection::setSeatListener(std::function<void(std::uint32_t)> listener) {
    seatListener_ = std::move(listener);
    if (seatListener_) {
        seatListener_(seatCapabilities_);
    }
}

zwlr_foreign_toplevel_manager_v1* Connection::bindForeignToplevels() {
    if (foreignToplevels_ == nullptr && foreignToplevelsName_ != 0) {
        foreignToplevels_ = bind<zwlr_foreign_toplevel_manager_v1>(
            registry_, foreignToplevelsName_, &zwlr_foreign_toplevel_manager_v1_interface,
            foreignToplevelsVersion_, 3);
    }
    return foreignToplevels_;
}

int Connection::fd() const {
    return wl_display_get_fd(display_);
}

Output* Connection::findOutput(wl_output* output) const {
    for (const auto& o : outputs_) {
        if (o->output == output) {
            return o.get();
        }
    }
    return nullptr;
}

bool Connection::flush() {
    if (lost_) {
        return false;
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        lost_ = true;
    }
    return !lost_;
}

bool Connection::dispatchPending() {
    if (lost_) {
        return false;
    }
    // Reads what the socket holds without waiting, then dispatches it.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            lost_ = true;
            return false;
        }
    }
    flush();
    pollfd p{fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        if (wl_display_read_events(display_) < 0) {
            lost_ = true;
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) {
        lost_ = true;
        return false;
    }
    return flush();
}

bool Connection::roundtrip() {
    if (lost_ || wl_display_roundtrip(display_) < 0) {
        lost_ = true;
    }
    return !lost_;
}

}  // namespace pm::presenter::wayland
