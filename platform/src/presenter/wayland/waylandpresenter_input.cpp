/*
 * Turns the seat's keyboard and pointer events into the desktop's keys, mouse actions and
 * activation. The listener tables hand each event to a presenter method, which counts it in
 * events_ and updates the shared seat state: focus, serials, held keys and pointer position. Keys
 * and their repeats are queued in typedAhead_ and go out from deliverTypedAhead as the program
 * becomes ready, while mouse actions are delivered at once. Keyboard focus is only noted by the
 * handlers and takes effect in applyKeyboardFocus. A press on a title bar or size border is first
 * delivered, then may be handed to the compositor as a move or resize.
 */
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/desktop.h"
#include "core/from_presenter.h"
#include "core/hostwindow.h"
#include "core/metrics.h"
#include "core/queue.h"
#include "presenter/wayland/waylandpresenter.h"
#include "xdg-shell-client-protocol.h"

// The seat's input for the Wayland presenter: the keyboard (its map, the
// keys typed ahead, our own repeat) and the pointer (clicks, double clicks,
// and the moves and sizes the compositor does for our frames).
namespace pm::presenter::wayland {

namespace {

// Linux's button codes (linux/input-event-codes.h).
constexpr std::uint32_t kButtonLeft = 0x110;
constexpr std::uint32_t kButtonRight = 0x111;

core::Window* coreWindow(HWND hwnd) {
    return core::desktop().find(hwnd);
}

// The data pointer is the presenter passed as this to the add_listener calls in onCapabilities.
WaylandPresenter* self(void* data) {
    return static_cast<WaylandPresenter*>(data);
}

// The lambdas capture nothing, so they convert to the plain function pointers the C library wants.
// The array of keys already down on enter is ignored, so such a key does not start repeating here.
const wl_keyboard_listener kKeyboardListener{
    .keymap =
        [](void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
            if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
                self(data)->onKeymap(fd, size);
            }
            // The descriptor is ours once received, so it is closed for every format, including
            // those not read. onKeymap has finished with its mapping by then.
            close(fd);
        },
    .enter = [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface,
                wl_array*) { self(data)->onKeyboardEnter(serial, surface); },
    .leave = [](void* data, wl_keyboard*, std::uint32_t,
                wl_surface* surface) { self(data)->onKeyboardLeave(surface); },
    .key =
        [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t time, std::uint32_t key,
           std::uint32_t state) {
            self(data)->onKey(serial, time, key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
        },
    .modifiers = [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                    std::uint32_t locked,
                    std::uint32_t group) { self(data)->onModifiers(depressed, latched, locked, group); },
    .repeat_info = [](void* data, wl_keyboard*, std::int32_t rate,
                      std::int32_t delay) { self(data)->onRepeatInfo(rate, delay); },
};

// Coordinates arrive as 24.8 fixed point: a raw 2688 is 2688 / 256 = 10.5 pixels. The wheel and
// frame entries do nothing but have to be there, because libwayland aborts when an event arrives
// for a null entry.
const wl_pointer_listener kPointerListener{
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            self(data)->onPointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .leave = [](void* data, wl_pointer*, std::uint32_t,
                wl_surface* surface) { self(data)->onPointerLeave(surface); },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t time, wl_fixed_t x, wl_fixed_t y) {
            self(data)->onPointerMotion(time, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
           std::uint32_t state) {
            self(data)->onButton(serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

}  // namespace

// --- the keyboard ----------------------------------------------------------------------------

void WaylandPresenter::onCapabilities(std::uint32_t caps) {
    ++events_;
    wl_seat* seat = connection_->seat();
    // The event carries the full set of capabilities, not a change, so the null pointers tell what
    // is new. A repeated event with the same set adds no second listener.
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && wlKeyboard_ == nullptr) {
        wlKeyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(wlKeyboard_, &kKeyboardListener, this);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && wlKeyboard_ != nullptr) {
        wl_keyboard_release(wlKeyboard_);
        wlKeyboard_ = nullptr;
        // The focus is dropped here rather than left to a leave event. applyKeyboardFocus then
        // falls back on the compositor's window list.
        keyboardFocus_ = nullptr;
        focusChangePending_ = true;
    }
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && wlPointer_ == nullptr) {
        wlPointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(wlPointer_, &kPointerListener, this);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && wlPointer_ != nullptr) {
        wl_pointer_release(wlPointer_);
        wlPointer_ = nullptr;
        pointerFocus_ = nullptr;
    }
}

void WaylandPresenter::onKeymap(int fd, std::uint32_t size) {
    ++events_;
    // mmap refuses a length of zero. Here, as on a failed map or an unusable text, the keyboard
    // already loaded stays in use.
    if (size == 0) {
        return;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
        return;
    }
    // The text ends with a NUL that is not part of the map.
    std::string_view text(static_cast<const char*>(map), size);
    if (!text.empty() && text.back() == '\0') {
        text.remove_suffix(1);
    }
    // The text is a view into the mapping, so the keyboard has to be built before munmap.
    if (auto keyboard = keys::XkbKeyboard::fromText(text)) {
        keyboard_ = std::move(keyboard);
    }
    munmap(map, size);
}

void WaylandPresenter::onKeyboardEnter(std::uint32_t serial, wl_surface* surface) {
    ++events_;
    lastInputSerial_ = serial;
    // Activation waits for applyKeyboardFocus, which looks at the latest focus only. A leave and
    // an enter between two of our windows, both read before it runs, thus become one change.
    keyboardFocus_ = surface;
    focusChangePending_ = true;
}

void WaylandPresenter::onKeyboardLeave(wl_surface* surface) {
    ++events_;
    // A leave for a surface that no longer has the focus must not clear the newer one.
    if (keyboardFocus_ == surface) {
        keyboardFocus_ = nullptr;
        focusChangePending_ = true;
    }
    // Releases that happen while another client has the keyboard are not reported to us, so a key
    // kept here would seem held, and repeat, without end. Keys already in typedAhead_ stay queued.
    held_.clear();
    repeat_.reset();
}

void WaylandPresenter::onModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                   std::uint32_t group) {
    ++events_;
    if (keyboard_) {
        keyboard_->setModifiers(depressed, latched, locked, group);
    }
}

void WaylandPresenter::onRepeatInfo(std::int32_t rate, std::int32_t delay) {
    ++events_;
    // Negative values become 0, and a rate of 0 keeps onKey from starting a repeat.
    repeatRate_ = std::max(rate, 0);
    repeatDelay_ = std::max(delay, 0);
}

void WaylandPresenter::onKey(std::uint32_t serial, std::uint32_t time, std::uint32_t key, bool pressed) {
    ++events_;
    lastInputSerial_ = serial;
    if (pressed) {
        lastPressSerial_ = serial;
    }
    lastInputTime_ = time;
    if (!keyboard_ || surfaces_->findSurface(keyboardFocus_) == nullptr) {
        return;
    }
    // An evdev key of 30 becomes 38, for instance. held_ and repeat_ both use this shifted code.
    const std::uint32_t code = key + 8;  // xkb's key codes are evdev's plus 8
    if (pressed) {
        // Indexing adds a missing key as false, so a first press reports the key as up before, and
        // a second press without a release reports it as down.
        const bool prevDown = held_[code];
        held_[code] = true;
        // The key is translated now, with the modifiers in force as it arrives. By the time it is
        // delivered they may have changed.
        typedAhead_.push_back({keyboard_->key(code, false, prevDown), time});
        // The newest repeating key takes over from the one before. A key that does not repeat
        // leaves a running repeat alone.
        if (repeatRate_ > 0 && keyboard_->repeats(code)) {
            repeat_ =
                Repeat{code, std::chrono::steady_clock::now() + std::chrono::milliseconds(repeatDelay_)};
        }
    } else {
        held_.erase(code);
        typedAhead_.push_back({keyboard_->key(code, true, false), time});
        // Only the repeating key's own release stops the repeat. With A held and then B, letting
        // go of A leaves B repeating, and letting go of B does not bring A back.
        if (repeat_ && repeat_->keycode == code) {
            repeat_.reset();
        }
    }
}

void WaylandPresenter::repeatDue() {
    // Wayland leaves repeating a held key to the client, at the rate and
    // after the delay the compositor gives.
    if (!repeat_ || !keyboard_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The default rate of 25 gives 40 ms, and 30 gives 33 after integer division. Above 1000 the
    // interval is 0, and the count of 8 is what ends the loop below.
    const auto interval = std::chrono::milliseconds(1000 / std::max(repeatRate_, 1));
    int made = 0;
    // Catches up on missed repeats, at most 8 a call. At 40 ms and 100 ms late, it makes those due
    // 100, 60 and 20 ms ago, and the next falls 20 ms ahead. At 400 ms late it makes 8, is still
    // 80 ms behind, and starts afresh from now.
    while (repeat_->next <= now && made < 8) {
        // A repeat has no event of its own, so it carries the time of the last input event.
        typedAhead_.push_back({keyboard_->key(repeat_->keycode, false, true), lastInputTime_});
        repeat_->next += interval;
        ++made;
    }
    if (repeat_->next <= now) {
        repeat_->next = now + interval;  // the program fell behind: no burst of repeats
    }
    if (made > 0) {
        ++events_;
    }
}

void WaylandPresenter::deliverTypedAhead() {
    core::Desktop& d = core::desktop();
    while (!typedAhead_.empty()) {
        // Looked up again for each key, since the one just delivered may have moved the focus.
        // With no focus window the active window is asked instead.
        core::Window* w = d.find(d.focus() != NULLHANDLE ? d.focus() : d.active());
        if (w != nullptr && !core::isHostWindow(*w)) {
            core::MessageQueue* queue = d.queue(w->hmq);
            // A queue that still holds messages ends the delivery for now, and the remaining keys
            // keep their order for a later call. With no window, or another client's, there is no
            // such wait.
            if (queue != nullptr && !queue->empty()) {
                return;  // the program is still busy with an earlier key
            }
        }
        // Copied before pop_front destroys the entry, and taken off first so that the key is no
        // longer queued while deliverKey runs.
        const TypedKey typed = typedAhead_.front();
        typedAhead_.pop_front();
        core::InputTimeScope input(typed.time);
        core::deliverKey(typed.key);
    }
}

void WaylandPresenter::applyKeyboardFocus() {
    if (!focusChangePending_) {
        return;
    }
    // Cleared before the early returns below, so a change that is turned down is not tried again
    // until the focus changes once more.
    focusChangePending_ = false;
    HWND hwnd = NULLHANDLE;
    if (Surface* s = surfaces_->findSurface(keyboardFocus_)) {
        if (s->kind == SurfaceKind::Popup) {
            return;  // a menu's grab: the window it opened from stays active
        }
        hwnd = s->hwnd;
        if (!core::acceptsInput(hwnd)) {
            return;  // the owner of a modal dialog is not made active
        }
        // A menu open from this window has the activation while the keyboard
        // stays on the window (a grab does not move it): news of the focus
        // that merely confirms the window must not close the menu.
        const Surface* active = surfaces_->find(core::desktop().active());
        if (active != nullptr && active->kind == SurfaceKind::Popup && active->parent == hwnd) {
            return;
        }
    } else if (auto it = hosts_.find(activeHost_); it != hosts_.end()) {
        // The keyboard is on no surface of ours, so the other client's window recorded as active
        // is taken.
        hwnd = it->second;
    } else if (Surface* own = activeOwnSurface()) {
        // No keyboard to tell us (none plugged in): the compositor's list says.
        hwnd = own->hwnd;
    }
    if (core::desktop().active() == hwnd) {
        return;
    }
    core::FromPresenter scope;
    // The handle is still null when none of the three sources gave a window, and then the desktop
    // is left with no active window.
    core::activateFromPresenter(hwnd);
}

// --- the pointer ------------------------------------------------------------------------------

POINTL WaylandPresenter::screenPoint(const Surface& s, double x, double y) const {
    // The desktop counts y upwards from the bottom, the surface downwards from the top. For a
    // window placed at y 100 with height 200, surface y 0 is 100 + 200 - 1 - 0 = 299, and 199.5 is
    // 100. floor keeps a point just left of the edge outside: -0.5 becomes -1, where a plain cast
    // would give 0.
    return POINTL{s.placed.x + static_cast<LONG>(std::floor(x)),
                  s.placed.y + s.placed.cy - 1 - static_cast<LONG>(std::floor(y))};
}

void WaylandPresenter::onPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y) {
    ++events_;
    pointerFocus_ = surface;
    pointerX_ = x;
    pointerY_ = y;
    pointerEnterSerial_ = serial;
    // The release that ends a compositor's move may not reach us, so a new enter ends that state
    // too.
    movingByCompositor_ = false;
    // The cursor is undefined after each enter until the client sets it, and the request must
    // carry that enter's serial.
    if (cursorTheme_ != nullptr && wlPointer_ != nullptr) {
        if (wl_cursor* cursor = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
            cursor != nullptr && cursor->image_count > 0) {
            // Only the first image is used, so an animated cursor stands still.
            wl_cursor_image* image = cursor->images[0];
            wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(image), 0, 0);
            wl_surface_damage_buffer(cursorSurface_, 0, 0, static_cast<int>(image->width),
                                     static_cast<int>(image->height));
            wl_surface_commit(cursorSurface_);
            wl_pointer_set_cursor(wlPointer_, serial, cursorSurface_, static_cast<int>(image->hotspot_x),
                                  static_cast<int>(image->hotspot_y));
        }
    }
}

