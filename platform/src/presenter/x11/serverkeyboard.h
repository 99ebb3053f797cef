// The X server's keyboard map in the keyboard map below the presenters, so
// that X keys become WM_CHARs the very way Wayland's do.
//
// The map is read through the XKB extension on the display's own connection
// and read again when the server announces another (another layout, a
// remapped key, another keyboard). An X key event carries the modifiers and
// the group it was typed with; they are the map's state for that key.
#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "core/input.h"

namespace pm::presenter::x11 {

class ServerKeyboard {
  public:
    explicit ServerKeyboard(::Display* display);
    ~ServerKeyboard();
    ServerKeyboard(const ServerKeyboard&) = delete;
    ServerKeyboard& operator=(const ServerKeyboard&) = delete;

    // Reads the server's map again.
    void refresh();
    // The WM_CHAR of a key code at an X state (its group included): pressed
    // (prevDown for an automatic repeat) or released. Without a map (a
    // server without XKB) a key is its scan code alone.
    core::KeyEvent key(unsigned keycode, unsigned state, bool release, bool prevDown);

  private:
    // Held apart: XKBlib's headers take the map's class name for a macro.
    struct Map;
    ::Display* display_;
    std::unique_ptr<Map> map_;
};

}  // namespace pm::presenter::x11
