#include "presenter/x11/startupnotice.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pm::presenter::x11 {

StartupNotice StartupNotice::fromEnvironment() {
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    std::string taken = id != nullptr ? std::string(id) : std::string();
    ::unsetenv("DESKTOP_STARTUP_ID");
    // A Wayland launcher's token for us, when we run through Xwayland: no
    // program we start may use it after us.
    ::unsetenv("XDG_ACTIVATION_TOKEN");
    return StartupNotice(std::move(taken));
}

std::string StartupNotice::removeMessage(std::string_view id) {
    std::string text = "remove: ID=";
    for (char c : id) {
        if (c == ' ' || c == '"' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    return text;
}

void StartupNotice::tag(::Display* display, ::Window window) const {
    if (!pending()) {
        return;
    }
    const Atom property = XInternAtom(display, "_NET_STARTUP_ID", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id_.data()), static_cast<int>(id_.size()));
}

void StartupNotice::complete(::Display* display, ::Window root, ::Window window) {
    if (!pending()) {
        return;
    }
    done_ = true;
    // The text with its closing nul, in pieces of 20 bytes: the first as
    // _NET_STARTUP_INFO_BEGIN, the rest as _NET_STARTUP_INFO.
    std::string text = removeMessage(id_);
    text += '\0';
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    for (size_t at = 0; at < text.size(); at += 20) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = display;
        e.xclient.window = window;
        e.xclient.message_type = at == 0 ? begin : more;
        e.xclient.format = 8;
        const size_t n = std::min<size_t>(20, text.size() - at);
        std::memcpy(e.xclient.data.b, text.data() + at, n);
        XSendEvent(display, root, False, PropertyChangeMask, &e);
    }
}

}  // namespace pm::presenter::x11