void WaylandPresenter::onPointerLeave(wl_surface* surface) {
    ++events_;
    if (pointerFocus_ == surface) {
        pointerFocus_ = nullptr;
    }
}

void WaylandPresenter::onPointerMotion(std::uint32_t time, double x, double y) {
    ++events_;
    // Stored even when no move is delivered, because button events carry no position and onButton
    // and startMoveResize read it from here.
    pointerX_ = x;
    pointerY_ = y;
    Surface* s = surfaces_->findSurface(pointerFocus_);
    if (s == nullptr || movingByCompositor_) {
        return;
    }
    core::InputTimeScope input(time);
    POINTL p = screenPoint(*s, x, y);
    core::deliverMouse(core::MouseAction::Move, p.x, p.y, keyboard_ ? keyboard_->modifierFlags() : 0);
}

void WaylandPresenter::onButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                                bool pressed) {
    ++events_;
    Surface* s = surfaces_->findSurface(pointerFocus_);
    // Other buttons are dropped before the serials and the time are recorded, so they leave no
    // trace in that state.
    if (s == nullptr || (button != kButtonLeft && button != kButtonRight)) {
        return;
    }
    lastInputSerial_ = serial;
    lastInputTime_ = time;
    if (pressed) {
        lastPressSerial_ = serial;
    }
    // While the compositor moves or sizes the window, button events go no further. A release ends
    // that state, a press keeps it.
    if (movingByCompositor_) {
        movingByCompositor_ = pressed;
        return;
    }
    core::InputTimeScope input(time);
    const POINTL p = screenPoint(*s, pointerX_, pointerY_);
    const USHORT flags = keyboard_ ? keyboard_->modifierFlags() : 0;
    core::MouseAction action;
    if (button == kButtonLeft) {
        if (!pressed) {
            action = core::MouseAction::Button1Up;
        } else {
            const auto limit = static_cast<std::uint32_t>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
            const LONG near = WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK);
            // The unsigned difference holds when the clock wraps: 5 after 0xFFFFFFFB is 10 ms. A
            // press that made a double click cannot begin another, so four quick presses in one
            // place give down, double, down, double.
            const bool twice = !lastWasDoubleClick_ && time - lastClickTime_ <= limit &&
                               std::abs(p.x - lastClickX_) <= near && std::abs(p.y - lastClickY_) <= near;
            action = twice ? core::MouseAction::Button1DoubleClick : core::MouseAction::Button1Down;
            lastWasDoubleClick_ = twice;
            lastClickTime_ = time;
            lastClickX_ = p.x;
            lastClickY_ = p.y;
        }
    } else {
        action = pressed ? core::MouseAction::Button2Down : core::MouseAction::Button2Up;
    }
    // The target and the top-level handle are taken before delivery, which may move or destroy
    // windows. The surface is then looked up again by its handle, since s may be gone.
    const HWND target = core::windowAtPoint(p.x, p.y);
    const HWND top = s->hwnd;
    core::deliverMouse(action, p.x, p.y, flags);
    // Only a plain first press starts a move or resize. A double click on the title bar is left to
    // the program.
    if (action == core::MouseAction::Button1Down && target != NULLHANDLE) {
        if (Surface* again = surfaces_->find(top)) {
            startMoveResize(*again, target, serial);
        }
    }
}

