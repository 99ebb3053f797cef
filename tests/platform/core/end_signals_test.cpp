// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) close its
// main window as the system menu's Close does, so that its shutdown runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "pm.h"
#include "pm/driver.h"

namespace {

// Raises real signals inside the test process and checks what the message loop makes of them. The
// window procedure notes every WM_CLOSE in a list shared with the tests, which is emptied before
// each one. A test calls start() itself instead of leaving it to SetUp, so it can choose signal
// actions before the message queue exists.
struct Closed {
    HWND hwnd;
    ULONG msg;
};
std::vector<Closed> gClosed;

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CLOSE) {
        gClosed.push_back({hwnd, msg});
    }
    // Noting WM_CLOSE does not consume it: the default handling posts WM_QUIT, on which the loop
    // ends.
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class EndSignalsTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        gClosed.clear();
        // As a program started from a session: none of them ignored.
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            ::signal(sig, SIG_DFL);
        }
    }
    void start() {
        pm::driver::resetDesktop();
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        ASSERT_TRUE(WinRegisterClass(hab, "Main", clientProc, 0, 0));
    }
    void TearDown() override {
        pm::driver::resetDesktop();
        // Still null if start() never ran or failed early, and null again once a test has
        // destroyed the queue itself.
        if (hmq != NULLHANDLE) {
            WinDestroyMsgQueue(hmq);
        }
        if (hab != NULLHANDLE) {
            WinTerminate(hab);
        }
        // Signal actions belong to the whole process, so an ignored SIGHUP would otherwise outlast
        // its test.
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            ::signal(sig, SIG_DFL);
        }
    }
    HWND frame(const char* title, HWND* client) {
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST;
        return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Main", title, 0, NULLHANDLE, 0, client);
    }
    // Runs the loop as a program does, until it ends.
    void runLoop() {
        QMSG q{};
        while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(hab, &q);
        }
    }

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
};

TEST_P(EndSignalsTest, ClosesTheMainWindowAndSoEndsTheLoop) {
    start();
    pm::driver::createHostWindow("Another program");  // first in the switch list, not ours
    HWND mainClient = NULLHANDLE;
    ASSERT_NE(frame("Main window", &mainClient), NULLHANDLE);
    HWND otherClient = NULLHANDLE;
    ASSERT_NE(frame("A later window", &otherClient), NULLHANDLE);
    // raise() returns only after a handler has run, so the request is already made when the loop
    // starts.
    ASSERT_EQ(::raise(GetParam()), 0);
    runLoop();
    // The loop can also end because the driver ran out of input, so its return alone proves
    // nothing.
    EXPECT_FALSE(pm::driver::stalled()) << "the loop waited for input instead";
    ASSERT_EQ(gClosed.size(), 1u);
    EXPECT_EQ(gClosed[0].hwnd, mainClient);
}
INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM  ? "SIGTERM"
                                                : param.param == SIGINT ? "SIGINT"
                                                                        : "SIGHUP");
                         });

using EndSignalsTests = EndSignalsTest;

// Runs without a parameter, so GetParam() must not be called here.
TEST_F(EndSignalsTests, WithoutAWindowTheLoopEnds) {
    start();
    ASSERT_EQ(::raise(SIGTERM), 0);
    runLoop();
    EXPECT_FALSE(pm::driver::stalled());
}

TEST_F(EndSignalsTests, ASecondSignalBeforeTheFirstWasTakenEndsTheProcess) {
    // The statement runs in a child process. Surviving both signals reaches _Exit(0), which fails
    // the KilledBySignal check.
    EXPECT_EXIT(
        {
            start();
            ::raise(SIGTERM);
            ::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(EndSignalsTests, AnIgnoredSignalStaysIgnoredAndTheActionsComeBackWithTheQueue) {
    ::signal(SIGHUP, SIG_IGN);
    start();
    HWND client = NULLHANDLE;
    ASSERT_NE(frame("Main window", &client), NULLHANDLE);
    ASSERT_EQ(::raise(SIGHUP), 0);
    QMSG q{};
    // Drains by peeking, since no WM_QUIT is expected to end a WinGetMsg loop.
    while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        EXPECT_NE(q.msg, static_cast<ULONG>(WM_CLOSE));
    }
    EXPECT_TRUE(gClosed.empty());

    WinDestroyWindow(WinQueryWindow(client, QW_PARENT));
    ASSERT_TRUE(WinDestroyMsgQueue(hmq));
    // Keeps TearDown from destroying the queue twice.
    hmq = NULLHANDLE;
    struct sigaction now {};
    // With a null new action, sigaction only reads the current one.
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}

}  // namespace
