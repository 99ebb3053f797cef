// The real program HKL on a real X server with a real window manager: each
// test starts its own Xvfb and openbox, real xterms, and HKL from a program
// folder of its own, and types through XTEST as a user's keyboard would.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "hklonx11.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hklx11::HklOnX11;
using hklx11::ProgramFolder;

TEST_F(HklOnX11, HotKeysSwitchToRealProgramsFromMinimisedAndFromAnotherDesktop) {
    ::Window alpha = xterm("Alpha");
    ::Window beta = xterm("Beta");
    ASSERT_NE(alpha, None);
    ASSERT_NE(beta, None);
    ProgramFolder folder;
    pid_t hklPid = startHkl(folder);
    ::Window hkl = windowOf(hklPid, "Quintelbarrow");
    ASSERT_NE(hkl, None);
    ASSERT_TRUE(hooked(hkl, beta));

    // In Beta, Ctrl+Shift+A: the entry's prefix "Alph" finds Alpha.
    client_->key("ctrl+shift+a");
    EXPECT_TRUE(becomesActive(alpha));

    // Minimised, it comes back.
    client_->activate(beta);
    ASSERT_TRUE(becomesActive(beta));
    client_->iconify(alpha);
    ASSERT_TRUE(client_->waitUntil([&] { return client_->isIconic(alpha); }));
    client_->key("ctrl+shift+a");
    EXPECT_TRUE(becomesActive(alpha));
    EXPECT_FALSE(client_->isIconic(alpha));

    // On another desktop, it is fetched: the desktop changes to it.
    client_->activate(beta);
    ASSERT_TRUE(becomesActive(beta));
    client_->moveToDesktop(alpha, 1);
    ASSERT_TRUE(client_->waitUntil([&] { return client_->desktopOf(alpha) == 1; }));
    client_->key("ctrl+shift+a");
    EXPECT_TRUE(becomesActive(alpha));
    EXPECT_EQ(client_->currentDesktop(), 1);
}

TEST_F(HklOnX11, AHotKeyStartsAProgramThatIsNotRunningAndThenSwitchesToIt) {
    ::Window beta = xterm("Beta");
    ProgramFolder folder;
    pid_t hklPid = startHkl(folder);
    ::Window hkl = windowOf(hklPid, "Quintelbarrow");
    ASSERT_TRUE(hooked(hkl, beta));

    client_->key("ctrl+shift+g");
    ::Window gamma = windowOf(0, "Gamma");
    ASSERT_NE(gamma, None) << "Ctrl+Shift+G started no xterm titled Gamma";
    // Started with a startup id, its window comes up in front.
    EXPECT_TRUE(becomesActive(gamma));

    client_->activate(beta);
    ASSERT_TRUE(becomesActive(beta));
    client_->key("ctrl+shift+g");
    EXPECT_TRUE(becomesActive(gamma));
    std::this_thread::sleep_for(300ms);  // a second start would show by now
    int gammas = 0;
    for (::Window w : client_->clientList()) {
        gammas += client_->title(w) == "Gamma" ? 1 : 0;
    }
    EXPECT_EQ(gammas, 1);
}

TEST_F(HklOnX11, ItsOwnKeyBringsItForwardAndAnUndefinedKeyShowsTheNotice) {
    pid_t typistPid = server_->spawn({KEYLOG_PATH, "Typist", "/dev/null"});
    ::Window typist = windowOf(typistPid, "Typist");
    ProgramFolder folder;
    pid_t hklPid = startHkl(folder);
    ::Window hkl = windowOf(hklPid, "Quintelbarrow");
    ASSERT_TRUE(hooked(hkl, typist));

    client_->key("ctrl+shift+k");
    EXPECT_TRUE(becomesActive(hkl));

    client_->activate(typist);
    ASSERT_TRUE(becomesActive(typist));
    client_->key("ctrl+shift+z");
    ::Window notice = windowOf(hklPid, "Quintelbarrow - Notice");
    EXPECT_NE(notice, None) << "no notice for an undefined key";
}

