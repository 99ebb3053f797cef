// Hot keys that a second start of the program asks for over the platform's
// socket (host/hotkey_socket.h), while a system input hook is set. Each one
// is posted to the queue of the thread that set the first hook as a
// Ctrl+Shift key typed, so it passes the hook chain there as any key does
// and wakes that thread's wait; a key that no hook takes goes to no window.
#pragma once

#include <memory>
#include <string>

#include "pmwin.h"

namespace pm::host {
class HotKeyListener;
}

namespace pm::core {

class RemoteKeys {
  public:
    RemoteKeys();
    ~RemoteKeys();
    RemoteKeys(const RemoteKeys&) = delete;
    RemoteKeys& operator=(const RemoteKeys&) = delete;

    // Listens for the session, delivering to the queue hmq. False when a
    // live program listens for the same session already and the session is
    // a display's (not the headless desktop, where parallel runs are
    // separate desktops): that program holds the session's keys. Where no
    // socket can be had, the hook goes on without one.
    bool start(HMQ hmq, const std::string& session);
    void stop();

  private:
    std::unique_ptr<host::HotKeyListener> listener_;
};

}  // namespace pm::core
