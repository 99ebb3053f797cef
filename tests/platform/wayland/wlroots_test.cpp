// The wlroots backend on the test's own sway: the windows of other programs
// as the foreign-toplevel list gives them, each with its process where
// sway's tree tells it apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "presenter/wayland/connection.h"
#include "presenter/wayland/wlroots.h"
#include "sway.h"

namespace {

namespace fs = std::filesystem;
namespace wl = pm::presenter::wayland;
using namespace std::chrono_literals;

// The key logger, copied where the user sway runs as may start it.
fs::path keyLoggerFor(swaytest::Sway& sway) {
    const fs::path keylog = sway.root() / "wlkeylog";
    fs::copy_file(KEYLOG_PATH, keylog);
    sway.giveToUser(keylog);
    return keylog;
}

TEST(WlrootsBackend, ListsAWindowWithItsProcessUnlessAnotherProcessHasOneOfTheSameAppIdAndTitle) {
    auto sway = swaytest::Sway::start();
    ASSERT_TRUE(sway);
    const fs::path keylog = keyLoggerFor(*sway);
    auto spawnAndWait = [&](const std::string& title, std::size_t windows) {
        pid_t pid = sway->spawn({keylog.string(), title});
        EXPECT_TRUE(sway->waitUntil([&] { return sway->windows().size() == windows; })) << title;
        return pid;
    };
    const pid_t alone = spawnAndWait("Alone", 1);
    spawnAndWait("Twin", 2);
    spawnAndWait("Twin", 3);

    std::string why;
    const std::string socket = (sway->root() / "runtime" / sway->waylandDisplay()).string();
    auto connection = wl::Connection::open(socket.c_str(), &why);
    ASSERT_TRUE(connection) << why;
    auto ipc = wl::SwayIpc::connect(sway->swaySocket());
    ASSERT_TRUE(ipc);
    wl::WlrootsBackend backend(*connection, std::move(ipc));
    std::map<std::uint64_t, wl::ListedWindow> listed;
    backend.setListener({.changed = [&](const wl::ListedWindow& w) { listed[w.id] = w; },
                         .removed = [&](std::uint64_t id) { listed.erase(id); },
                         .keyPressed = {},
                         .bindingChanged = {}});
    auto listedUntil = [&](std::size_t n) {
        for (int i = 0; i < 100 && listed.size() < n; ++i) {
            if (!connection->roundtrip()) {
                return false;
            }
            if (listed.size() < n) {
                std::this_thread::sleep_for(10ms);
            }
        }
        return listed.size() >= n;
    };
    ASSERT_TRUE(listedUntil(3)) << listed.size() << " windows listed";
    // One that comes while the backend runs is found the same way.
    const pid_t later = spawnAndWait("Later", 4);
    ASSERT_TRUE(listedUntil(4)) << listed.size() << " windows listed";

    const std::map<std::string, pid_t> expected{{"Alone", alone}, {"Twin", 0}, {"Later", later}};
    for (const auto& [id, w] : listed) {
        ASSERT_TRUE(expected.contains(w.title)) << w.title;
        EXPECT_EQ(w.appId, "keylog") << w.title;
        EXPECT_EQ(w.pid, expected.at(w.title)) << w.title;
    }
}

// A window that opens while the backend goes is read in its last round trip,
// which must leave no wait for the window's pid behind: that would be
// answered on the connection after the backend is gone.
TEST(WlrootsBackend, AWindowOpeningAsTheBackendGoesLeavesNothingToAnswerAfterIt) {
    auto sway = swaytest::Sway::start();
    ASSERT_TRUE(sway);
    const fs::path keylog = keyLoggerFor(*sway);

    std::string why;
    const std::string socket = (sway->root() / "runtime" / sway->waylandDisplay()).string();
    auto connection = wl::Connection::open(socket.c_str(), &why);
    ASSERT_TRUE(connection) << why;
    auto ipc = wl::SwayIpc::connect(sway->swaySocket());
    ASSERT_TRUE(ipc);
    int announced = 0;
    {
        wl::WlrootsBackend backend(*connection, std::move(ipc));
        backend.setListener({.changed = [&](const wl::ListedWindow&) { ++announced; },
                             .removed = {},
                             .keyPressed = {},
                             .bindingChanged = {}});
        ASSERT_TRUE(connection->roundtrip());
        // The list's news of it is on the connection, not yet read.
        sway->spawn({keylog.string(), "Late"});
        ASSERT_TRUE(sway->waitUntil([&] { return sway->windows().size() == 1; }));
    }
    EXPECT_TRUE(connection->roundtrip());
    EXPECT_TRUE(connection->roundtrip());
    EXPECT_EQ(announced, 0);
}

}  // namespace
