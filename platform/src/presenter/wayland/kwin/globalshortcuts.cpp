/*
 * Keeps a set of Ctrl+Shift keys registered with KDE's shortcut service and turns the service's
 * press signals into calls of one callback. bind() moves the service from the set held in bound_
 * to the wanted one by their difference, onSignal() looks a pressed action up in bound_, and
 * unbind() gives everything back. The action name made from symName ties the three together: it is
 * registered, compared with the signal's and unregistered, so it has to come out the same each
 * time.
 */
#include "presenter/wayland/kwin/globalshortcuts.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace pm::presenter::wayland {

namespace {

// Qt's modifier bits in a key code.
constexpr int kQtShift = 0x02000000;
constexpr int kQtControl = 0x04000000;
// The service sets exactly the keys given, not those it remembers.
constexpr guint32 kSetPresent = 2;
constexpr guint32 kNoAutoloading = 4;

// The service's identifier for the key, such as "ctrl-shift-a" for symName "a". Changing its form
// would leave actions registered under the old form behind.
std::string actionName(const keys::HotCombination& c) {
    return "ctrl-shift-" + c.symName;
}

std::string friendlyName(const keys::HotCombination& c) {
    return "Ctrl+Shift+" + c.symName;
}

}  // namespace

// An unknown name gives keysym 0 and so falls under the range check. For "a", 0x61 becomes 0x41,
// and with both modifier bits the result is 0x06000041.
int qtKeyCode(const keys::HotCombination& combination) {
    const xkb_keysym_t sym = xkb_keysym_from_name(combination.symName.c_str(), XKB_KEYSYM_NO_FLAGS);
    // Qt's codes for printable Latin-1 keys are the characters themselves,
    // letters in upper case.
    if (sym < 0x20 || sym > 0xff || sym == 0x7f) {
        return 0;
    }
    int key = static_cast<int>(sym);
    if (key >= 'a' && key <= 'z') {
        key = key - 'a' + 'A';
    }
    return kQtControl | kQtShift | key;
}

GlobalShortcuts::GlobalShortcuts(BusContext& bus, std::string component)
    : bus_(bus), component_(std::move(component)) {}

// The subscription holds a bare pointer to this object, so it must end here, while bus_ is still
// alive.
GlobalShortcuts::~GlobalShortcuts() {
    unbind();
}

// The strings are copied into the variant, so the locals may go. The result is a floating
// reference that the enclosing g_variant_new takes over, which is why bind() builds a new one for
// each call.
GVariant* GlobalShortcuts::actionId(const keys::HotCombination& c) const {
    // Component and action, then the names the settings show for them.
    const std::string action = actionName(c);
    const std::string friendly = friendlyName(c);
    const gchar* parts[] = {component_.c_str(), action.c_str(), component_.c_str(), friendly.c_str(),
                            nullptr};
    return g_variant_new_strv(parts, 4);
}

bool GlobalShortcuts::bind(const std::vector<keys::HotCombination>& combinations,
                           std::vector<std::string>* refused,
                           std::function<void(const keys::HotCombination&)> pressed) {
    // Without the service, the former set and callback stay as they were.
    if (bus_.ownerOf(kService).empty()) {
        return false;
    }
    pressed_ = std::move(pressed);
    if (subscription_ == 0) {
        const std::string path = "/component/" + component_;
        // GDBus delivers a signal on the context that is the thread's default when subscribing,
        // hence the scope. The subscription outlives later calls of bind() and ends in unbind().
        ContextScope scope(bus_.context());
        subscription_ = g_dbus_connection_signal_subscribe(
            bus_.bus(), kService, "org.kde.kglobalaccel.Component", "globalShortcutPressed", path.c_str(),
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &GlobalShortcuts::onSignal, this, nullptr);
    }
    auto has = [](const std::vector<keys::HotCombination>& set, const keys::HotCombination& c) {
        return std::any_of(set.begin(), set.end(),
                           [&](const keys::HotCombination& k) { return k.symName == c.symName; });
    };
    // The new keys first, then those the set no longer holds given back, so
    // that no key of both is anyone else's in between.
    std::vector<keys::HotCombination> now;
    // With a and b bound and b and c wanted, b is carried over without a call, c is registered,
    // and a is unregistered in the last loop.
    for (const keys::HotCombination& c : combinations) {
        if (has(bound_, c)) {
            now.push_back(c);
            continue;
        }
        const int code = qtKeyCode(c);
        if (code == 0 || !bus_.call(kService, "/kglobalaccel", "org.kde.KGlobalAccel", "doRegister",
                                    g_variant_new("(@as)", actionId(c)), nullptr)) {
            continue;
        }
        // Recorded before the key is asked for: the action now exists in the service, so it must
        // be unregistered later even if its key is refused.
        now.push_back(c);
        GVariantBuilder keys;
        g_variant_builder_init(&keys, G_VARIANT_TYPE("ai"));
        g_variant_builder_add(&keys, "i", code);
        GVariantPtr reply =
            bus_.call(kService, "/kglobalaccel", "org.kde.KGlobalAccel", "setShortcut",
                      g_variant_new("(@asaiu)", actionId(c), &keys, kSetPresent | kNoAutoloading), "(ai)");
        // The service leaves out a key that another component holds.
        bool got = false;
        // No reply counts as refused too, since got stays false.
        if (reply) {
            GVariantIter* iter = nullptr;
            g_variant_get(reply.get(), "(ai)", &iter);
            gint32 k = 0;
            while (g_variant_iter_next(iter, "i", &k)) {
                got = got || k == code;
            }
            g_variant_iter_free(iter);
        }
        if (!got && refused != nullptr) {
            refused->push_back(friendlyName(c));
        }
    }
    for (const keys::HotCombination& old : bound_) {
        if (!has(now, old)) {
            unregister(old);
        }
    }
    bound_ = std::move(now);
    return true;
}

void GlobalShortcuts::unregister(const keys::HotCombination& c) {
    // Gone from the service and from the user's shortcut settings.
    bus_.call(kService, "/kglobalaccel", "org.kde.KGlobalAccel", "unregister",
              g_variant_new("(ss)", component_.c_str(), actionName(c).c_str()), "(b)");
}

// May be called again without effect: the backend's destructor calls it, and then this object's
// own does.
void GlobalShortcuts::unbind() {
    if (subscription_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_.bus(), subscription_);
        subscription_ = 0;
    }
    for (const keys::HotCombination& c : bound_) {
        unregister(c);
    }
    bound_.clear();
    pressed_ = nullptr;
}

void GlobalShortcuts::onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer data) {
    auto* self = static_cast<GlobalShortcuts*>(data);
    // g_variant_get needs a matching type, so a signal of another shape is dropped first. The two
    // strings below point into parameters and are not freed.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssx)"))) {
        return;
    }
    const gchar* component = nullptr;
    const gchar* action = nullptr;
    gint64 timestamp = 0;
    g_variant_get(parameters, "(&s&sx)", &component, &action, &timestamp);
    if (self->component_ != component) {
        return;
    }
    for (const keys::HotCombination& c : self->bound_) {
        if (actionName(c) == action) {
            if (self->pressed_) {
                self->pressed_(c);
            }
            return;
        }
    }
}

}  // namespace pm::presenter::wayland
