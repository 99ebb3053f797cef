// An installed hook keeps its module loaded: the program may free the module
// while the hook is still set, and the hook's code must stay mapped until the
// hook is released.
#include <dlfcn.h>
#include <gtest/gtest.h>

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

TEST_F(HookModuleUseTest, HookOfAModuleThatIsNotLoadedIsRefused) {
    ASSERT_EQ(DosFreeModule(hmod_), NO_ERROR);
    EXPECT_FALSE(WinSetHook(hab_, NULLHANDLE, HK_INPUT, hook_, hmod_));
}

}  // namespace
