/*
 * Keeps one Wayland surface per platform window and brings its pixels to the screen. A surface
 * starts bare; showing it adds an xdg role and commits without a buffer, and the configure event
 * that answers allows the first draw. Later paints go from update to draw, which copies from the
 * window's pixel store into whichever of two shared buffers is free, or notes the area as pending
 * for drawPending. The listeners carry the address of the Surfaces object and find the window by
 * its proxy, so that object must stay in place while surfaces exist.
 */
#include "presenter/wayland/surfaces.h"

#include <wayland-client.h>

#include <algorithm>

#include "presenter/wayland/connection.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace pm::presenter::wayland {

namespace {

// Gives the smallest rectangle around both, including what lies between: {0, 0, 10, 10} and {90,
// 90, 100, 100} make {0, 0, 100, 100}. Without a first one the second is the result.
RECTL unite(const std::optional<RECTL>& a, const RECTL& b) {
    if (!a) {
        return b;
    }
    return RECTL{std::min(a->xLeft, b.xLeft), std::min(a->yBottom, b.yBottom), std::max(a->xRight, b.xRight),
                 std::max(a->yTop, b.yTop)};
}

// Buffer rectangles here run y down: yBottom is the first row, yTop one past the last.
RECTL wholeBuffer(const Surface& s) {
    // The pixel store is kept unscaled: 300x200 pixels at scale 2 give {0, 0, 600, 400}.
    return RECTL{0, 0, s.pixels.width() * s.scale, s.pixels.height() * s.scale};
}

}  // namespace

// The protocols' listeners, which reach the private parts of Surfaces.
struct SurfaceListeners {
    static Surfaces* owner(void* data) { return static_cast<Surfaces*>(data); }

    // Records whether the compositor or the user chose the size, then passes a new size to
    // onSize_. Nothing is resized here: placed and the pixels change only through place.
    static void toplevelConfigure(void* data, xdg_toplevel* toplevel, int32_t width, int32_t height,
                                  wl_array* states) {
        Surfaces* self = owner(data);
        for (auto& [hwnd, s] : self->byHwnd_) {
            if (s->toplevel != toplevel) {
                continue;
            }
            // A size the layout imposes is the compositor's, not the user's.
            bool laidOut = false;
            // The array's size is in bytes, its entries are 32-bit state numbers.
            const auto* state = static_cast<const std::uint32_t*>(states->data);
            for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
                // The four tiled states have consecutive numbers, so one range test covers them.
                laidOut = laidOut || state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED ||
                          state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN ||
                          (state[i] >= XDG_TOPLEVEL_STATE_TILED_LEFT &&
                           state[i] <= XDG_TOPLEVEL_STATE_TILED_BOTTOM);
            }
            // A width or height of 0 leaves the size to the client, so it does not count as a
            // change.
            const bool resized = width > 0 && height > 0 && (width != s->placed.cx || height != s->placed.cy);
            // Only the first imposed size saves the window's own. A window of 800x600 maximised to
            // 1920x1080 keeps 800x600 in own, and a further imposed size does not overwrite it;
            // the first configure without such a state clears it.
            if (laidOut && resized && !s->own) {
                s->own = s->placed;
            } else if (!laidOut) {
                s->own.reset();
            }
            if (resized && s->kind != SurfaceKind::Dialog && self->onSize_) {
                self->onSize_(*s, width, height);
            }
            // The walk ends after the callback, so a handler that destroys the window does not
            // leave the loop on an erased entry.
            return;
        }
    }
    // Closing is only a request: the surface stays until the handler hides or destroys it.
    static void toplevelClose(void* data, xdg_toplevel* toplevel) {
        Surfaces* self = owner(data);
        for (auto& [hwnd, s] : self->byHwnd_) {
            if (s->toplevel == toplevel && self->onClose_) {
                self->onClose_(*s);
                return;
            }
        }
    }
    // The place the compositor settled on is not taken over; placed keeps the one the platform
    // asked for.
    static void popupConfigure(void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) {}
    // Sent when the compositor dismisses the pop-up, for instance on a click outside a grabbing
    // one.
    static void popupDone(void* data, xdg_popup* popup) {
        Surfaces* self = owner(data);
        for (auto& [hwnd, s] : self->byHwnd_) {
            if (s->popup == popup && self->onClose_) {
                self->onClose_(*s);
                return;
            }
        }
    }
    static void surfaceEnter(void* data, wl_surface* surface, wl_output* output) {
        Surfaces* self = owner(data);
        if (Surface* s = self->findSurface(surface)) {
            // Each output is held once, so that a single leave or removal takes it out fully.
            if (std::find(s->outputs.begin(), s->outputs.end(), output) == s->outputs.end()) {
                s->outputs.push_back(output);
            }
            self->followOutputs(*s);
        }
    }
    static void surfaceLeave(void* data, wl_surface* surface, wl_output* output) {
        Surfaces* self = owner(data);
        if (Surface* s = self->findSurface(surface)) {
            std::erase(s->outputs, output);
            self->followOutputs(*s);
        }
    }
};

