// A session-bus connection of a desktop backend's own, whose method calls
// and signals are handled on the presenter's thread: they are queued on a
// main context that this thread owns, and its wake-up descriptor is waited
// on beside the display's.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace pm::presenter::wayland {

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct GVariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

class BusContext {
  public:
    // Empty when there is no session bus.
    static std::unique_ptr<BusContext> connect();
    ~BusContext();
    BusContext(const BusContext&) = delete;
    BusContext& operator=(const BusContext&) = delete;

    GDBusConnection* bus() const { return bus_.get(); }
    GMainContext* context() const { return context_; }
    // Readable when something waits to be handled on the context.
    int fd() const { return wakeFd_; }
    // Handles everything that is waiting, without blocking.
    void dispatch();

    // A call and its answer (empty on an error or after timeoutMs).
    GVariantPtr call(const char* service, const char* path, const char* interface, const char* method,
                     GVariant* args, const char* replyType, int timeoutMs = 2000);
    // The unique name that owns a name on the bus; empty when nobody does.
    std::string ownerOf(const char* name);
    // Takes a well-known name, without waiting in a queue for it.
    bool ownName(const char* name);
    void releaseName(const char* name);

  private:
    BusContext() = default;
    std::unique_ptr<GDBusConnection, GObjectUnref> bus_;
    GMainContext* context_ = nullptr;
    int wakeFd_ = -1;
};

// Makes the context the thread's default while it lives, so that
// subscriptions and exported objects made meanwhile are handled on it.
class ContextScope {
  public:
    explicit ContextScope(GMainContext* context) : context_(context) {
        g_main_context_push_thread_default(context_);
    }
    ~ContextScope() { g_main_context_pop_thread_default(context_); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

  private:
    GMainContext* context_;
};

}  // namespace pm::presenter::wayland
