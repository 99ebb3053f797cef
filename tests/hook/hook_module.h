// The module hklhook.so as the tests load it: through DosLoadModule, with
// its two exports resolved by ordinal, as the program does.
#pragma once

#include <gtest/gtest.h>

#include "pm.h"

namespace hooktest {

using PFNSETHWND = VOID(EXPENTRY*)(HWND, HWND);

// Owns one use of the module for the object's lifetime: the constructor takes it and the
// destructor gives it back. Copying is deleted because a second owner would free the same use
// twice. A constructor cannot use gtest's ASSERT macros, so a failed load or lookup only leaves
// null members behind; callers check ready() before setHwnd() or hook(), which call through the
// pointers unchecked.
class HookModule {
  public:
    explicit HookModule(PCSZ name = "hklhook") {
        char failName[256] = {};
        rc_ = DosLoadModule(failName, sizeof failName, name, &hmod_);
        if (rc_ != NO_ERROR) {
            ADD_FAILURE() << "DosLoadModule(" << name << ") = " << rc_ << ", failing name " << failName;
            return;
        }
        PFN pfn = nullptr;
        if (DosQueryProcAddr(hmod_, 1, "DLL_SetHwnd", &pfn) == NO_ERROR) {
            setHwnd_ = reinterpret_cast<PFNSETHWND>(pfn);
        }
        if (DosQueryProcAddr(hmod_, 2, "DLL_Hook", &pfn) == NO_ERROR) {
            hook_ = reinterpret_cast<PFNINPUTHOOK>(pfn);
        }
    }
    ~HookModule() {
        // A failed load took no use, so there is nothing to give back.
        if (rc_ == NO_ERROR) {
            EXPECT_EQ(DosFreeModule(hmod_), NO_ERROR);
        }
    }
    HookModule(const HookModule&) = delete;
    HookModule& operator=(const HookModule&) = delete;

    bool ready() const { return rc_ == NO_ERROR && setHwnd_ != nullptr && hook_ != nullptr; }
    HMODULE hmod() const { return hmod_; }
    void setHwnd(HWND hwndDesktop, HWND hwndNotify) const { setHwnd_(hwndDesktop, hwndNotify); }
    BOOL hook(HAB hab, QMSG& qmsg) const { return hook_(hab, &qmsg); }
    PFNINPUTHOOK hookEntry() const { return hook_; }

  private:
    APIRET rc_ = NO_ERROR;
    HMODULE hmod_ = NULLHANDLE;
    PFNSETHWND setHwnd_ = nullptr;
    PFNINPUTHOOK hook_ = nullptr;
};

}  // namespace hooktest
