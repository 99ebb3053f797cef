#include "presenter/wayland/buscontext.h"

#include <algorithm>

namespace pm::presenter::wayland {

std::unique_ptr<BusContext> BusContext::connect() {
    std::unique_ptr<BusContext> c(new BusContext());
    c->context_ = g_main_context_new();
    // Owned by this thread for good: a source attached from GDBus's own
    // thread then signals the context's wake-up descriptor.
    g_main_context_acquire(c->context_);
    {
        ContextScope scope(c->context_);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (address == nullptr) {
            return nullptr;
        }
        // A connection of our own, not the process's shared one: what it
        // delivers is ours to handle, on this context.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        if (bus == nullptr) {
            return nullptr;
        }
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        c->bus_.reset(bus);
    }
    // With no descriptor sources of its own, the context polls only its
    // wake-up descriptor.
    gint priority = 0;
    g_main_context_prepare(c->context_, &priority);
    GPollFD fds[4];
    gint timeout = 0;
    const gint n = g_main_context_query(c->context_, G_MAXINT, &timeout, fds, 4);
    g_main_context_check(c->context_, priority, fds, std::min(n, 4));
    g_main_context_dispatch(c->context_);
    if (n >= 1) {
        c->wakeFd_ = fds[0].fd;
    }
    return c;
}

BusContext::~BusContext() {
    if (bus_) {
        g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
        g_dbus_connection_close_sync(bus_.get(), nullptr, nullptr);
    }
    bus_.reset();
    if (context_ != nullptr) {
        dispatch();
        g_main_context_release(context_);
        g_main_context_unref(context_);
    }
}

void BusContext::dispatch() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
}

GVariantPtr BusContext::call(const char* service, const char* path, const char* interface, const char* method,
                             GVariant* args, const char* replyType, int timeoutMs) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus_.get(), service, path, interface, method, args,
                                    replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr,
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return GVariantPtr(reply);
}

std::string BusContext::ownerOf(const char* name) {
    GVariantPtr reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetNameOwner", g_variant_new("(s)", name), "(s)");
    if (!reply) {
        return {};
    }
    const gchar* owner = nullptr;
    g_variant_get(reply.get(), "(&s)", &owner);
    return owner;
}

bool BusContext::ownName(const char* name) {
    constexpr guint32 kDoNotQueue = 4;
    constexpr guint32 kPrimaryOwner = 1;
    GVariantPtr reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "RequestName", g_variant_new("(su)", name, kDoNotQueue), "(u)");
    guint32 result = 0;
    if (reply) {
        g_variant_get(reply.get(), "(u)", &result);
    }
    return result == kPrimaryOwner;
}

void BusContext::releaseName(const char* name) {
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
         g_variant_new("(s)", name), "(u)");
}

}  // namespace pm::presenter::wayland
