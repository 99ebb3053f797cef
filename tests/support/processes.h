// Small pieces the test fixtures use to start and end the programs they run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The child's exit status once it has ended (128 + the signal for one
// killed), waiting up to timeout; empty while it still runs.
std::optional<int> reapWithin(pid_t pid, std::chrono::milliseconds timeout);

// Strings as the NULL-ended array exec and posix_spawn take; the strings
// must outlive it.
class CStrings {
  public:
    explicit CStrings(const std::vector<std::string>& strings);
    char** data() { return pointers_.data(); }

  private:
    std::vector<char*> pointers_;
};

}  // namespace testsupport
