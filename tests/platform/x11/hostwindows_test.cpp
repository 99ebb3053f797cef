// The host's windows in the switch list: real programs on a real X server,
// followed through the window manager's notifications.
#include <gtest/gtest.h>

#include <algorithm>

#include "x11desktop.h"

namespace {

using namespace std::chrono_literals;
using xtest::X11Desktop;

class HostWindows : public X11Desktop {
  protected:
    static int countTitled(const std::string& title) {
        auto items = switchList();
        return static_cast<int>(
            std::count_if(items.begin(), items.end(), [&](const auto& i) { return i.title == title; }));
    }
};

TEST_F(HostWindows, AreTheManagersClientsWithTheirTitlesAndProcesses) {
    pid_t alpha = server().spawn({"xterm", "-title", "Alpha"});
    // Set as WM_NAME alone, in Latin-1, as xterm and many old programs do.
    pid_t beta = server().spawn({KEYLOG_PATH, "B\xEAta-\xFC", "/dev/null"});
    auto a = waitForItem("Alpha");
    ASSERT_TRUE(a) << describeSwitchList();
    EXPECT_EQ(a->pid, static_cast<PID>(alpha));  // from _NET_WM_PID
    // In the switch list's code page 850: e circumflex 0x88, u umlaut 0x81.
    auto b = waitForItem("B\x88ta-\x81");
    ASSERT_TRUE(b) << "the Latin-1 title is read through WM_NAME; " << describeSwitchList();
    (void)beta;
    EXPECT_EQ(countTitled("Alpha"), 1);
}

TEST_F(HostWindows, FollowTitleChangesAndClosing) {
    pid_t gamma = server().spawn({"xterm", "-title", "Gamma"});
    ASSERT_TRUE(waitForItem("Gamma"));
    ::Window w = client().waitForTitle("Gamma");
    ASSERT_NE(w, None);
    XStoreName(client().display(), w, "Gamma renamed");
    XSync(client().display(), False);
    EXPECT_TRUE(waitForItem("Gamma renamed"));
    EXPECT_FALSE(hasItem("Gamma"));
    server().stop(gamma);
    EXPECT_TRUE(pumpUntil([] { return !hasItem("Gamma renamed"); }));
}

TEST_F(HostWindows, SurviveTheWindowManagerGoingAndComing) {
    server().spawn({"xterm", "-title", "Delta"});
    ASSERT_TRUE(waitForItem("Delta"));
    server().stopWindowManager();
    // Without a manager the root's named, viewable children stand in.
    EXPECT_TRUE(pumpUntil([] { return hasItem("Delta"); }));
    ASSERT_TRUE(server().startWindowManager());
    EXPECT_TRUE(pumpUntil([] { return hasItem("Delta") && countTitled("Delta") == 1; }));
    // And the new manager's list is followed: a new program appears.
    server().spawn({"xterm", "-title", "Epsilon"});
    EXPECT_TRUE(waitForItem("Epsilon"));
    EXPECT_EQ(countTitled("Delta"), 1);
}

}  // namespace
