// The real program HKL on the test's own headless sway: a program folder of
// its own that the session's user can read and write, and the fixture that
// starts HKL there and finds its windows in sway's tree.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sway.h"

namespace hklsway {

using namespace std::chrono_literals;

// Entries for the programs the tests start: Alpha (/bin/false) on A, on G a
// terminal titled Gamma, found by that title once it runs, and on L the
// key logger's window titled Logger.
extern const std::string kProfile;

class HklOnSway : public ::testing::Test {
  protected:
    // HKL's windows float, so that they keep the size the program gives them.
    void SetUp() override { startSway({"for_window [app_id=\"hkl\"] floating enable"}); }
    void startSway(std::vector<std::string> config);

    // HKL copied to a folder in the session with the platform and the hook
    // beside it, the profile and a configuration folder.
    std::filesystem::path folder() const { return sway_->root() / "program"; }
    // The test's own clients, copied where the session's user can run them
    // (a checkout may lie where that user cannot read).
    std::string keylog() const { return (sway_->root() / "tools" / "wlkeylog").string(); }
    std::string pointer() const { return (sway_->root() / "tools" / "wlpointer").string(); }
    std::filesystem::path config() const { return sway_->root() / "pmconfig"; }
    void makeFolder(const std::string& profile = kProfile);
    // HKL with these variables and command-line arguments.
    pid_t startHkl(const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {});
    // The window with this app id and title (any title when empty), once listed.
    std::optional<nlohmann::json> windowOf(const std::string& appId, const std::string& title,
                                           std::chrono::milliseconds timeout = 5s);
    bool becomesFocused(const std::string& appId, const std::string& title,
                        std::chrono::milliseconds timeout = 5s);
    std::string readFile(const std::filesystem::path& path);

    std::unique_ptr<swaytest::Sway> sway_;
    std::filesystem::path lastLog_;  // what the HKL started last printed
};

// The test's pointer (tests/platform/wayland/pointer.cpp) run with args to
// its end on sway.
::testing::AssertionResult pointerDoes(swaytest::Sway& sway, std::vector<std::string> args);

}  // namespace hklsway
