// The real program HKL on a real X server with a real window manager: each
// test starts its own Xvfb and openbox, real xterms, and HKL from a program
// folder of its own, and types through XTEST as a user's keyboard would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "xserver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Client;
using xtest::XServer;

std::string entry(const std::string& program, const std::string& parameters, const std::string& title,
                  int length, char key) {
    return "Filename: " + program + "\r\nDirectory: NULL\r\nParameters: " + parameters +
           "\r\nSwitch_List_Text: " + title + "\r\nList_Box_Text: " + title +
           "\r\nSwitch_List_Length: " + std::to_string(length) + "\r\nSession_Type: 3\r\nHot_Key: " + key +
           "\r\n";
}

// Entries for the programs the tests start: "Alpha" and "Beta" by a
// prefix of their titles, Gamma started when it does not run.
const std::string kProfile = "HKL BEGIN PROFILE\r\n" + entry("/bin/false", "NULL", "Alph", 4, 'A') + "\r\n" +
                             entry("/usr/bin/xterm", "-title Gamma", "Gamma", 5, 'G') + "HKL END PROFILE\r\n";

class ProgramFolder {
  public:
    ProgramFolder() {
        char name[] = "/tmp/hkl-x11-XXXXXX";
        root_ = ::mkdtemp(name);
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "config");
        fs::copy_file(HKL_FILE, folder() / "HKL");
        fs::create_symlink(PM_LIBRARY_FILE, folder() / fs::path(PM_LIBRARY_FILE).filename());
        fs::create_symlink(HKLHOOK_FILE, folder() / "hklhook.so");
        std::ofstream(folder() / "HKL.DAT", std::ios::binary) << kProfile;
    }
    ~ProgramFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path folder() const { return root_ / "program"; }
    fs::path config() const { return root_ / "config"; }

  private:
    fs::path root_;
};

class HklOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = XServer::start();
        ASSERT_TRUE(server_);
        client_ = std::make_unique<Client>(server_->display());
    }

    pid_t startHkl(const ProgramFolder& folder) {
        return server_->spawn(
            {(folder.folder() / "HKL").string()},
            {"PMLINUX_CONFIG_HOME=" + folder.config().string(), "LIBPATH=", "PMLINUX_PRESENTER="});
    }
    // The managed window with this title of this process.
    ::Window windowOf(pid_t pid, const std::string& title, std::chrono::milliseconds timeout = 5s) {
        ::Window found = None;
        client_->waitUntil(
            [&] {
                for (::Window w : client_->clientList()) {
                    if (client_->title(w) == title && (pid == 0 || client_->pidOf(w) == pid)) {
                        found = w;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }
    ::Window xterm(const std::string& title) {
        pid_t pid = server_->spawn({"xterm", "-title", title});
        return windowOf(pid, title);
    }
    // Answers the program's message boxes with OK as the user would: the
    // hooking message, then the one of the release that follows at its end.
    void answer(pid_t pid, const std::string& title) {
        ::Window box = windowOf(pid, title);
        ASSERT_NE(box, None) << "no message \"" << title << "\"";
        ASSERT_TRUE(becomesActive(box));
        client_->key("Return");
    }
    bool becomesActive(::Window w, std::chrono::milliseconds timeout = 10s) {
        return client_->waitUntil([&] { return client_->activeWindow() == w; }, timeout);
    }
    // HKL's hook is set once its own hot key brings it forward from another
    // program's window. The key is typed in a window of the test's own that
    // logs its keys: one typed before the hook was set shows there, and only
    // then is the key typed again. A second key typed while the first is
    // still on its way would bring HKL forward again after the test went on.
    // HKL's start brings it forward by itself; that is waited for first, so
    // as not to be taken for the key's doing.
    bool hooked(::Window hkl, ::Window from) {
        becomesActive(hkl);
        char name[] = "/tmp/hkl-ready-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
        pid_t pid = server_->spawn({KEYLOG_PATH, "Readiness", name});
        ::Window ready = windowOf(pid, "Readiness");
        auto typedThere = [&] {
            std::ifstream in(name);
            int presses = 0;
            for (std::string l; std::getline(in, l);) {
                presses += l == "press k 0x5" ? 1 : 0;
            }
            return presses;
        };
        bool set = false;
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (ready != None && !set && std::chrono::steady_clock::now() < until) {
            client_->activate(ready);
            if (!becomesActive(ready)) {
                continue;
            }
            const int before = typedThere();
            client_->key("ctrl+shift+k");
            client_->waitUntil([&] { return client_->activeWindow() == hkl || typedThere() > before; }, 30s);
            set = client_->activeWindow() == hkl;
        }
        server_->stop(pid);
        ::unlink(name);
        client_->activate(from);
        return set && becomesActive(from);
    }

    std::unique_ptr<XServer> server_;
    std::unique_ptr<Client> client_;
};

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
    // A Ctrl+Shift+K that the readiness check typed before the hook was set
    // may have reached it; from here on no press of one does.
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
    answer(secondPid, "FATAL ERROR!");
    EXPECT_EQ(server_->waitExit(secondPid, 5s), std::optional<int>(0));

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
    answer(pid, "FATAL ERROR!");
    EXPECT_EQ(server_->waitExit(pid, 5s), std::optional<int>(0));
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

}  // namespace
