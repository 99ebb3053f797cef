#include "core/queue.h"

#include <algorithm>

namespace pm::core {

void MessageQueue::post(const QMSG& msg) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(msg);
    }
    posted_.notify_all();
}

bool MessageQueue::passes(const QMSG& msg, HWND hwndFilter, ULONG first, ULONG last) {
    if (hwndFilter != NULLHANDLE && msg.hwnd != hwndFilter) {
        return false;
    }
    if (first == 0 && last == 0) {
        return true;
    }
    // A range whose first is above its last selects everything outside it.
    if (first <= last) {
        return msg.msg >= first && msg.msg <= last;
    }
    return msg.msg >= first || msg.msg <= last;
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
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [&] { return !messages_.empty(); });
}

}  // namespace pm::core
