// The connection to the compositor and the globals the presenter uses.
//
// Opening binds what the compositor offers and makes one round trip, so
// that what it lacks is known at once: without xdg_wm_base or wl_shm no
// window can be shown, and open says which is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "presenter/wayland/screenlayout.h"

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct xdg_activation_v1;
struct xdg_wm_base;
struct zwlr_foreign_toplevel_manager_v1;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace pm::presenter::wayland {

class Connection;

struct Output {
    Connection* connection = nullptr;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    int x = 0;  // the output's place in the layout, as wl_output tells it
    int y = 0;
    int width = 0;  // the current mode, in the output's pixels
    int height = 0;
    // Where the compositor lays the output out, in logical pixels, when it
    // says (xdg_output): with a fractional scale only this is exact.
    bool hasLogical = false;
    int logicalX = 0;
    int logicalY = 0;
    int logicalWidth = 0;
    int logicalHeight = 0;

    // The output in the layout, logical pixels: what xdg_output says, else
    // the mode divided by the integer scale.
    OutputRect rect() const;
};

class Connection {
  public:
    // Empty with why set when there is no compositor, or one that cannot
    // show our windows.
    static std::unique_ptr<Connection> open(const char* name, std::string* why);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return display_; }
    int fd() const;
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    wl_seat* seat() const { return seat_; }
    zxdg_decoration_manager_v1* decorations() const { return decorations_; }
    xdg_activation_v1* activation() const { return activation_; }
    // The compositor's window list, bound on first use: it announces every
    // window at once, and the one who binds it must be listening by then.
    bool offersForeignToplevels() const { return foreignToplevelsName_ != 0; }
    zwlr_foreign_toplevel_manager_v1* bindForeignToplevels();
    zwlr_foreign_toplevel_manager_v1* foreignToplevels() const { return foreignToplevels_; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
    std::vector<OutputRect> outputRects() const;
    Output* findOutput(wl_output* output) const;

    // An output changed (its scale, mode or place), told once the
    // compositor has said all of the change.
    void setOutputListener(std::function<void(const Output&)> listener) {
        outputListener_ = std::move(listener);
    }
    // An output is about to go: whoever kept its wl_output lets go of it,
    // since a later output may be given the same address.
    void setOutputGoneListener(std::function<void(wl_output*)> listener) {
        outputGoneListener_ = std::move(listener);
    }
    void outputChanged(const Output& output) const {
        if (outputListener_) {
            outputListener_(output);
        }
    }

    // The seat's capabilities (WL_SEAT_CAPABILITY_), told now and at every
    // change: they come once the seat is bound, before anyone could listen.
    void setSeatListener(std::function<void(std::uint32_t)> listener);

    // The connection failed (the compositor went, or a protocol error).
    bool lost() const { return lost_; }
    void setLost() { lost_ = true; }
    // Reads and dispatches what has arrived without blocking; false once lost.
    bool dispatchPending();
    bool flush();
    bool roundtrip();

  private:
    Connection() = default;
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void describe(Output& output);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wl_seat* seat_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* foreignToplevels_ = nullptr;
    std::uint32_t foreignToplevelsName_ = 0;
    std::uint32_t foreignToplevelsVersion_ = 0;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::uint32_t seatCapabilities_ = 0;
    std::function<void(std::uint32_t)> seatListener_;
    std::function<void(const Output&)> outputListener_;
    std::function<void(wl_output*)> outputGoneListener_;
    bool lost_ = false;
};

}  // namespace pm::presenter::wayland
