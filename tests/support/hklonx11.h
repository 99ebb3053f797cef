// The real program HKL on the test's own X server and window manager: a
// program folder of its own for each run, and the fixture that starts HKL
// there and finds, waits for and answers its windows as a user would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "programfolder.h"
#include "xserver.h"

namespace hklx11 {

using namespace std::chrono_literals;

// Entries for the programs the tests start: "Alpha" and "Beta" by a prefix
// of their titles, Gamma started when it does not run.
extern const std::string kProfile;

// A program folder whose profile holds those entries.
class ProgramFolder : public testsupport::ProgramFolder {
  public:
    ProgramFolder() : testsupport::ProgramFolder(kProfile) {}
};

// HKL on the server from that folder, with the presenter the environment
// chooses (X11, with a display); 0 when it could not be started.
pid_t startHkl(xtest::XServer& server, const testsupport::ProgramFolder& folder);

class HklOnX11 : public ::testing::Test {
  protected:
    void SetUp() override;

    // HKL on the test's X server, from that folder.
    pid_t startHkl(const testsupport::ProgramFolder& folder) { return hklx11::startHkl(*server_, folder); }
    // The managed window with this title of this process (any, with 0).
    ::Window windowOf(pid_t pid, const std::string& title, std::chrono::milliseconds timeout = 5s);
    ::Window xterm(const std::string& title);
    // Answers one of the program's message boxes with Enter.
    void answer(pid_t pid, const std::string& title);
    bool becomesActive(::Window w, std::chrono::milliseconds timeout = 10s);
    // HKL's hook is set once its own hot key brings it forward from another
    // program's window. The key is typed in a window of the test's own that
    // logs its keys: one typed before the hook was set shows there, and only
    // then is the key typed again. A second key typed while the first is
    // still on its way would bring HKL forward again after the test went on.
    // HKL's start brings it forward by itself; that is waited for first, so
    // as not to be taken for the key's doing. Ends in from.
    bool hooked(::Window hkl, ::Window from);

    std::unique_ptr<xtest::XServer> server_;
    std::unique_ptr<xtest::Client> client_;
};

}  // namespace hklx11
