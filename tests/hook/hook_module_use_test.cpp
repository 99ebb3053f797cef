// An installed hook keeps its module loaded: the program may free the module
// while the hook is still set, and the hook's code must stay mapped until the
// hook is released.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "hklhook.h"
#include "pm.h"

namespace {

using PFNSETHWND = VOID(EXPENTRY*)(HWND, HWND);
constexpr PCSZ TEST_CLASS = "HookModuleUseWindow";

// Whether the dynamic loader still has the module's file mapped.
bool fileStillMapped() {
    void* handle = dlopen(HKLHOOK_FILE, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

class HookModuleUseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        ASSERT_NE(hmq_, NULLHANDLE);
        WinRegisterClass(hab_, TEST_CLASS, WinDefWindowProc, 0, 0);
        window_ = WinCreateWindow(HWND_OBJECT, TEST_CLASS, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1,
                                  nullptr, nullptr);
        ASSERT_NE(window_, NULLHANDLE);
        char failName[256] = {};
        ASSERT_EQ(DosLoadModule(failName, sizeof failName, "hklhook", &hmod_), NO_ERROR) << failName;
        PFN pfn = nullptr;
        ASSERT_EQ(DosQueryProcAddr(hmod_, 1, nullptr, &pfn), NO_ERROR);
        reinterpret_cast<PFNSETHWND>(pfn)(HWND_DESKTOP, window_);
        ASSERT_EQ(DosQueryProcAddr(hmod_, 2, nullptr, &hook_), NO_ERROR);
    }
    void TearDown() override {
        WinDestroyWindow(window_);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }

    // Posts Ctrl+Shift+C to the window and answers what the queue hands out.
    std::vector<QMSG> typeHotKey() const {
        const ULONG mp1 = KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_CTRL | 1 << 16 | 0x2E << 24;
        WinPostMsg(window_, WM_CHAR, MPFROMLONG(mp1), MPFROMLONG('C'));
        std::vector<QMSG> retrieved;
        QMSG q{};
        while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
            retrieved.push_back(q);
        }
        return retrieved;
    }

    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    HWND window_ = NULLHANDLE;
    HMODULE hmod_ = NULLHANDLE;
    PFN hook_ = nullptr;
};

TEST_F(HookModuleUseTest, FreeingTheModuleWhileItsHookIsSetKeepsItsCodeUntilTheRelease) {
    ASSERT_TRUE(WinSetHook(hab_, NULLHANDLE, HK_INPUT, hook_, hmod_));
    ASSERT_EQ(DosFreeModule(hmod_), NO_ERROR);
    EXPECT_TRUE(fileStillMapped());

    // The hook still runs from the module: the key is consumed and the
    // notification posted.
    const std::vector<QMSG> retrieved = typeHotKey();
    ASSERT_EQ(retrieved.size(), 1U);
    EXPECT_EQ(retrieved[0].msg, ULONG{UM_HOTKEY});

    // The release gives back the last use, and the module goes.
    ASSERT_TRUE(WinReleaseHook(hab_, NULLHANDLE, HK_INPUT, hook_, hmod_));
    EXPECT_FALSE(fileStillMapped());
    char name[512];
    EXPECT_EQ(DosQueryModuleName(hmod_, sizeof name, name), ERROR_INVALID_HANDLE);
    const std::vector<QMSG> passed = typeHotKey();
    ASSERT_EQ(passed.size(), 1U);
    EXPECT_EQ(passed[0].msg, ULONG{WM_CHAR});
}

// Threads that retrieve while the program sets the hook of a module it then
// frees, and releases it: whichever thread runs the chain last lets the
// module go, and no message is lost or handed out twice meanwhile.
TEST(HookModuleThreadsTest, ThreadsRetrieveWhileTheLastUseOfAHookModuleIsReleased) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    std::atomic<bool> stop{false};
    std::atomic<long> retrievedInAll{0};
    struct Tally {
        long posted = 0;
        long retrieved = 0;
    };
    std::vector<Tally> tallies(4);
    std::vector<std::thread> threads;
    for (Tally& tally : tallies) {
        threads.emplace_back([&stop, &retrievedInAll, &tally] {
            const HAB own = WinInitialize(0);
            const HMQ queue = WinCreateMsgQueue(own, 0);
            QMSG q{};
            auto retrieve = [&] {
                while (WinPeekMsg(own, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
                    ++tally.retrieved;
                    retrievedInAll.fetch_add(1, std::memory_order_relaxed);
                }
            };
            while (!stop.load(std::memory_order_relaxed)) {
                for (int i = 0; i < 8; ++i) {
                    if (WinPostQueueMsg(queue, WM_USER + 1, MPFROMLONG(i), 0)) {
                        ++tally.posted;
                    }
                }
                retrieve();
            }
            retrieve();
            WinDestroyMsgQueue(queue);
            WinTerminate(own);
        });
    }
    for (int round = 0; round < 200 || retrievedInAll.load() < 20000; ++round) {
        HMODULE hmod = NULLHANDLE;
        char failName[256] = {};
        ASSERT_EQ(DosLoadModule(failName, sizeof failName, "hklhook", &hmod), NO_ERROR) << failName;
        PFN hook = nullptr;
        ASSERT_EQ(DosQueryProcAddr(hmod, 2, nullptr, &hook), NO_ERROR);
        ASSERT_TRUE(WinSetHook(hab, NULLHANDLE, HK_INPUT, hook, hmod));
        ASSERT_EQ(DosFreeModule(hmod), NO_ERROR);  // the hook holds the last use
        ASSERT_TRUE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, hook, hmod));
    }
    stop = true;
    for (std::thread& t : threads) {
        t.join();
    }
    for (const Tally& tally : tallies) {
        EXPECT_GT(tally.posted, 0);
        EXPECT_EQ(tally.retrieved, tally.posted);
    }
    EXPECT_FALSE(fileStillMapped());
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

TEST_F(HookModuleUseTest, HookOfAModuleThatIsNotLoadedIsRefused) {
    ASSERT_EQ(DosFreeModule(hmod_), NO_ERROR);
    EXPECT_FALSE(WinSetHook(hab_, NULLHANDLE, HK_INPUT, hook_, hmod_));
}

}  // namespace
