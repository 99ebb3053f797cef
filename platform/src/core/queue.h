// A message queue: the posted messages of one thread, safe to post to from
// any thread.
//
// A post wakes the queue's thread whatever it waits on: a condition variable
// for a thread that waits on the queue alone, and an event descriptor for a
// presenter that polls its host connection and the queue together.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/export.h"
#include "pmwin.h"

namespace pm::core {

class PM_PRESENTER_API MessageQueue {
  public:
    MessageQueue(HMQ hmq, HAB hab, std::thread::id thread);
    ~MessageQueue();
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

    // Non-blocking, readable once a message was posted since the last
    // drainWake(), until the next; -1 when the system gave no descriptor
    // (then only the condition variable wakes).
    int wakeFd() const { return wakeFd_; }
    // Takes the readiness off wakeFd(). A waiter calls it before it looks at
    // the queue, and polls only when it found the queue empty: a post that
    // comes later wakes it anew.
    void drainWake();

    // The host's time of the user input that the queue's thread acts on
    // (see currentInputTime); read and written by that thread alone.
    ULONG inputTime() const { return inputTime_; }
    void setInputTime(ULONG time) { inputTime_ = time; }

    // Whether a message number passes a filter range: 0, 0 takes every one,
    // and a first above the last takes everything outside them.
    static bool inRange(ULONG msg, ULONG first, ULONG last);

  private:
    static bool passes(const QMSG& msg, HWND hwndFilter, ULONG first, ULONG last);

    const HMQ hmq_;
    const HAB hab_;
    const std::thread::id thread_;
    const int wakeFd_;
    std::atomic<bool> armed_{true};  // the next post makes wakeFd_ readable
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<QMSG> messages_;
    ULONG inputTime_ = 0;
};

}  // namespace pm::core
