// The real program HKL in a test's desktop session: a program folder of its
// own with the platform and the hook beside it, the profile and a
// configuration folder, and what its key logger logged.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session.h"

namespace desktoptest {

// Alpha (/bin/false) on A; on G the key logger titled Gamma, found by that
// title once it runs; on L the logger's window titled Logger.
extern const std::string kProfile;

std::string readFile(const std::filesystem::path& path);

// What a key logger logged, without the modifier keys themselves, which
// injected keys press as keys of their own.
std::string keysLogged(const std::string& log);

class HklProgram {
  public:
    explicit HklProgram(Session& session) : session_(session) {}
    std::filesystem::path folder() const { return session_.root() / "program"; }
    std::filesystem::path config() const { return session_.root() / "pmconfig"; }
    void makeFolder();
    pid_t start(const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {});
    // What the HKL started last printed.
    std::string said() const { return readFile(log_); }

  private:
    Session& session_;
    std::filesystem::path log_;
    int runs_ = 0;
};

}  // namespace desktoptest