namespace {

// Events of no interest still get an empty handler: libwayland aborts the program when an event
// arrives for a null one.
const xdg_toplevel_listener kToplevelListener{
    .configure = &SurfaceListeners::toplevelConfigure,
    .close = &SurfaceListeners::toplevelClose,
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};
const xdg_popup_listener kPopupListener{
    .configure = &SurfaceListeners::popupConfigure,
    .popup_done = &SurfaceListeners::popupDone,
    .repositioned = [](void*, xdg_popup*, uint32_t) {},
};
const wl_surface_listener kSurfaceListener{
    .enter = &SurfaceListeners::surfaceEnter,
    .leave = &SurfaceListeners::surfaceLeave,
};

}  // namespace

void Surfaces::onConfigure(void* data, xdg_surface* xdg, std::uint32_t serial) {
    auto* self = static_cast<Surfaces*>(data);
    // The acknowledgement must come before the commit that draw makes, since that commit is the
    // answer to this configure.
    xdg_surface_ack_configure(xdg, serial);
    for (auto& [hwnd, s] : self->byHwnd_) {
        if (s->xdg == xdg) {
            s->configured = true;
            // Only the first configure of a role draws the whole window, which maps it. Later ones
            // leave the content as it is; a new size reaches the pixels through place.
            if (!s->drawn) {
                self->draw(*s, wholeBuffer(*s));
            }
            return;
        }
    }
}

Surfaces::Surfaces(Connection& connection, std::string appId)
    : connection_(connection), appId_(std::move(appId)) {
    // An output's scale changes under the windows on it, which get no
    // enter or leave for that.
    connection_.setOutputListener([this](const Output& changed) {
        for (auto& [hwnd, s] : byHwnd_) {
            if (std::find(s->outputs.begin(), s->outputs.end(), changed.output) != s->outputs.end()) {
                followOutputs(*s);
            }
        }
    });
    connection_.setOutputGoneListener([this](wl_output* gone) {
        for (auto& [hwnd, s] : byHwnd_) {
            if (std::erase(s->outputs, gone) != 0) {
                followOutputs(*s);
            }
        }
    });
}

Surfaces::~Surfaces() {
    // Both callbacks hold this object's address, and the connection may outlive it.
    connection_.setOutputListener(nullptr);
    connection_.setOutputGoneListener(nullptr);
    // Pop-ups before the windows they open from.
    while (!byHwnd_.empty()) {
        // The search starts afresh each time because destroy erases an entry from the map.
        auto it = std::find_if(byHwnd_.begin(), byHwnd_.end(),
                               [](const auto& p) { return p.second->kind == SurfaceKind::Popup; });
        destroy(it != byHwnd_.end() ? it->first : byHwnd_.begin()->first);
    }
}

// The surface gets no role here and so stays off the screen until show. The reference stays valid
// until destroy, since the map owns the Surface through a pointer.
Surface& Surfaces::create(HWND hwnd, SurfaceKind kind, HWND parent, const Placement& at) {
    auto s = std::make_unique<Surface>();
    s->hwnd = hwnd;
    s->kind = kind;
    s->parent = parent;
    s->placed = at;
    s->pixels.resize(std::max<LONG>(at.cx, 0), std::max<LONG>(at.cy, 0), 0xC0C0C0);
    s->surface = wl_compositor_create_surface(connection_.compositor());
    wl_surface_add_listener(s->surface, &kSurfaceListener, this);
    Surface& out = *s;
    byHwnd_[hwnd] = std::move(s);
    return out;
}

