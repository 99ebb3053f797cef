// The test program's own desktop on a real X server: the platform with its
// X11 presenter, in this process, on an Xvfb (with openbox unless asked
// otherwise) that the fixture starts. One server for the whole test
// program, since the desktop keeps its presenter for the process's life.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pm.h"
#include "xserver.h"

namespace xtest {

struct SwitchItem {
    HSWITCH hswitch;
    HWND hwnd;
    PID pid;
    std::string title;  // as the switch list has it: code page 850
};

class X11Desktop : public ::testing::Test {
  protected:
    static void startDesktop(XServer::Options options);
    static void SetUpTestSuite() { startDesktop({}); }
    static void TearDownTestSuite();

    // Handles the desktop's messages and the X server's events until f is
    // true or the deadline passes; f's last answer.
    static bool pumpUntil(const std::function<bool()>& f, std::chrono::milliseconds timeout = 5s);
    static std::vector<SwitchItem> switchList();
    // The switch-list item with this title once it is there.
    static std::optional<SwitchItem> waitForItem(const std::string& title,
                                                 std::chrono::milliseconds timeout = 5s);
    // ... of this process.
    static std::optional<SwitchItem> waitForItemOf(pid_t pid, const std::string& title,
                                                   std::chrono::milliseconds timeout = 5s);
    static bool hasItem(const std::string& title);
    // The switch list for a failure message, titles with their bytes.
    static std::string describeSwitchList();

    static XServer& server() { return *server_; }
    static Client& client() { return *client_; }
    static HAB hab() { return hab_; }

  private:
    static std::unique_ptr<XServer> server_;
    static std::unique_ptr<Client> client_;
    static HAB hab_;
    static HMQ hmq_;
};

}  // namespace xtest
