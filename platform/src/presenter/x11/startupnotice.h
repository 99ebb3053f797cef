// The end of a launch that a launcher announced. A menu or launcher that
// starts the program passes a startup id (DESKTOP_STARTUP_ID) and shows a
// busy cursor until the program says it is up. The id goes on the first
// window the program shows (_NET_STARTUP_ID, whose time lets the window
// manager bring it up in front), and once that window is mapped a
// "remove" message on the root window ends the launch. The id is taken out
// of the program's environment at once: programs it starts get ids of
// their own, never this used one.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <string_view>

namespace pm::presenter::x11 {

class StartupNotice {
  public:
    // Takes the id from the environment (and removes it there).
    static StartupNotice fromEnvironment();
    explicit StartupNotice(std::string id) : id_(std::move(id)) {}

    // Whether a launch is still to be completed.
    bool pending() const { return !id_.empty() && !done_; }
    // Before the window is mapped: names the launch on it.
    void tag(::Display* display, ::Window window) const;
    // After it is mapped: the launch is complete, said once.
    void complete(::Display* display, ::Window root, ::Window window);

    // The message's text: `remove: ID=...` with the id's spaces, quotes and
    // backslashes escaped.
    static std::string removeMessage(std::string_view id);

  private:
    std::string id_;
    bool done_ = false;
};

}  // namespace pm::presenter::x11
