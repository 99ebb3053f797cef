// HKL's command line on a real X server: the keys it takes in each --keys
// mode as a key-logging client sees them, an entry's key taken as the entry
// dialog closes, the mode kept over a restart, --again between two windows
// of one entry, and --hotkey from a second start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hklonx11.h"
#include "profiletext.h"

namespace {

using namespace std::chrono_literals;
using hklx11::HklOnX11;

class HklOptionsOnX11 : public HklOnX11 {
  protected:
    void SetUp() override {
        HklOnX11::SetUp();
        char logName[] = "/tmp/keylog-XXXXXX";
        int fd = ::mkstemp(logName);
        ASSERT_GE(fd, 0);
        ::close(fd);
        log = logName;
    }
    void TearDown() override { ::unlink(log.c_str()); }

    pid_t startHklWith(const testsupport::ProgramFolder& folder, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{folder.program().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return server_->spawn(argv, folder.environment());
    }
    // Starts HKL and waits until its hook is set, ending in from.
    ::Window runningHkl(const testsupport::ProgramFolder& folder, const std::vector<std::string>& arguments,
                        ::Window from, pid_t* pid) {
        *pid = startHklWith(folder, arguments);
        ::Window hkl = windowOf(*pid, "Quintelbarrow");
        if (hkl == None || !hooked(hkl, from)) {
            return None;
        }
        return hkl;
    }
    ::Window typist(pid_t* pid = nullptr) {
        pid_t started = server_->spawn({KEYLOG_PATH, "Typist", log});
        if (pid != nullptr) {
            *pid = started;
        }
        return windowOf(started, "Typist");
    }
    // The number of times the logger saw this line.
    int logged(const std::string& line) const {
        std::ifstream in(log);
        int n = 0;
        for (std::string l; std::getline(in, l);) {
            n += l == line ? 1 : 0;
        }
        return n;
    }
    // Types a plain key after others, and waits until the logger has it:
    // every key typed before it has been handled by then.
    bool settled(const std::string& key) {
        const std::string line = "press " + key + " 0x0";
        const int before = logged(line);
        client_->key(key);
        return client_->waitUntil([&] { return logged(line) > before; }, 10s);
    }
    void typeText(const std::string& text) {
        for (char c : text) {
            std::string key(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            client_->key(std::isupper(static_cast<unsigned char>(c)) ? "shift+" + key : key);
        }
    }

    std::string log;
};

TEST_F(HklOptionsOnX11, EntriesModeLeavesOtherCtrlShiftKeysToTheFocusedProgramAndIsKeptOverARestart) {
    ::Window typistWindow = typist();
    ASSERT_NE(typistWindow, None);
    hklx11::ProgramFolder folder;
    pid_t pid = 0;
    ASSERT_NE(runningHkl(folder, {"--keys=entries"}, typistWindow, &pid), None);
    client_->key("ctrl+shift+c");
    client_->key("ctrl+shift+v");
    ASSERT_TRUE(settled("x"));
    EXPECT_EQ(logged("press c 0x5"), 1) << "copy reached the terminal";
    EXPECT_EQ(logged("press v 0x5"), 1) << "paste reached the terminal";
    EXPECT_EQ(client_->waitForTitle("Quintelbarrow - Notice", 300ms), None) << "no notice in this mode";
    server_->stop(pid);

    // Started again without an option: the same mode.
    ASSERT_NE(runningHkl(folder, {}, typistWindow, &pid), None);
    client_->key("ctrl+shift+c");
    ASSERT_TRUE(settled("y"));
    EXPECT_EQ(logged("press c 0x5"), 2);
    server_->stop(pid);

    // And back to every key: C is taken, and no entry has it.
    ASSERT_NE(runningHkl(folder, {"--keys=all"}, typistWindow, &pid), None);
    client_->key("ctrl+shift+c");
    answer(pid, "Quintelbarrow - Notice");
    client_->activate(typistWindow);
    ASSERT_TRUE(becomesActive(typistWindow));
    ASSERT_TRUE(settled("z"));
    EXPECT_EQ(logged("press c 0x5"), 2) << "in all mode the terminal lost Ctrl+Shift+C";
}

TEST_F(HklOptionsOnX11, AnEntryAddedThroughTheEntryDialogHasItsKeyTakenAsTheDialogCloses) {
    ::Window typistWindow = typist();
    ::Window beta = xterm("Beta");
    ASSERT_NE(typistWindow, None);
    hklx11::ProgramFolder folder;
    pid_t pid = 0;
    ::Window hkl = runningHkl(folder, {"--keys=entries"}, typistWindow, &pid);
    ASSERT_NE(hkl, None);
    client_->key("ctrl+shift+l");
    ASSERT_TRUE(settled("x"));
    ASSERT_EQ(logged("press l 0x5"), 1) << "no entry has L yet";

    // File, New Entry...: the title first, the hot key last in the tab
    // order (one Shift+Tab back from the title), the switch-list text fifth.
    client_->activate(hkl);
    ASSERT_TRUE(becomesActive(hkl));
    client_->key("alt+f");
    client_->key("n");
    ::Window dialog = windowOf(pid, "Quintelbarrow - New Entry...");
    ASSERT_NE(dialog, None);
    ASSERT_TRUE(becomesActive(dialog));
    typeText("Typist");
    client_->key("shift+Tab");
    client_->key("shift+l");
    for (int i = 0; i < 5; ++i) {
        client_->key("Tab");
    }
    typeText("Typist");
    client_->key("Return");
    ASSERT_TRUE(client_->waitUntil([&] { return client_->activeWindow() != dialog; }, 10s));
    // The program takes the new key once it has the entry: the test's client
    // sees the key grabbed (its own grab refused) before it types it.
    ASSERT_TRUE(client_->waitUntil([&] { return client_->grabbedByAnother("ctrl+shift+l"); }))
        << "the new entry's key was not taken";

    // From Beta, the new key goes to its entry, which finds the Typist.
    client_->activate(beta);
    ASSERT_TRUE(becomesActive(beta));
    client_->key("ctrl+shift+l");
    EXPECT_TRUE(becomesActive(typistWindow));
    ASSERT_TRUE(settled("y"));
    EXPECT_EQ(logged("press l 0x5"), 1) << "the entry's key reached the terminal";
    std::string profile = testsupport::readFile(folder.profile());
    EXPECT_NE(profile.find("Hot_Key: L"), std::string::npos) << profile;
}

class AgainOnX11 : public HklOptionsOnX11 {
  protected:
    void SetUp() override {
        HklOptionsOnX11::SetUp();
        folder.writeProfile({{"/bin/false", "", "", "Zeta Term", "Zeta", 9, 3, 'Z'}});
        zeta1 = xterm("Zeta Term 1");
        zeta2 = xterm("Zeta Term 2");
        other = xterm("Other");
        ASSERT_NE(zeta1, None);
        ASSERT_NE(zeta2, None);
        ASSERT_NE(other, None);
    }
    hklx11::ProgramFolder folder;
    ::Window zeta1 = None;
    ::Window zeta2 = None;
    ::Window other = None;
};

TEST_F(AgainOnX11, NextMovesBetweenTheMatchingWindowsAndCyclesBack) {
    pid_t pid = 0;
    ASSERT_NE(runningHkl(folder, {"--again=next"}, other, &pid), None);
    client_->key("ctrl+shift+z");
    EXPECT_TRUE(becomesActive(zeta1));
    client_->key("ctrl+shift+z");
    EXPECT_TRUE(becomesActive(zeta2));
    client_->key("ctrl+shift+z");
    EXPECT_TRUE(becomesActive(zeta1));
}

TEST_F(AgainOnX11, MinimiseMinimisesTheActiveWindowAndThenBringsItBack) {
    pid_t pid = 0;
    ASSERT_NE(runningHkl(folder, {"--again=minimise"}, other, &pid), None);
    client_->key("ctrl+shift+z");
    ASSERT_TRUE(becomesActive(zeta1));
    client_->key("ctrl+shift+z");
    EXPECT_TRUE(client_->waitUntil([&] { return client_->isIconic(zeta1); }, 10s));
    // The window manager names the next active window a moment after the iconify.
    EXPECT_TRUE(client_->waitUntil([&] { return client_->activeWindow() != zeta1; }, 5s))
        << "the minimised window stayed active";
    client_->key("ctrl+shift+z");
    EXPECT_TRUE(becomesActive(zeta1));
    EXPECT_FALSE(client_->isIconic(zeta1));
}

TEST_F(HklOptionsOnX11, HotKeyFromASecondStartSwitchesToTheRunningProgramOrStartsIt) {
    ::Window alpha = xterm("Alpha");
    ::Window beta = xterm("Beta");
    ASSERT_NE(alpha, None);
    hklx11::ProgramFolder folder;
    pid_t pid = 0;
    ASSERT_NE(runningHkl(folder, {}, beta, &pid), None);

    auto secondStart = [&](const std::string& key) {
        pid_t second = server_->spawn({folder.program().string(), "--hotkey", key}, folder.environment());
        return server_->waitExit(second, 5s);
    };
    EXPECT_EQ(secondStart("A"), std::optional<int>(0));
    EXPECT_TRUE(becomesActive(alpha));
    EXPECT_EQ(secondStart("G"), std::optional<int>(0));
    EXPECT_NE(windowOf(0, "Gamma"), None) << "the entry's program was not started";

    // A second full program on the same display still ends with its message.
    hklx11::ProgramFolder another;
    pid_t secondPid = startHklWith(another, {});
    answer(secondPid, "Fatal Error!");
    EXPECT_EQ(server_->waitExit(secondPid, 5s), std::optional<int>(0));
    EXPECT_EQ(secondStart("A"), std::optional<int>(0)) << "the first one still listens";

    // Ended by a signal, it may leave its socket behind: the next start
    // replaces it.
    server_->stop(pid);
    EXPECT_EQ(secondStart("A"), std::optional<int>(1)) << "nobody runs any more";
    ASSERT_NE(runningHkl(folder, {}, beta, &pid), None);
    EXPECT_EQ(secondStart("A"), std::optional<int>(0));
    EXPECT_TRUE(becomesActive(alpha));
}

}  // namespace
