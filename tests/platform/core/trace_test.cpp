// The message trace: with PMLINUX_TRACE set, every message that a window
// procedure receives is written to standard error, those the core sends on
// its own (creation, sizing, activation, focus, destruction) as well as the
// program's sends and the dispatched posts. Its own program, since the
// variable is read once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testdesktop.h"

namespace {

// The first trace line of a message that arrived as how ("sent", "posted");
// the window handle varies, so only the message number is matched.
std::string traceOf(const std::string& all, ULONG msg, const std::string& how) {
    char number[24];
    std::snprintf(number, sizeof number, " msg %04x ", static_cast<unsigned>(msg));
    std::istringstream lines(all);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(" " + how + " ") != std::string::npos && line.find(number) != std::string::npos) {
            return line;
        }
    }
    return {};
}

class TraceTest : public testsupport::DesktopTest {};

TEST_F(TraceTest, EveryMessageAProcedureReceivesIsTraced) {
    char path[] = "/tmp/pm-trace-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);

    ASSERT_TRUE(WinRegisterClass(hab, "Traced", WinDefWindowProc, 0, 0));
    HWND a = WinCreateWindow(HWND_DESKTOP, "Traced", "", WS_VISIBLE, 0, 0, 50, 40, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, a);
    WinSendMsg(a, WM_USER + 1, nullptr, nullptr);
    WinPostMsg(a, WM_USER + 2, nullptr, nullptr);
    pm::driver::runUntilIdle();
    WinDestroyWindow(a);

    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(fd);
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    unlink(path);

    struct Seen {
        const char* what;
        ULONG msg;
        const char* how;
    };
    const Seen expected[] = {
        {"WM_CREATE", WM_CREATE, "sent"},
        {"WM_SIZE", WM_SIZE, "sent"},
        {"WM_SETFOCUS", WM_SETFOCUS, "sent"},
        {"WM_ACTIVATE", WM_ACTIVATE, "sent"},
        {"the program's send", WM_USER + 1, "sent"},
        {"the program's post", WM_USER + 2, "posted"},
        {"WM_DESTROY", WM_DESTROY, "sent"},
    };
    for (const Seen& e : expected) {
        EXPECT_NE(traceOf(all.str(), e.msg, e.how), "") << e.what << " is not in the trace:\n" << all.str();
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("PMLINUX_TRACE", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