void Surfaces::destroy(HWND hwnd) {
    auto it = byHwnd_.find(hwnd);
    if (it == byHwnd_.end()) {
        return;
    }
    Surface& s = *it->second;
    // The role objects must go before the wl_surface they were made from.
    dropRole(s);
    s.buffers = {};
    wl_surface_destroy(s.surface);
    byHwnd_.erase(it);
}

Surface* Surfaces::find(HWND hwnd) {
    auto it = byHwnd_.find(hwnd);
    return it == byHwnd_.end() ? nullptr : it->second.get();
}

const Surface* Surfaces::find(HWND hwnd) const {
    auto it = byHwnd_.find(hwnd);
    return it == byHwnd_.end() ? nullptr : it->second.get();
}

Surface* Surfaces::findSurface(wl_surface* surface) {
    for (auto& [hwnd, s] : byHwnd_) {
        if (s->surface == surface) {
            return s.get();
        }
    }
    return nullptr;
}

void Surfaces::setTitle(Surface& s, std::string_view utf8) {
    s.title = std::string(utf8);
    if (s.toplevel != nullptr) {
        xdg_toplevel_set_title(s.toplevel, s.title.c_str());
    }
}

// Equal minimum and maximum sizes keep the user from resizing a dialog. It must run again whenever
// placed changes size, or the old limits would hold.
void Surfaces::applyFixedSize(Surface& s) {
    if (s.toplevel != nullptr && s.kind == SurfaceKind::Dialog && s.placed.cx > 0 && s.placed.cy > 0) {
        xdg_toplevel_set_min_size(s.toplevel, s.placed.cx, s.placed.cy);
        xdg_toplevel_set_max_size(s.toplevel, s.placed.cx, s.placed.cy);
    }
}

void Surfaces::place(Surface& s, const Placement& at) {
    const bool resized = at.cx != s.placed.cx || at.cy != s.placed.cy;
    s.placed = at;
    // A move alone is just remembered: xdg-shell has no request by which a client places its
    // toplevel.
    if (!resized) {
        return;
    }
    s.pixels.resize(std::max<LONG>(at.cx, 0), std::max<LONG>(at.cy, 0), 0xC0C0C0);
    // The old buffers have the old size. Dropping them makes draw create new ones, which start
    // wholly stale; nothing is drawn here.
    s.buffers = {};
    s.stale = {};
    if (s.xdg != nullptr && at.cx > 0 && at.cy > 0) {
        xdg_surface_set_window_geometry(s.xdg, 0, 0, at.cx, at.cy);
        applyFixedSize(s);
    }
    // A hidden pop-up has no role, so this does not bring it onto the screen.
    if (s.popup != nullptr) {
        // A pop-up's size and place are its positioner's: a new one is a new pop-up.
        hide(s);
        show(s, 0);
    }
}

// Without a size only the wish to be shown is noted, because xdg-shell refuses an empty window. A
// surface that already has a role keeps it, and the serial is then unused; 0 means no grab.
void Surfaces::show(Surface& s, std::uint32_t popupGrabSerial) {
    s.shown = true;
    if (s.xdg == nullptr && s.placed.cx > 0 && s.placed.cy > 0) {
        makeRole(s, popupGrabSerial);
    }
}

void Surfaces::hide(Surface& s) {
    s.shown = false;
    dropRole(s);
}

