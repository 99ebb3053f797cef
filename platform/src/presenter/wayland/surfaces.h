// The desktop's own top-level windows on the compositor: frames, dialogs and
// message boxes as xdg_toplevels, menus as xdg_popups of the window they
// open from, each drawn from its framebuffer into wl_shm buffers.
//
// Wayland gives a client no place on the screen: the platform's placement
// of each window stays what the desktop says, and a point on a surface
// means the point of the platform's screen at that place of the window.
// The compositor chooses the size of a window only when it says so (a
// tiling layout, an interactive resize); dialogs ask for a fixed size, so
// that tiling compositors float them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/framebuffer.h"
#include "pmwin.h"
#include "presenter/wayland/shm.h"

struct wl_callback;
struct wl_output;
struct wl_surface;
struct xdg_popup;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace pm::presenter::wayland {

class Connection;

enum class SurfaceKind { Normal, Dialog, Popup };

struct Placement {
    LONG x = 0, y = 0, cx = 0, cy = 0;  // the platform's: lower left corner, size
};

struct Surface {
    HWND hwnd = NULLHANDLE;
    SurfaceKind kind = SurfaceKind::Normal;
    HWND parent = NULLHANDLE;  // the window a dialog belongs to, or a pop-up opens from
    Placement placed;
    // The program's own placement while the compositor lays the window out
    // at a size of its choosing (tiled, maximised, full screen).
    std::optional<Placement> own;
    graphics::Framebuffer pixels;
    std::string title;
    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    xdg_popup* popup = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    bool shown = false;       // the desktop shows it
    bool configured = false;  // the compositor has configured its role
    bool drawn = false;       // a buffer has been committed since it was shown
    int scale = 1;
    // The outputs the compositor shows the surface on: its scale is the largest of theirs.
    std::vector<wl_output*> outputs;
    std::array<std::unique_ptr<ShmBuffer>, 2> buffers;
    // Per buffer: the area (buffer pixels, y down) its pixels still lack.
    std::array<std::optional<RECTL>, 2> stale;
    // An area waiting for a free buffer, in buffer pixels, y down.
    std::optional<RECTL> pending;
};

class Surfaces {
  public:
    // A size the compositor chose (a tiling layout, the user resizing it):
    // the desktop's window takes it.
    using SizeListener = std::function<void(Surface&, LONG cx, LONG cy)>;
    // The compositor closed a pop-up (a click outside it), or asked a window
    // to close (its close button, a key of the compositor's).
    using CloseListener = std::function<void(Surface&)>;

    Surfaces(Connection& connection, std::string appId);
    ~Surfaces();
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;

    void setSizeListener(SizeListener listener) { onSize_ = std::move(listener); }
    void setCloseListener(CloseListener listener) { onClose_ = std::move(listener); }

    Surface& create(HWND hwnd, SurfaceKind kind, HWND parent, const Placement& at);
    void destroy(HWND hwnd);
    Surface* find(HWND hwnd);
    const Surface* find(HWND hwnd) const;
    Surface* findSurface(wl_surface* surface);

    void setTitle(Surface& s, std::string_view utf8);
    void place(Surface& s, const Placement& at);
    // Shows the window (gives its surface a role), or hides it (takes the role
    // away: an xdg surface that showed once cannot be unmapped otherwise).
    void show(Surface& s, std::uint32_t popupGrabSerial);
    void hide(Surface& s);
    // New pixels in an area (the window's own coordinates, the platform's way up).
    void update(Surface& s, const RECTL& area);
    // The integer scale of the outputs the window is on.
    void setScale(Surface& s, int scale);
    // The largest scale of the outputs the surface is on now; it keeps its
    // scale while it is on none (hidden, or between two).
    void followOutputs(Surface& s);
    // Draws what waited for a free buffer.
    void drawPending();

  private:
    void makeRole(Surface& s, std::uint32_t popupGrabSerial);
    void dropRole(Surface& s);
    void applyFixedSize(Surface& s);
    void draw(Surface& s, const RECTL& bufferArea);
    static void onConfigure(void* data, xdg_surface* xdg, std::uint32_t serial);

    Connection& connection_;
    std::string appId_;
    std::map<HWND, std::unique_ptr<Surface>> byHwnd_;
    SizeListener onSize_;
    CloseListener onClose_;

    friend struct SurfaceListeners;
};

}  // namespace pm::presenter::wayland