TEST_F(HklOnX11, KeysItDoesNotTakeReachTheFocusedProgram) {
    char name[] = "/tmp/keylog-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    pid_t typistPid = server_->spawn({KEYLOG_PATH, "Typist", name});
    ::Window typist = windowOf(typistPid, "Typist");
    ProgramFolder folder;
    pid_t hklPid = startHkl(folder);
    ::Window hkl = windowOf(hklPid, "Quintelbarrow");
    ASSERT_TRUE(hooked(hkl, typist));
    // What it logged after a plain key's press: the program gets its keys in
    // order, so that line comes after every key typed before that one.
    auto after = [&](const std::string& mark) -> std::optional<std::vector<std::string>> {
        std::ifstream in(name);
        std::vector<std::string> lines;
        bool marked = false;
        for (std::string l; std::getline(in, l);) {
            if (marked) {
                lines.push_back(l);
            }
            marked = marked || l == mark;
        }
        if (!marked) {
            return std::nullopt;
        }
        return lines;
    };
    auto contains = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    client_->key("m");
    ASSERT_TRUE(client_->waitUntil([&] { return after("press m 0x0").has_value(); }, 10s));
    client_->key("ctrl+shift+k");
    ASSERT_TRUE(becomesActive(hkl));
    client_->activate(typist);
    ASSERT_TRUE(becomesActive(typist));
    client_->key("n");
    for (const char* keys : {"ctrl+shift+F1", "ctrl+c", "h", "i"}) {
        client_->key(keys);
    }
    const std::vector<std::string> expected = {"press F1 0x5", "press c 0x4", "press h 0x0", "press i 0x0",
                                               "release Control_L 0x4"};
    EXPECT_TRUE(client_->waitUntil(
        [&] {
            auto lines = after("press n 0x0");
            return lines && std::all_of(expected.begin(), expected.end(),
                                        [&](const std::string& e) { return contains(*lines, e); });
        },
        10s));
    // The consumed Ctrl+Shift+K reached it as releases only.
    auto lines = after("press m 0x0");
    ASSERT_TRUE(lines);
    EXPECT_FALSE(contains(*lines, "press k 0x5"));
    ::unlink(name);
}

TEST_F(HklOnX11, ASecondInstanceGetsItsMessageAndEndsWithZeroTheFirstUnharmed) {
    ::Window alpha = xterm("Alpha");
    ::Window beta = xterm("Beta");
    ProgramFolder first;
    pid_t firstPid = startHkl(first);
    ::Window hkl = windowOf(firstPid, "Quintelbarrow");
    ASSERT_TRUE(hooked(hkl, beta));

    ProgramFolder second;
    pid_t secondPid = startHkl(second);
    answer(secondPid, "Fatal Error!");
    // Its hook was never set, so releasing it is no failure: no second box
    // waits for an answer.
    EXPECT_EQ(server_->waitExit(secondPid, 5s), std::optional<int>(0))
        << (windowOf(secondPid, "FATAL ERROR!", 0ms) != None ? "it shows \"FATAL ERROR!\"" : "");

    client_->activate(beta);
    ASSERT_TRUE(becomesActive(beta));
    client_->key("ctrl+shift+a");
    EXPECT_TRUE(becomesActive(alpha)) << "the first instance lost its keys";
}

TEST_F(HklOnX11, AnotherClientHoldingOneCombinationMakesItEndWithItsMessage) {
    ::Display* d = client_->display();
    KeyCode c = XKeysymToKeycode(d, XStringToKeysym("c"));
    const unsigned cs = ControlMask | ShiftMask;
    for (unsigned m : {cs, cs | LockMask, cs | Mod2Mask, cs | LockMask | Mod2Mask}) {
        XGrabKey(d, c, m, client_->root(), False, GrabModeAsync, GrabModeAsync);
    }
    XSync(d, False);
    ProgramFolder folder;
    pid_t pid = startHkl(folder);
    answer(pid, "Fatal Error!");
    EXPECT_EQ(server_->waitExit(pid, 5s), std::optional<int>(0))
        << (windowOf(pid, "FATAL ERROR!", 0ms) != None ? "it shows \"FATAL ERROR!\"" : "");
}

std::string storedPosition(const ProgramFolder& folder) {
    std::ifstream store(folder.config() / "windowpos");
    std::string line;
    std::getline(store, line);
    return line;
}

// What a session sends at logout, a terminal's Ctrl+C and its hang-up: each
// ends HKL as its Quit does.
TEST_F(HklOnX11, ASignalToEndItRunsTheNormalShutdownAndStoresItsPosition) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::testing::Message() << "signal " << sig);
        ProgramFolder folder;
        pid_t pid = startHkl(folder);
        ASSERT_NE(windowOf(pid, "Quintelbarrow"), None);
        ASSERT_EQ(::kill(pid, sig), 0);
        EXPECT_EQ(server_->waitExit(pid, 5s), std::optional<int>(0));
        EXPECT_EQ(storedPosition(folder).rfind("HKL\tWinSwp\t", 0), 0u)
            << "stored: " << storedPosition(folder);
    }
}

