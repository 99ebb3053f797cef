#include "core/queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace pm::core {

MessageQueue::MessageQueue(HMQ hmq, HAB hab, std::thread::id thread)
    : hmq_(hmq), hab_(hab), thread_(thread), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

MessageQueue::~MessageQueue() {
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

void MessageQueue::post(const QMSG& msg) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(msg);
    }
    posted_.notify_all();
    // Only the first post after a drain writes: the descriptor stays readable
    // until the waiter drains it, so later posts need no system call.
    if (wakeFd_ >= 0 && armed_.exchange(false, std::memory_order_acq_rel)) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
    }
}

void MessageQueue::drainWake() {
    if (wakeFd_ >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
        // Armed after the read: a post from now on writes again. The waiter
        // looks at the queue after this, so a post that came between the
        // read and the arming is found there.
        armed_.store(true, std::memory_order_release);
    }
}

bool MessageQueue::passes(const QMSG& msg, HWND hwndFilter, ULONG first, ULONG last) {
    return (hwndFilter == NULLHANDLE || msg.hwnd == hwndFilter) && inRange(msg.msg, first, last);
}

bool MessageQueue::inRange(ULONG msg, ULONG first, ULONG last) {
    if (first == 0 && last == 0) {
        return true;
    }
    return first <= last ? msg >= first && msg <= last : msg >= first || msg <= last;
}

bool MessageQueue::take(QMSG& out, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(messages_.begin(), messages_.end(),
                           [&](const QMSG& m) { return passes(m, hwndFilter, first, last); });
    if (it == messages_.end()) {
        return false;
    }
    out = *it;
    if (remove) {
        messages_.erase(it);
    }
    return true;
}

bool MessageQueue::empty() const {
    std::lock_guard lock(mutex_);
    return messages_.empty();
}

bool MessageQueue::waitForPost(std::chrono::milliseconds timeout) {
    drainWake();
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [&] { return !messages_.empty(); });
}

}  // namespace pm::core