void Surfaces::makeRole(Surface& s, std::uint32_t popupGrabSerial) {
    Surface* parent = find(s.parent);
    if (s.kind == SurfaceKind::Popup && (parent == nullptr || parent->xdg == nullptr)) {
        return;  // a pop-up needs the window it opens from on the screen
    }
    s.xdg = xdg_wm_base_get_xdg_surface(connection_.wmBase(), s.surface);
    static const xdg_surface_listener listener{.configure = &Surfaces::onConfigure};
    xdg_surface_add_listener(s.xdg, &listener, this);
    if (s.kind == SurfaceKind::Popup) {
        xdg_positioner* positioner = xdg_wm_base_create_positioner(connection_.wmBase());
        xdg_positioner_set_size(positioner, s.placed.cx, s.placed.cy);
        // Where the pop-up stands in the platform's placement, as seen from
        // the top left of the window it opens from.
        const LONG dx = s.placed.x - parent->placed.x;
        // The distance between the two upper edges, counted downwards. A parent at y 100 and 600
        // high has its top at 700; a pop-up at y 450 and 200 high has its top at 650, so it opens
        // 50 below.
        const LONG dy = (parent->placed.y + parent->placed.cy) - (s.placed.y + s.placed.cy);
        // A one-pixel anchor with top-left anchor and bottom-right gravity puts the pop-up's upper
        // left corner exactly at dx, dy.
        xdg_positioner_set_anchor_rect(positioner, dx, dy, 1, 1);
        xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
        xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
        // Near a screen edge the compositor may slide the pop-up either way or flip it vertically
        // instead of cutting it off.
        xdg_positioner_set_constraint_adjustment(positioner,
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                     XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y |
                                                     XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);
        s.popup = xdg_surface_get_popup(s.xdg, parent->xdg, positioner);
        xdg_positioner_destroy(positioner);
        xdg_popup_add_listener(s.popup, &kPopupListener, this);
        // A grab must be asked for before the pop-up is mapped, so it comes ahead of the commit
        // below.
        if (popupGrabSerial != 0 && connection_.seat() != nullptr) {
            xdg_popup_grab(s.popup, connection_.seat(), popupGrabSerial);
        }
    } else {
        s.toplevel = xdg_surface_get_toplevel(s.xdg);
        xdg_toplevel_add_listener(s.toplevel, &kToplevelListener, this);
        // A title set while the window had no role was only stored; it is sent now.
        if (!s.title.empty()) {
            xdg_toplevel_set_title(s.toplevel, s.title.c_str());
        }
        xdg_toplevel_set_app_id(s.toplevel, appId_.c_str());
        if (parent != nullptr && parent->toplevel != nullptr) {
            xdg_toplevel_set_parent(s.toplevel, parent->toplevel);
        }
        applyFixedSize(s);
        if (connection_.decorations() != nullptr) {
            // Our frame is drawn by the platform, as on every other desktop.
            s.decoration =
                zxdg_decoration_manager_v1_get_toplevel_decoration(connection_.decorations(), s.toplevel);
            zxdg_toplevel_decoration_v1_set_mode(s.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        }
    }
    xdg_surface_set_window_geometry(s.xdg, 0, 0, s.placed.cx, s.placed.cy);
    // This commit must carry no buffer: it asks for the first configure, and attaching one earlier
    // is a protocol error.
    wl_surface_commit(s.surface);
}

// Takes the objects down from the inside out: decoration before toplevel, toplevel or pop-up
// before xdg_surface. Another order is a protocol error. The wl_surface and the pixels stay, so
// show can build a new role on them.
void Surfaces::dropRole(Surface& s) {
    if (s.xdg == nullptr) {
        return;
    }
    if (s.decoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(s.decoration);
        s.decoration = nullptr;
    }
    if (s.toplevel != nullptr) {
        xdg_toplevel_destroy(s.toplevel);
        s.toplevel = nullptr;
    }
    if (s.popup != nullptr) {
        xdg_popup_destroy(s.popup);
        s.popup = nullptr;
    }
    xdg_surface_destroy(s.xdg);
    s.xdg = nullptr;
    // A surface takes a role again only without a buffer.
    wl_surface_attach(s.surface, nullptr, 0, 0);
    wl_surface_commit(s.surface);
    // The next role has to wait for its own configure, which then draws everything; that makes the
    // pending area needless.
    s.configured = false;
    s.drawn = false;
    s.pending.reset();
}

void Surfaces::update(Surface& s, const RECTL& area) {
    // The platform's y runs up; the buffer's rows run down.
    const LONG h = s.pixels.height();
    // Clips to the window, then scales. With a height of 200 and scale 2, an area from y 150 to
    // 180 becomes rows 40 to 100: (200 - 180) * 2 and (200 - 150) * 2.
    RECTL buffer{std::max<LONG>(area.xLeft, 0) * s.scale, std::max<LONG>(h - area.yTop, 0) * s.scale,
                 std::min<LONG>(area.xRight, s.pixels.width()) * s.scale,
                 std::min<LONG>(h - area.yBottom, h) * s.scale};
    if (buffer.xRight <= buffer.xLeft || buffer.yTop <= buffer.yBottom) {
        return;
    }
    draw(s, buffer);
}

// The pixel store keeps its size, only the buffers grow or shrink, so they are dropped. Before the
// first configure there is nothing to redraw: the first draw uses the new scale.
void Surfaces::setScale(Surface& s, int scale) {
    if (scale == s.scale || scale < 1 || scale > 8) {
        return;
    }
    s.scale = scale;
    s.buffers = {};
    s.stale = {};
    if (s.configured) {
        draw(s, wholeBuffer(s));
    }
}

// The largest scale wins: a window across outputs of scale 1 and 2 is drawn at 2. With no known
// output the last scale stays.
void Surfaces::followOutputs(Surface& s) {
    int scale = 0;
    for (wl_output* output : s.outputs) {
        if (const Output* o = connection_.findOutput(output)) {
            scale = std::max(scale, o->scale);
        }
    }
    if (scale > 0) {
        setScale(s, scale);
    }
}

void Surfaces::drawPending() {
    for (auto& [hwnd, s] : byHwnd_) {
        if (s->pending) {
            RECTL area = *s->pending;
            // Cleared before drawing, because draw sets it again when the area still has to wait.
            s->pending.reset();
            draw(*s, area);
        }
    }
}

// Copies an area, given in buffer rows, into a free buffer and commits it. Without a configure, or
// with both buffers busy, the area joins pending; nothing here retries, so drawPending must run
// after the compositor's events are dispatched.
void Surfaces::draw(Surface& s, const RECTL& bufferArea) {
    if (!s.configured || s.pixels.width() <= 0 || s.pixels.height() <= 0) {
        s.pending = unite(s.pending, bufferArea);
        return;
    }
    // An area that waited may be from before the window was made smaller.
    const RECTL whole = wholeBuffer(s);
    const RECTL area{std::max(bufferArea.xLeft, whole.xLeft), std::max(bufferArea.yBottom, whole.yBottom),
                     std::min(bufferArea.xRight, whole.xRight), std::min(bufferArea.yTop, whole.yTop)};
    if (area.xRight <= area.xLeft || area.yTop <= area.yBottom) {
        return;
    }
    const int width = static_cast<int>(s.pixels.width()) * s.scale;
    const int height = static_cast<int>(s.pixels.height()) * s.scale;
    std::size_t i = 0;
    // A slot without a buffer counts as free, so the second buffer is made only once the first is
    // busy.
    while (i < s.buffers.size() && s.buffers[i] && s.buffers[i]->busy()) {
        ++i;
    }
    if (i == s.buffers.size()) {
        s.pending = unite(s.pending, area);  // both on the screen: once one comes back
        return;
    }
    if (!s.buffers[i]) {
        s.buffers[i] = ShmBuffer::create(connection_.shm(), width, height);
        if (!s.buffers[i]) {
            return;
        }
        // A new buffer holds none of the window yet, so the first copy has to cover all of it.
        s.stale[i] = wholeBuffer(s);
    }
    ShmBuffer& b = *s.buffers[i];
    // The buffer also lacks what was painted while the other one was used. If rows 0 to 10 went to
    // the other and rows 20 to 30 are new, rows 0 to 30 are copied.
    const RECTL copy = unite(s.stale[i], area);
    const int scale = s.scale;
    for (LONG y = copy.yBottom; y < copy.yTop; ++y) {
        // Integer division repeats each pixel: at scale 2, rows 6 and 7 both come from row 3.
        const graphics::Pixel* from = s.pixels.row(y / scale);
        std::uint32_t* to = b.row(static_cast<int>(y));
        for (LONG x = copy.xLeft; x < copy.xRight; ++x) {
            to[x] = from[x / scale];
        }
    }
    s.stale[i].reset();
    // This buffer is now up to date; the other one falls behind by the new area.
    s.stale[1 - i] = unite(s.stale[1 - i], area);
    wl_surface_attach(s.surface, b.buffer(), 0, 0);
    wl_surface_set_buffer_scale(s.surface, scale);
    // What the other buffer showed differs only where this update painted.
    wl_surface_damage_buffer(s.surface, area.xLeft, area.yBottom, area.xRight - area.xLeft,
                             area.yTop - area.yBottom);
    // Attach, scale and damage take effect together here, so the compositor does not see a buffer
    // with the wrong scale.
    wl_surface_commit(s.surface);
    b.setBusy();
    s.drawn = true;
}

}  // namespace pm::presenter::wayland