// The signal comes while a box waits for its answer: the box goes, and the
// shutdown runs all the same.
TEST_F(HklOnX11, ASignalWhileAMessageIsShownEndsItToo) {
    ::Display* d = client_->display();
    KeyCode c = XKeysymToKeycode(d, XStringToKeysym("c"));
    XGrabKey(d, c, ControlMask | ShiftMask, client_->root(), False, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    ProgramFolder folder;
    pid_t pid = startHkl(folder);
    ASSERT_NE(windowOf(pid, "Fatal Error!"), None);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(server_->waitExit(pid, 5s), std::optional<int>(0));
    EXPECT_EQ(storedPosition(folder).rfind("HKL\tWinSwp\t", 0), 0u) << "stored: " << storedPosition(folder);
}

TEST_F(HklOnX11, KillingTheServerEndsItWithinASecondWithItsPositionStored) {
    ::Window beta = xterm("Beta");
    ProgramFolder folder;
    pid_t pid = startHkl(folder);
    ::Window hkl = windowOf(pid, "Quintelbarrow");
    ASSERT_TRUE(hooked(hkl, beta));
    ASSERT_FALSE(fs::exists(folder.config() / "windowpos"));
    client_.reset();  // the test's own connection would end the test with the server
    auto killed = std::chrono::steady_clock::now();
    server_->killServer();
    auto status = server_->waitExit(pid, 3s);
    auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
    ASSERT_TRUE(status) << "HKL still runs without its X server";
    EXPECT_EQ(*status, 0);
    EXPECT_LT(took.count(), 1000);
    std::ifstream store(folder.config() / "windowpos");
    std::string line;
    std::getline(store, line);
    EXPECT_NE(line.find("HKL"), std::string::npos) << "stored: " << line;
}

// The first key of the server's session, and keys typed right after the
// layout changes: the server announces a new keyboard map each time, and
// the key comes while the program follows it.
TEST_F(HklOnX11, TheFirstKeyAndAKeyRightAfterALayoutChangeAreTaken) {
    char name[] = "/tmp/keylog-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    pid_t typistPid = server_->spawn({KEYLOG_PATH, "Typist", name});
    ::Window typist = windowOf(typistPid, "Typist");
    ASSERT_NE(typist, None);
    ProgramFolder folder;
    pid_t hklPid = startHkl(folder);
    ::Window hkl = windowOf(hklPid, "Quintelbarrow");
    ASSERT_TRUE(hooked(hkl, typist));
    auto logged = [&](const std::string& line) {
        std::ifstream in(name);
        for (std::string l; std::getline(in, l);) {
            if (l == line) {
                return true;
            }
        }
        return false;
    };
    for (const char* layout : {"", "de", "us"}) {
        if (*layout != '\0') {
            client_->activate(typist);
            ASSERT_TRUE(becomesActive(typist));
            const pid_t setter = server_->spawn({"setxkbmap", "-layout", layout});
            ASSERT_EQ(server_->waitExit(setter, 10s), std::optional<int>(0)) << layout;
        }
        client_->key("ctrl+shift+k");
        EXPECT_TRUE(becomesActive(hkl)) << "after the layout \"" << layout << "\"";
    }
    client_->activate(typist);
    ASSERT_TRUE(becomesActive(typist));
    client_->key("m");
    ASSERT_TRUE(client_->waitUntil([&] { return logged("press m 0x0"); }, 10s));
    EXPECT_FALSE(logged("press k 0x5")) << "a hot key reached the focused program";
    ::unlink(name);
}

TEST_F(HklOnX11, ALaunchersStartupIdEndsTheLaunchWhenItsWindowShowsAndIsNotPassedOn) {
    // The test hears what is sent to the root window, as a launcher does.
    ::Display* d = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(d, nullptr);
    XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
    const Atom begin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(d, "_NET_STARTUP_INFO", False);
    XSync(d, False);

    const std::string id = "menu/42-0 \"x\"_TIME4711";
    ProgramFolder folder;
    std::vector<std::string> env = folder.environment();
    env.push_back("DESKTOP_STARTUP_ID=" + id);
    env.push_back("XDG_ACTIVATION_TOKEN=token-of-the-launch");  // as through Xwayland
    pid_t hklPid = server_->spawn({folder.program().string()}, env);
    ::Window hkl = windowOf(hklPid, "Quintelbarrow");
    ASSERT_NE(hkl, None);

    std::string message;
    bool whole = false;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!whole && std::chrono::steady_clock::now() < deadline) {
        while (!whole && XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != ClientMessage || e.xclient.format != 8 ||
                (e.xclient.message_type != begin && e.xclient.message_type != more)) {
                continue;
            }
            if (e.xclient.message_type == begin) {
                message.clear();
            }
            const char* bytes = e.xclient.data.b;
            const size_t n = strnlen(bytes, 20);
            message.append(bytes, n);
            whole = n < 20;
        }
        std::this_thread::sleep_for(10ms);
    }
    XCloseDisplay(d);
    ASSERT_TRUE(whole) << "no whole startup message came; so far: " << message;
    EXPECT_EQ(message, R"(remove: ID=menu/42-0\ \"x\"_TIME4711)");
    EXPECT_EQ(client_->bytes(hkl, "_NET_STARTUP_ID"), id);

    // A program it starts gets an id of its own, not the used one.
    ASSERT_TRUE(hooked(hkl, hkl));
    client_->key("ctrl+shift+g");
    ::Window gamma = windowOf(0, "Gamma");
    ASSERT_NE(gamma, None);
    const pid_t gammaPid = client_->pidOf(gamma);
    ASSERT_GT(gammaPid, 0);
    std::ifstream in("/proc/" + std::to_string(gammaPid) + "/environ");
    std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(environment.find(id), std::string::npos);
    EXPECT_EQ(environment.find("token-of-the-launch"), std::string::npos);
    EXPECT_NE(environment.find("DESKTOP_STARTUP_ID=HKL" + std::to_string(hklPid) + "-"), std::string::npos);
}

}  // namespace
