// Hot keys asked for by another process over the platform's socket while a
// system input hook is set: each reaches the hook chain of the thread that
// set the hook as a Ctrl+Shift key typed, once; the socket is the user's
// alone, is given up with the hook, replaces one left by a killed program,
// and turns away what is not a request.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pm/driver.h"
#include "presenter/presenter.h"
#include "testdesktop.h"

namespace {

namespace fs = std::filesystem;

// The tests play both ends: they set an input hook, which opens a socket below XDG_RUNTIME_DIR,
// then ask for keys through PmSendHotKey or with bytes written by hand. An accepted key waits in
// the queue until the test retrieves it, and the hook then stores it here, so a test sends,
// retrieves and only then checks. The hooking side names its socket after the presenter's session,
// the sender works the name out from the environment. The fixture therefore sets up a folder and
// the environment before any hook is set.
std::vector<QMSG> gHooked;

// Called from within WinPeekMsg on the test's own thread, so the list needs no lock even when
// other threads send. The message is copied because the pointer belongs to the caller.
BOOL EXPENTRY takeKeys(HAB, PQMSG pqmsg) {
    if (pqmsg->msg == WM_CHAR) {
        gHooked.push_back(*pqmsg);
        return TRUE;
    }
    return FALSE;
}

class HotKeySocketTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // mkdtemp writes the final name over the X's, so this must be a writable array. It creates
        // the folder with mode 0700, which the platform insists on before it uses one.
        char pattern[] = "/tmp/hkl-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Fixes the session to the headless one, so the socket name does not depend on the desktop
        // the tests run in.
        setenv("PMLINUX_PRESENTER", "headless", 1);
        gHooked.clear();
    }
    void TearDown() override {
        // A test that stops at a failed assertion may leave its hook set; it is released while hab
        // is still valid and the folder still exists.
        if (hooked) {
            WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(takeKeys), NULLHANDLE);
        }
        DesktopTest::TearDown();
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("PMLINUX_PRESENTER");
        fs::remove_all(runtime);
    }

    void setHook() {
        ASSERT_TRUE(WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(takeKeys), NULLHANDLE));
        // Reached only if the hook was accepted, so TearDown does not release one that was
        // refused.
        hooked = true;
    }
    void releaseHook() {
        ASSERT_TRUE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(takeKeys), NULLHANDLE));
        hooked = false;
    }
    // Retrieves what the queue holds, as the program's loop would.
    void retrieve() {
        QMSG q{};
        // The body is empty because the work happens in the call: takeKeys consumes each key
        // there, and the peek returns FALSE once nothing is left.
        while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        }
    }
    std::string socketPath() const { return runtime + "/pmlinux/hotkey-headless"; }

    // A peer that connects and sends bytes of its own; what it was answered.
    std::string rawRequest(const std::string& bytes) const {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most size minus one bytes are copied into a zeroed structure, so the path stays
        // terminated.
        std::strncpy(address.sun_path, socketPath().c_str(), sizeof address.sun_path - 1);
        std::string answer;
        // A failed connect also yields an empty answer, so a test needs a request answered with
        // "ok" to show that somebody was listening.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            if (!bytes.empty()) {
                ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            }
            char buffer[8] = {};
            // Blocks until the other end answers or closes. End of stream (0) and an error (-1)
            // both become an empty answer.
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            answer.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
        }
        ::close(fd);
        return answer;
    }

    std::string runtime;
    bool hooked = false;
};

