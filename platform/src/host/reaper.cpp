#include "host/reaper.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pm::host {

namespace {

// Waiting needs hardly any stack; the sanitizers ask for some room.
constexpr size_t kReaperStack = 256 * 1024;

void* waitFor(void* arg) {
    auto pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(arg));
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

// Children whose thread could not be made; retried at the next start.
std::mutex pendingMutex;
std::vector<pid_t> pending;

bool startReaper(pid_t pid) {
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) {
        return false;
    }
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    ::pthread_attr_setstacksize(&attr, kReaperStack);
    // The thread only waits: it takes no signal meant for the program.
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    int rc = ::pthread_create(&thread, &attr, waitFor, reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::pthread_attr_destroy(&attr);
    return rc == 0;
}

}  // namespace

void reapWhenDone(pid_t pid) {
    std::lock_guard lock(pendingMutex);
    std::vector<pid_t> still;
    for (pid_t waiting : pending) {
        if (::waitpid(waiting, nullptr, WNOHANG) == 0 && !startReaper(waiting)) {
            still.push_back(waiting);
        }
    }
    pending = std::move(still);
    if (!startReaper(pid)) {
        pending.push_back(pid);
    }
}

}  // namespace pm::host
