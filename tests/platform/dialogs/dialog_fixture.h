// What the dialog tests share: the fixture, steps that run inside a modal
// loop, and small readers of the desktop.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "testdesktop.h"

namespace dlgtest {

// The module handle under which the tests register their dialog templates.
inline constexpr HMODULE kTestModule = 0x7E570001;

inline constexpr PRESPARAMDEF kButtonFont[] = {{PP_FONTNAMESIZE, 8, "10.Helv"}};
inline constexpr PRESPARAMDEF kDialogFont[] = {{PP_FONTNAMESIZE, 7, "8.Helv"}};

// Runs each step the next time the program waits for input. Inside a modal
// loop that is once the loop has handled everything the step before caused,
// so a step looks at the result of the previous one and then acts.
inline void steps(std::initializer_list<std::function<void()>> list) {
    for (const auto& step : list) {
        pm::driver::whenIdle(step);
    }
}

inline USHORT idOf(HWND hwnd) {
    return hwnd == NULLHANDLE ? 0 : WinQueryWindowUShort(hwnd, QWS_ID);
}

inline USHORT focusId() {
    return idOf(WinQueryFocus(HWND_DESKTOP));
}

inline bool checked(HWND dlg, ULONG id) {
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, nullptr, nullptr)) != 0;
}

class DialogTest : public testsupport::DesktopTest {
  protected:
    void TearDown() override {
        // A loop that ran out of steps ends through the presenter's stall
        // handling, which looks like a dismissal with DID_CANCEL: never let
        // that pass for a result.
        EXPECT_FALSE(pm::driver::stalled()) << "a modal loop waited for input that no step gave it";
        DesktopTest::TearDown();
    }
};

}  // namespace dlgtest
