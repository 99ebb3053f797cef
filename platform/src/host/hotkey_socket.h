// Hot keys from a second start of a program: "hkl --hotkey C" asks the
// running program to act as if Ctrl+Shift+C had been pressed. This is how a
// desktop whose own shortcut settings run commands reaches the program where
// the platform can take no keys from it.
//
// The running side listens on a UNIX socket while its system input hook is
// set: $XDG_RUNTIME_DIR/pmlinux/hotkey-<session>, where the session names the
// display (x11-:0, wayland-wayland-0, headless), so that two sessions of one
// user never meet. The folder is the user's alone (0700, checked), a peer of
// another user is turned away (SO_PEERCRED), and a peer sends one line,
// "hotkey C\n", within a second; anything else is dropped unanswered. The
// answer is "ok\n" once the key is on its way. A socket left by a program
// that was killed answers nobody and is replaced.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "pmdef.h"
#include "pmdos.h"

namespace pm::host {

// The sessions a sender may mean, from the environment as the presenter is
// chosen: headless when asked for or a script is named; otherwise
// wayland-$WAYLAND_DISPLAY and then x11-$DISPLAY, each when set (a Wayland
// session runs X programs on its X display too), else headless.
std::vector<std::string> hotKeySessionsFromEnvironment();

// The socket's path for a session; an error when $XDG_RUNTIME_DIR is not set
// (ERROR_PATH_NOT_FOUND) or it or our folder in it is not the user's alone
// (ERROR_ACCESS_DENIED). With create, our folder is made when missing.
struct HotKeyPath {
    APIRET error = NO_ERROR;
    std::string path;
};
HotKeyPath hotKeySocketPath(std::string_view session, bool create);

// Whether a key may be asked for: a printable ASCII character other than the
// blank.
bool isHotKeyCharacter(char key);

// The sending side: NO_ERROR once the running program took the request;
// ERROR_INVALID_PARAMETER for a key that is not a character,
// ERROR_FILE_NOT_FOUND when no program listens for the session, and the
// errors of hotKeySocketPath.
APIRET sendHotKey(std::string_view session, char key);

class HotKeyListener {
  public:
    // Called on the listener's thread for every key asked for; true when the
    // key is on its way.
    using Deliver = std::function<bool(char key)>;

    enum class Outcome { Listening, Taken, Unavailable };

    // Listens for the session. Taken: a live program listens there already,
    // and nothing is started; Unavailable: no runtime folder or no socket.
    static std::unique_ptr<HotKeyListener> start(std::string_view session, Deliver deliver, Outcome* outcome);

    // Stops listening and removes the socket, if it is still ours.
    ~HotKeyListener();
    HotKeyListener(const HotKeyListener&) = delete;
    HotKeyListener& operator=(const HotKeyListener&) = delete;

  private:
    HotKeyListener(int listenFd, int stopFd, std::string path, Deliver deliver);
    void run();
    void serve(int peer);

    const int listenFd_;
    const int stopFd_;
    const std::string path_;
    const Deliver deliver_;
    ino_t inode_ = 0;  // of the socket we made, to remove that one alone
    std::thread thread_;
};

}  // namespace pm::host
