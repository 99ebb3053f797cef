// The input hook chain run by several threads while another sets and
// releases hooks. Built with ThreadSanitizer, a race on the chain is reported
// here; in every build, no message may be lost or handed out twice.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "testdesktop.h"

namespace {

constexpr ULONG MSG_PASSED = WM_USER + 1;
constexpr ULONG MSG_CONSUMABLE = WM_USER + 2;

std::atomic<long> gCalls{0};

// Consumes one kind of message, and passes the other.
BOOL EXPENTRY consumingHook(HAB, PQMSG pqmsg) {
    gCalls.fetch_add(1, std::memory_order_relaxed);
    return pqmsg->msg == MSG_CONSUMABLE ? TRUE : FALSE;
}

BOOL EXPENTRY passingHook(HAB, PQMSG) {
    gCalls.fetch_add(1, std::memory_order_relaxed);
    return FALSE;
}

struct Tally {
    long passedPosted = 0;
    long passedRetrieved = 0;
    long consumablePosted = 0;
    long consumableRetrieved = 0;
};

std::atomic<long> gRetrieved{0};

// Posts to its own queue and retrieves until stop is set, then empties it.
void postAndRetrieve(const std::atomic<bool>& stop, Tally& tally) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    QMSG q{};
    auto retrieve = [&] {
        while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
            ++(q.msg == MSG_CONSUMABLE ? tally.consumableRetrieved : tally.passedRetrieved);
            gRetrieved.fetch_add(1, std::memory_order_relaxed);
        }
    };
    while (!stop.load(std::memory_order_relaxed)) {
        for (int i = 0; i < 7; ++i) {
            if (WinPostQueueMsg(hmq, MSG_PASSED, MPFROMLONG(i), 0)) {
                ++tally.passedPosted;
            }
        }
        if (WinPostQueueMsg(hmq, MSG_CONSUMABLE, 0, 0)) {
            ++tally.consumablePosted;
        }
        retrieve();
    }
    retrieve();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

class HookChainThreadsTest : public testsupport::DesktopTest {};

TEST_F(HookChainThreadsTest, ThreadsRetrieveWhileHooksAreSetAndReleased) {
    gCalls = 0;
    gRetrieved = 0;
    std::atomic<bool> stop{false};
    std::vector<Tally> tallies(4);
    std::vector<std::thread> threads;
    for (Tally& tally : tallies) {
        threads.emplace_back(postAndRetrieve, std::cref(stop), std::ref(tally));
    }
    // Changes go on until the threads have retrieved plenty in the meantime
    // and the hooks have run at least once: on a loaded machine with few
    // cores the threads may only get to run while the chain is empty. A
    // deadline keeps a chain that never runs its hooks from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; (round < 2000 || gRetrieved.load() < 50000 || gCalls.load() == 0) &&
                        std::chrono::steady_clock::now() < deadline;
         ++round) {
        ASSERT_TRUE(WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(passingHook), NULLHANDLE));
        ASSERT_TRUE(WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(consumingHook), NULLHANDLE));
        ASSERT_TRUE(
            WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(passingHook), NULLHANDLE));
        ASSERT_TRUE(
            WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(consumingHook), NULLHANDLE));
    }
    stop = true;
    for (std::thread& t : threads) {
        t.join();
    }
    long posted = 0;
    for (const Tally& tally : tallies) {
        // Whatever the chain looked like at the moment, a message the hooks
        // pass is retrieved exactly once, and one they may consume at most
        // once.
        EXPECT_EQ(tally.passedRetrieved, tally.passedPosted);
        EXPECT_LE(tally.consumableRetrieved, tally.consumablePosted);
        posted += tally.passedPosted;
    }
    EXPECT_GT(posted, 0);
    EXPECT_GT(gCalls.load(), 0);
}

}  // namespace
