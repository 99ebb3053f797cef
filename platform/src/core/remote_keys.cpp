/*
 * Listens for the hot keys of a session and posts each one to a message queue as a WM_CHAR with
 * Ctrl and Shift, addressed to no window.
 */
#include "core/remote_keys.h"

#include "core/desktop.h"
#include "core/keyboard.h"
#include "host/hotkey_socket.h"

namespace pm::core {

RemoteKeys::RemoteKeys() = default;
RemoteKeys::~RemoteKeys() = default;

bool RemoteKeys::start(HMQ hmq, const std::string& session) {
    if (listener_ != nullptr) {
        return true;
    }
    auto deliver = [hmq](char key) {
        KeyEvent typed = keyForChar(key, KC_CTRL | KC_SHIFT);
        QMSG msg{};
        msg.hwnd = NULLHANDLE;
        msg.msg = WM_CHAR;
        msg.mp1 = typed.mp1();
        msg.mp2 = typed.mp2();
        return desktop().postToQueue(hmq, msg);
    };
    host::HotKeyListener::Outcome outcome = host::HotKeyListener::Outcome::Unavailable;
    listener_ = host::HotKeyListener::start(session, deliver, &outcome);
    // Only Taken, in a session other than "headless", gives false; an Unavailable outcome still
    // gives true.
    return !(outcome == host::HotKeyListener::Outcome::Taken && session != "headless");
}

void RemoteKeys::stop() {
    listener_.reset();
}

}  // namespace pm::core
