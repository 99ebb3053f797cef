// Threads that initialise the platform at the same time, while the desktop's
// own thread makes windows. Every WinInitialize registers the built-in
// classes again; built with ThreadSanitizer (scripts/test), a race between
// those registrations and the class lookups of window creation is reported
// here. In every build, each window is made of the class it names, with that
// class's procedure.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "testdesktop.h"

namespace {

constexpr int kThreads = 4;
constexpr int kInitialisationsEach = 200;

MRESULT EXPENTRY ownProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ClassThreadsTest : public testsupport::DesktopTest {};

TEST_F(ClassThreadsTest, ThreadsInitialiseTogetherWhileWindowsAreMade) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (!go.load()) {
                std::this_thread::yield();
            }
            HAB own = NULLHANDLE;
            for (int n = 0; n < kInitialisationsEach; ++n) {
                HAB mine = WinInitialize(0);
                // A program registers its own class at every start, too.
                if (mine == NULLHANDLE || (own != NULLHANDLE && mine != own) ||
                    !WinRegisterClass(mine, "Own", ownProc, 0, 0)) {
                    failures.fetch_add(1);
                }
                own = mine;
            }
            WinTerminate(own);
        });
    }
    while (ready.load() < kThreads) {
        std::this_thread::yield();
    }
    go = true;
    int made = 0;
    for (int n = 0; n < kThreads * kInitialisationsEach / 4; ++n) {
        HWND hwnd = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1,
                                    nullptr, nullptr);
        ASSERT_NE(hwnd, NULLHANDLE);
        char name[32] = {};
        WinQueryClassName(hwnd, sizeof name, name);
        EXPECT_STREQ(name, WC_STATIC);
        WinDestroyWindow(hwnd);
        ++made;
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(made, 0);

    // The class the threads registered makes windows with its procedure.
    HWND own =
        WinCreateWindow(HWND_OBJECT, "Own", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_NE(own, NULLHANDLE);
    EXPECT_EQ(WinQueryWindowPtr(own, QWP_PFNWP), reinterpret_cast<PVOID>(ownProc));
}

// A class registered again with another procedure: windows made afterwards
// get it, a window made before keeps the one it was made with.
TEST_F(ClassThreadsTest, ARegisteredClassReplacedKeepsTheOlderWindowsProcedure) {
    auto other = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    };
    PFNWP second = other;
    ASSERT_TRUE(WinRegisterClass(hab, "Replaced", ownProc, 0, 0));
    HWND before = WinCreateWindow(HWND_OBJECT, "Replaced", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1,
                                  nullptr, nullptr);
    ASSERT_TRUE(WinRegisterClass(hab, "Replaced", second, 0, 0));
    HWND after = WinCreateWindow(HWND_OBJECT, "Replaced", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 2, nullptr,
                                 nullptr);
    EXPECT_EQ(WinQueryWindowPtr(before, QWP_PFNWP), reinterpret_cast<PVOID>(ownProc));
    EXPECT_EQ(WinQueryWindowPtr(after, QWP_PFNWP), reinterpret_cast<PVOID>(second));
    char name[32] = {};
    WinQueryClassName(before, sizeof name, name);
    EXPECT_STREQ(name, "Replaced");
}

}  // namespace
