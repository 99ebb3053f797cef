// The set of hook keys changed by the program's thread while other threads
// retrieve Ctrl+Shift keys: a key that both sets hold is always offered, one
// that neither holds never, whatever moment of the change a thread meets.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testdesktop.h"

namespace {

std::atomic<long> gTaken{0};

BOOL EXPENTRY takeEveryKey(HAB, PQMSG pqmsg) {
    if (pqmsg->msg == WM_CHAR) {
        gTaken.fetch_add(1, std::memory_order_relaxed);
        return TRUE;
    }
    return FALSE;
}

struct Tally {
    long alwaysPosted = 0;
    long alwaysReached = 0;  // reached the queue's reader: not offered, or not taken
    long neverPosted = 0;
    long neverReached = 0;
    long eitherPosted = 0;
    long eitherReached = 0;
};

MPARAM ctrlShift() {
    return MPFROMSH2CH(KC_CHAR | KC_SCANCODE | KC_CTRL | KC_SHIFT, 1, 0x1E);
}

void postAndRetrieve(const std::atomic<bool>& stop, Tally& tally) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    QMSG q{};
    auto retrieve = [&] {
        while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
            switch (LONGFROMMP(q.mp2)) {
                case 'A':
                    ++tally.alwaysReached;
                    break;
                case 'Z':
                    ++tally.neverReached;
                    break;
                default:
                    ++tally.eitherReached;
                    break;
            }
        }
    };
    while (!stop.load(std::memory_order_relaxed)) {
        tally.alwaysPosted += WinPostQueueMsg(hmq, WM_CHAR, ctrlShift(), MPFROMLONG('A')) ? 1 : 0;
        tally.neverPosted += WinPostQueueMsg(hmq, WM_CHAR, ctrlShift(), MPFROMLONG('Z')) ? 1 : 0;
        tally.eitherPosted += WinPostQueueMsg(hmq, WM_CHAR, ctrlShift(), MPFROMLONG('B')) ? 1 : 0;
        retrieve();
    }
    retrieve();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

class HookKeysThreadsTest : public testsupport::DesktopTest {};

TEST_F(HookKeysThreadsTest, ThreadsRetrieveWhileTheSetChanges) {
    gTaken = 0;
    ASSERT_TRUE(WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(takeEveryKey), NULLHANDLE));
    std::atomic<bool> stop{false};
    std::vector<Tally> tallies(4);
    std::vector<std::thread> threads;
    for (Tally& tally : tallies) {
        threads.emplace_back(postAndRetrieve, std::cref(stop), std::ref(tally));
    }
    // A is in every set, B in some, Z in none; the sets go through every
    // kind of change (listed to listed, listed to all and back).
    for (int round = 0; round < 3000 || gTaken.load() < 30000; ++round) {
        ASSERT_TRUE(WinSetHookKeys(hab, HOOKKEYS_LISTED, "A"));
        ASSERT_TRUE(WinSetHookKeys(hab, HOOKKEYS_LISTED, "BA"));
        ASSERT_TRUE(WinSetHookKeys(hab, HOOKKEYS_LISTED, "CA"));
        ASSERT_TRUE(WinSetHookKeys(hab, HOOKKEYS_ALL, nullptr));
        ASSERT_TRUE(WinSetHookKeys(hab, HOOKKEYS_LISTED, "A"));
    }
    stop = true;
    for (std::thread& t : threads) {
        t.join();
    }
    // Every A is taken; Z only while every key is offered, B also while a
    // set lists it. Each key is taken or reaches its reader, exactly once.
    long posted = 0;
    long reached = 0;
    long neverReached = 0;
    for (const Tally& tally : tallies) {
        EXPECT_EQ(tally.alwaysReached, 0);
        EXPECT_LE(tally.neverReached, tally.neverPosted);
        EXPECT_LE(tally.eitherReached, tally.eitherPosted);
        posted += tally.alwaysPosted + tally.neverPosted + tally.eitherPosted;
        reached += tally.alwaysReached + tally.neverReached + tally.eitherReached;
        neverReached += tally.neverReached;
    }
    EXPECT_EQ(gTaken.load(), posted - reached);
    EXPECT_GT(neverReached, 0);
    ASSERT_TRUE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(takeEveryKey), NULLHANDLE));
}

}  // namespace
