#include "host/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pm::host {

namespace {

// What the handler reads and writes; a handler can be given nothing else.
// Lock-free atomics are safe to touch in one.
std::atomic<int> readEnd{-1};
std::atomic<int> writeEnd{-1};
std::atomic<bool> requested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void onEndSignal(int sig) {
    const int savedErrno = errno;
    if (requested.exchange(true)) {
        // Asked again before the first was taken: end as without us. The
        // signal is blocked while this runs and is delivered once it returns.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }
    if (int fd = writeEnd.load(); fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

EndSignals::EndSignals() {
    if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        pipe_[0] = pipe_[1] = -1;
    }
    requested.store(false);
    readEnd.store(pipe_[0]);
    writeEnd.store(pipe_[1]);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (size_t i = 0; i < taken_.size(); ++i) {
        Taken& t = taken_[i];
        t.signal = signals[i];
        if (::sigaction(t.signal, nullptr, &t.previous) != 0 || t.previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        // Calls that the signal interrupts are resumed: the request is
        // answered where the thread waits for input, not inside them.
        action.sa_flags = SA_RESTART;
        t.installed = ::sigaction(t.signal, &action, nullptr) == 0;
    }
}

EndSignals::~EndSignals() {
    for (const Taken& t : taken_) {
        if (t.installed) {
            ::sigaction(t.signal, &t.previous, nullptr);
        }
    }
    readEnd.store(-1);
    writeEnd.store(-1);
    requested.store(false);
    for (int fd : pipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool EndSignals::takeRequest() {
    // One load for every message on the way; the rest only when asked.
    if (!requested.load(std::memory_order_relaxed)) {
        return false;
    }
    // The pipe is emptied before the mark is taken: a signal in between
    // leaves a byte that wakes the waiter once more, never a mark that
    // nothing wakes it for.
    if (int fd = readEnd.load(); fd >= 0) {
        char bytes[16];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
    }
    return requested.exchange(false);
}

int EndSignals::descriptor() {
    return readEnd.load();
}

}  // namespace pm::host
