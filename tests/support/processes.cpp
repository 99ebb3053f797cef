/*
 * Waits for child processes with a deadline, and builds argument arrays for starting them.
 */
#include "processes.h"

#include <sys/wait.h>

#include <thread>

namespace testsupport {

std::optional<int> reapWithin(pid_t pid, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // Asked before the deadline is checked, so a timeout of zero still collects a child that
        // has already ended.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // An error, such as a pid that is no child of ours, gives the same empty answer as a
        // timeout.
        if (r < 0 || std::chrono::steady_clock::now() >= until) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

CStrings::CStrings(const std::vector<std::string>& strings) {
    for (const std::string& s : strings) {
        pointers_.push_back(const_cast<char*>(s.c_str()));
    }
    pointers_.push_back(nullptr);
}

}  // namespace testsupport
