// A message queue: the posted messages of one thread, safe to post to from
// any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "pmwin.h"

namespace pm::core {

class MessageQueue {
  public:
    MessageQueue(HMQ hmq, HAB hab, std::thread::id thread) : hmq_(hmq), hab_(hab), thread_(thread) {}
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    HMQ handle() const { return hmq_; }
    HAB hab() const { return hab_; }
    std::thread::id thread() const { return thread_; }

    void post(const QMSG& msg);
    // Takes (or, without remove, copies) the first message that passes the
    // filter: hwndFilter 0 takes every window, and a message range of 0, 0
    // takes every message.
    bool take(QMSG& out, HWND hwndFilter, ULONG first, ULONG last, bool remove);
    bool empty() const;
    // Blocks until a message is posted or the timeout passes; true when the
    // queue holds a message.
    bool waitForPost(std::chrono::milliseconds timeout);

  private:
    static bool passes(const QMSG& msg, HWND hwndFilter, ULONG first, ULONG last);

    const HMQ hmq_;
    const HAB hab_;
    const std::thread::id thread_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<QMSG> messages_;
};

}  // namespace pm::core
