// The signals by which a session or a terminal asks a program to end: SIGTERM
// (what a session sends at logout), SIGINT and SIGHUP. While an object of this
// class lives they are a request, which the program's thread takes and turns
// into a close of its main window, so that the program's normal shutdown runs;
// without one they end the process at once, storing nothing.
//
// The handler only marks the request and writes to a pipe, which stays
// readable until the request is taken: a presenter that waits on descriptors
// waits on this one too. A signal that the process ignored when it was started
// (nohup) stays ignored. A second signal before the first was taken ends the
// process as the signal does by default: a program that no longer reads its
// queue can still be stopped.
#pragma once

#include <signal.h>

#include <array>

namespace pm::host {

class EndSignals {
  public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // True once for each request that came since the last call.
    static bool takeRequest();
    // Readable while a request waits to be taken; -1 while no object lives.
    static int descriptor();

  private:
    struct Taken {
        int signal = 0;
        bool installed = false;
        struct sigaction previous {};
    };
    std::array<Taken, 3> taken_;
    int pipe_[2] = {-1, -1};
};

}  // namespace pm::host