// Returns true when the compositor has taken over the drag. The serial must be that of the press,
// or the compositor may ignore the request. A target destroyed during delivery, or one not
// accepting input, is turned down here.
bool WaylandPresenter::startMoveResize(Surface& s, HWND target, std::uint32_t serial) {
    core::Window* w = coreWindow(target);
    core::Window* frame = coreWindow(s.hwnd);
    if (s.toplevel == nullptr || w == nullptr || frame == nullptr || !core::acceptsInput(target) ||
        connection_->seat() == nullptr) {
        return false;
    }
    if (w->isClass(WC_TITLEBAR)) {
        movingByCompositor_ = true;
        xdg_toplevel_move(s.toplevel, connection_->seat(), serial);
        return true;
    }
    // The border belongs to the frame itself, so a press on a child window, or on a frame without
    // a size border, starts no resize.
    if (target != s.hwnd || !frame->hasStyle(FS_SIZEBORDER)) {
        return false;
    }
    // Which edge or corner of the size border, from the surface's own
    // coordinates (y down).
    const double border = static_cast<double>(core::kSizeBorder) + 4;
    const bool left = pointerX_ < border;
    const bool right = pointerX_ >= static_cast<double>(frame->cx) - border;
    const bool top = pointerY_ < border;
    const bool bottom = pointerY_ >= static_cast<double>(frame->cy) - border;
    std::uint32_t edges = 0;
    // The edges are bit flags, and a corner is the two combined: bottom 2 and left 4 make 6.
    // Opposite edges together are not valid, so on a frame too small to part them top wins over
    // bottom and left over right.
    edges |= top ? XDG_TOPLEVEL_RESIZE_EDGE_TOP : bottom ? XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM : 0;
    edges |= left ? XDG_TOPLEVEL_RESIZE_EDGE_LEFT : right ? XDG_TOPLEVEL_RESIZE_EDGE_RIGHT : 0;
    // The press was on the frame but inside its border.
    if (edges == 0) {
        return false;
    }
    // From here onButton and onPointerMotion hold the pointer's events back, until a release or a
    // new enter.
    movingByCompositor_ = true;
    xdg_toplevel_resize(s.toplevel, connection_->seat(), serial, edges);
    return true;
}

}  // namespace pm::presenter::wayland
