// Posting from other threads while the queue's own thread sleeps and waits.
// Built with ThreadSanitizer (scripts/test), a race between the posters and
// the owner (the clock that a post reads and a sleep advances, the queue,
// its wake-up) is reported here; in every build, no message may be lost,
// handed out twice or out of a poster's order.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pmdos.h"
#include "testdesktop.h"

namespace {

constexpr ULONG UM_FROM_THREAD = WM_USER + 7;
constexpr int kThreads = 4;
constexpr int kPostsEach = 300;

class QueueThreadsTest : public testsupport::DesktopTest {};

TEST_F(QueueThreadsTest, PostsFromOtherThreadsReachTheOwnerWhileItSleepsAndWaits) {
    ASSERT_TRUE(WinRegisterClass(hab, "Target", WinDefWindowProc, 0, 0));
    HWND target =
        WinCreateWindow(HWND_OBJECT, "Target", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(target, NULLHANDLE);

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([t, target] {
            for (int i = 0; i < kPostsEach; ++i) {
                while (!WinPostMsg(target, UM_FROM_THREAD, MPFROMLONG(t), MPFROMLONG(i))) {
                }
                if (i % 50 == 0) {
                    std::this_thread::yield();
                }
            }
        });
    }

    std::vector<int> next(kThreads, 0);
    std::vector<ULONG> lastTime(kThreads, 0);
    int received = 0;
    QMSG qmsg;
    while (received < kThreads * kPostsEach) {
        // Sleeping moves the clock that every post reads for its time.
        if (received % 64 == 0) {
            DosSleep(1);
        }
        ASSERT_TRUE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) << "the wait gave up after " << received;
        ASSERT_EQ(qmsg.msg, UM_FROM_THREAD);
        int t = static_cast<int>(LONGFROMMP(qmsg.mp1));
        int i = static_cast<int>(LONGFROMMP(qmsg.mp2));
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
        // The clock only runs forward, so one poster's times never go back.
        EXPECT_GE(qmsg.time, lastTime[t]) << "thread " << t;
        lastTime[t] = qmsg.time;
        ++received;
    }
    for (std::thread& p : posters) {
        p.join();
    }
    EXPECT_FALSE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) << "a message came twice";
    for (ULONG time : lastTime) {
        EXPECT_LE(time, pm::driver::clock());
    }
    EXPECT_FALSE(pm::driver::stalled());
}

}  // namespace