TEST_F(HotKeySocketTest, AKeyAskedForReachesTheHookAsCtrlShiftTypedOnceAndTheHookGivesUpTheSocket) {
    EXPECT_EQ(PmSendHotKey('C'), static_cast<APIRET>(ERROR_FILE_NOT_FOUND)) << "no hook, nobody listens";
    setHook();
    struct stat st {};
    ASSERT_EQ(::lstat((runtime + "/pmlinux").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // lstat does not follow links, so the path itself must be the socket.
    ASSERT_EQ(::lstat(socketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    ASSERT_EQ(PmSendHotKey('C'), static_cast<APIRET>(NO_ERROR));
    ASSERT_EQ(PmSendHotKey('k'), static_cast<APIRET>(NO_ERROR));
    retrieve();
    ASSERT_EQ(gHooked.size(), 2u);
    const USHORT flags = SHORT1FROMMP(gHooked[0].mp1);
    // KC_KEYUP is in the mask but not in the expected value, which proves a press and not a
    // release.
    EXPECT_EQ(flags & (KC_CHAR | KC_SCANCODE | KC_CTRL | KC_SHIFT | KC_KEYUP),
              KC_CHAR | KC_SCANCODE | KC_CTRL | KC_SHIFT);
    // The whole of mp2 is compared: the virtual key in its upper half must be 0 for the value to
    // equal the character.
    EXPECT_EQ(LONGFROMMP(gHooked[0].mp2), static_cast<ULONG>('C')) << "a character, no virtual key";
    EXPECT_EQ(LONGFROMMP(gHooked[1].mp2), static_cast<ULONG>('k'));
    EXPECT_EQ(gHooked[0].hwnd, NULLHANDLE) << "for no window: a key no hook takes goes nowhere";

    releaseHook();
    EXPECT_FALSE(fs::exists(socketPath()));
    EXPECT_EQ(PmSendHotKey('C'), static_cast<APIRET>(ERROR_FILE_NOT_FOUND));
}

TEST_F(HotKeySocketTest, WhatIsNotOnePrintableCharacterIsRefusedBeforeAnythingIsSent) {
    setHook();
    // Space and 0x7f lie just outside the printable ASCII characters on either side; 0x82 stands
    // for bytes beyond ASCII.
    for (char key : {'\0', ' ', '\n', '\x7f', '\x82'}) {
        EXPECT_EQ(PmSendHotKey(key), static_cast<APIRET>(ERROR_INVALID_PARAMETER)) << int(key);
    }
    retrieve();
    EXPECT_TRUE(gHooked.empty());
}

TEST_F(HotKeySocketTest, APeerThatSendsAnythingButARequestIsDroppedUnansweredAndTheNextIsServed) {
    setHook();
    // In order: no key, two keys, wrong case, a space as the key, no line end, two requests at
    // once, and a line that is too long. The fifth is a correct request but for its missing
    // newline.
    const char* wrong[] = {"hotkey \n",
                           "hotkey CC\n",
                           "HOTKEY C\n",
                           "hotkey  \n",
                           "hotkey C",
                           "hotkey C\nhotkey D\n",
                           "a line much longer than any request\n"};
    for (const char* bytes : wrong) {
        EXPECT_EQ(rawRequest(bytes), "") << bytes;
    }
    // One that connects and says nothing is given up after a while.
    EXPECT_EQ(rawRequest(""), "");
    // The listener has outlived all the dropped peers and still serves a proper request.
    EXPECT_EQ(rawRequest("hotkey Q\n"), "ok\n");
    retrieve();
    ASSERT_EQ(gHooked.size(), 1u) << "only the request was taken";
    EXPECT_EQ(LONGFROMMP(gHooked[0].mp2), static_cast<ULONG>('Q'));
}

TEST_F(HotKeySocketTest, ASocketLeftByAKilledProgramIsReplacedAndALiveOneOfTheHeadlessDesktopLeftAlone) {
    fs::create_directories(runtime + "/pmlinux");
    // Set explicitly because the mode of a new folder depends on the umask, and one open to others
    // would be refused.
    fs::permissions(runtime + "/pmlinux", fs::perms::owner_all);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath().c_str(), sizeof address.sun_path - 1);
    // Bound and closed without listening: what a killed program leaves.
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the file and close does not remove it, so the path exists but nobody accepts a
    // connection there.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    setHook();
    ASSERT_EQ(PmSendHotKey('S'), static_cast<APIRET>(NO_ERROR));
    retrieve();
    EXPECT_EQ(gHooked.size(), 1u);
    releaseHook();

    // Headless desktops are separate desktops, even in one folder: a second
    // one sets its hook all the same and leaves the first one's socket.
    int live = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind fails on a path that exists, so this also shows that releaseHook removed its socket.
    ASSERT_EQ(::bind(live, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening lets a connect succeed, which is what tells this socket from the stale one above.
    ASSERT_EQ(::listen(live, 1), 0);
    setHook();
    releaseHook();
    EXPECT_TRUE(fs::exists(socketPath())) << "the other program's socket stays";
    ::close(live);
}

TEST_F(HotKeySocketTest, ARuntimeFolderThatIsNotTheUsersAloneIsNotUsedAndNoneAtAllIsSaid) {
    ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
    // The hook itself is still accepted; only the socket is left out.
    setHook();
    EXPECT_FALSE(fs::exists(runtime + "/pmlinux")) << "nothing is made in a folder others may read";
    EXPECT_EQ(PmSendHotKey('C'), static_cast<APIRET>(ERROR_ACCESS_DENIED));
    releaseHook();

    ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
    fs::create_directories(runtime + "/pmlinux");
    // This makes the mode 0711: the right to pass through the folder is already too much. No hook
    // is set at this point, yet the answer is not ERROR_FILE_NOT_FOUND, so the folder is judged
    // before the socket is looked for.
    fs::permissions(runtime + "/pmlinux",
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_EQ(PmSendHotKey('C'), static_cast<APIRET>(ERROR_ACCESS_DENIED)) << "our folder opened to others";

    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(PmSendHotKey('C'), static_cast<APIRET>(ERROR_PATH_NOT_FOUND));
    // A relative path counts as no runtime folder at all.
    setenv("XDG_RUNTIME_DIR", "relative/path", 1);
    EXPECT_EQ(PmSendHotKey('C'), static_cast<APIRET>(ERROR_PATH_NOT_FOUND));
}

// A presenter of a display's session, whose keys it always gets (as a
// compositor that binds keys for whoever asks would give them).
class DisplayPresenter : public pm::presenter::Presenter {
  public:
    // The session string ends up in the socket's name, as hotkey- followed by the session.
    explicit DisplayPresenter(std::string session = "wayland-test-0") : session_(std::move(session)) {}
    std::string hotKeySession() const override { return session_; }
    bool installSystemHook() override {
        ++installs;
        // The keys are granted each time, so a hook refused with this presenter was refused
        // because of the socket.
        return true;
    }
    void releaseSystemHook() override { ++releases; }
    int installs = 0;
    int releases = 0;

  private:
    std::string session_;
};

TEST_F(HotKeySocketTest, OnADisplayALiveProgramListeningForTheSessionFailsTheHookAsTakenKeysDo) {
    auto owned = std::make_unique<DisplayPresenter>();
    // The driver takes over ownership; this pointer is for reading the counters and is valid only
    // until the presenter is replaced again.
    DisplayPresenter* display = owned.get();
    auto saved = pm::driver::replacePresenter(std::move(owned));
    const std::string path = runtime + "/pmlinux/hotkey-wayland-test-0";

    setHook();
    EXPECT_TRUE(fs::exists(path)) << "the display's own socket";
    releaseHook();

    // Another program of the session listens there.
    fs::create_directories(runtime + "/pmlinux");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int live = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(live, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(live, 1), 0);
    // Called directly because a refusal is expected. The hooked flag stays false, so TearDown has
    // nothing to release.
    EXPECT_FALSE(WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(takeKeys), NULLHANDLE));
    // One install for the hook that worked and one for the refused attempt: the keys are taken
    // before the socket turns out to be in use.
    EXPECT_EQ(display->installs, 2);
    EXPECT_EQ(display->releases, 2) << "the keys taken for the refused hook are given back";
    EXPECT_TRUE(fs::exists(path)) << "the other program's socket stays";
    ::close(live);

    pm::driver::resetDesktop();
    pm::driver::replacePresenter(std::move(saved));
}

// A program on an X display of a Wayland session (through XWayland) is
// found from the session's environment; one of another display is not.
TEST_F(HotKeySocketTest, ASenderFindsTheProgramOfItsOwnDisplayAndNoOther) {
    auto saved = pm::driver::replacePresenter(std::make_unique<DisplayPresenter>("x11-:42"));
    // Copies the value, since later setenv calls may invalidate what getenv returned, and keeps
    // unset apart from empty.
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> savedWayland = variable("WAYLAND_DISPLAY");
    const std::optional<std::string> savedDisplay = variable("DISPLAY");
    setHook();
    // While this names the headless presenter, the sender looks for that desktop and the display
    // variables do not count.
    unsetenv("PMLINUX_PRESENTER");
    struct Environment {
        const char* wayland;
        const char* display;
        APIRET expected;
    };
    // The hook listens as x11-:42. The first case finds it although nobody listens for wayland-9,
    // so DISPLAY is tried as well; :43 alone or wayland-9 alone leads to no listener.
    for (const Environment& e :
         {Environment{"wayland-9", ":42", NO_ERROR}, Environment{nullptr, ":42", NO_ERROR},
          Environment{nullptr, ":43", ERROR_FILE_NOT_FOUND},
          Environment{"wayland-9", nullptr, ERROR_FILE_NOT_FOUND}}) {
        e.wayland != nullptr ? setenv("WAYLAND_DISPLAY", e.wayland, 1) : unsetenv("WAYLAND_DISPLAY");
        e.display != nullptr ? setenv("DISPLAY", e.display, 1) : unsetenv("DISPLAY");
        EXPECT_EQ(PmSendHotKey('A'), e.expected)
            << (e.wayland ? e.wayland : "-") << " " << (e.display ? e.display : "-");
    }
    setenv("PMLINUX_PRESENTER", "headless", 1);
    EXPECT_EQ(PmSendHotKey('A'), static_cast<APIRET>(ERROR_FILE_NOT_FOUND))
        << "the headless desktop is another one";
    savedWayland ? setenv("WAYLAND_DISPLAY", savedWayland->c_str(), 1) : unsetenv("WAYLAND_DISPLAY");
    savedDisplay ? setenv("DISPLAY", savedDisplay->c_str(), 1) : unsetenv("DISPLAY");
    retrieve();
    // Five keys were asked for, and the two answered with NO_ERROR are the ones that arrived.
    EXPECT_EQ(gHooked.size(), 2u);
    releaseHook();
    pm::driver::resetDesktop();
    pm::driver::replacePresenter(std::move(saved));
}

// Senders on several threads while the program's thread retrieves: every key
// asked for is hooked exactly once. Run under ThreadSanitizer too.
TEST_F(HotKeySocketTest, KeysFromSeveralThreadsEachReachTheHookOnce) {
    setHook();
    constexpr int kSenders = 4;
    constexpr int kEach = 25;
    std::atomic<int> sent{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread has a letter of its own, A to D, so lost or doubled keys can be
                // traced to their sender.
                if (PmSendHotKey(static_cast<char>('A' + t)) == NO_ERROR) {
                    sent.fetch_add(1);
                } else {
                    refused.fetch_add(1);
                }
            }
        });
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends at 4 * 25 = 100 keys. If one is refused that number is not reached, and the deadline
    // ends the wait.
    while (static_cast<int>(gHooked.size()) < kSenders * kEach && std::chrono::steady_clock::now() < until) {
        retrieve();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& sender : senders) {
        sender.join();
    }
    // Picks up keys accepted after the loop gave up at its deadline; with the senders joined, no
    // more can follow.
    retrieve();
    EXPECT_EQ(refused.load(), 0);
    ASSERT_EQ(static_cast<int>(gHooked.size()), sent.load());
    int perKey[kSenders] = {};
    for (const QMSG& q : gHooked) {
        // Turns the letter back into the thread's index: 'A' gives 0, 'D' gives 3.
        ++perKey[LONGFROMMP(q.mp2) - 'A'];
    }
    for (int t = 0; t < kSenders; ++t) {
        EXPECT_EQ(perKey[t], kEach) << static_cast<char>('A' + t);
    }
}

}  // namespace
