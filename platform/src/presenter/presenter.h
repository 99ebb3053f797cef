// A presenter turns the window tree into what the user sees and the host's
// input into platform input. The core asks it for the screen, for time, and
// to wait when a queue has nothing to hand out.
#pragma once

#include <chrono>

#include "pmdef.h"

namespace pm::core {
class MessageQueue;
}

namespace pm::presenter {

struct ScreenSize {
    LONG cx = 0;
    LONG cy = 0;
};

class Presenter {
  public:
    virtual ~Presenter() = default;

    virtual ScreenSize screenSize() const = 0;
    // Milliseconds since the desktop started, as QMSG.time and timers see it.
    virtual ULONG now() const = 0;
    // DosSleep: blocks the calling thread for msec (or lets a virtual clock run).
    virtual void sleep(ULONG msec) = 0;
    // Called when the queue's thread asks for a message and none is there.
    // Returns once something may have arrived; a presenter that knows that
    // nothing ever will posts WM_QUIT to the queue, so that loops unwind.
    virtual void waitForInput(core::MessageQueue& queue) = 0;
};

}  // namespace pm::presenter
