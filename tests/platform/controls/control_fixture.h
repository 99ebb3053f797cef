// What the control tests share: a frame whose client owns the controls under
// test and notes what they tell it, and keys pressed into the focus window.
#pragma once

#include <utility>
#include <vector>

#include "testdesktop.h"

namespace ctltest {

// What the controls told their owner.
struct OwnerLog {
    std::vector<std::pair<USHORT, USHORT>> controls;  // WM_CONTROL: id, notification
    std::vector<std::pair<USHORT, USHORT>> commands;  // WM_COMMAND: id, source
    std::vector<USHORT> passedKeys;  // WM_CHAR key downs passed on: virtual key, or the character
    ULONG overflowLimit = 0;         // answers EN_OVERFLOW by raising the limit to this
};

inline OwnerLog& ownerLog() {
    static OwnerLog log;
    return log;
}

inline MRESULT EXPENTRY ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    OwnerLog& log = ownerLog();
    switch (msg) {
        case WM_CONTROL:
            log.controls.emplace_back(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
            if (SHORT2FROMMP(mp1) == EN_OVERFLOW && log.overflowLimit != 0) {
                WinSendMsg(HWNDFROMMP(mp2), EM_SETTEXTLIMIT, MPFROMSHORT(log.overflowLimit), nullptr);
                return MRFROMSHORT(TRUE);
            }
            return nullptr;
        case WM_COMMAND:
            log.commands.emplace_back(SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
            return nullptr;
        case WM_CHAR:
            if (!(SHORT1FROMMP(mp1) & KC_KEYUP)) {
                bool virtualKey = (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) != 0;
                log.passedKeys.push_back(virtualKey ? SHORT2FROMMP(mp2) : SHORT1FROMMP(mp2));
            }
            return MRFROMSHORT(TRUE);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class ControlTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ownerLog() = OwnerLog{};
        ASSERT_TRUE(WinRegisterClass(hab, "ControlOwner", ownerProc, 0, 0));
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "ControlOwner", "Controls", 0, NULLHANDLE, 0,
                                   &client);
        ASSERT_NE(client, NULLHANDLE);
        WinSetWindowPos(frame, NULLHANDLE, 50, 50, 600, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    }

    // A visible control in the client, owned by it.
    HWND create(PCSZ cls, PCSZ text, ULONG style, ULONG id, LONG x = 10, LONG y = 10, LONG cx = 200,
                LONG cy = 24) const {
        return WinCreateWindow(client, cls, text, style | WS_VISIBLE, x, y, cx, cy, client, HWND_TOP, id,
                               nullptr, nullptr);
    }

    // Gives the control the focus and lets it handle what that caused.
    static void focus(HWND control) {
        WinSetFocus(HWND_DESKTOP, control);
        pm::driver::runUntilIdle();
    }
    static void key(USHORT vk, USHORT modifiers = 0) {
        pm::driver::pressVirtualKey(vk, modifiers);
        pm::driver::runUntilIdle();
    }
    static void type(const std::string& text) {
        pm::driver::typeText(text);
        pm::driver::runUntilIdle();
    }
    static std::pair<USHORT, USHORT> selection(HWND field) {
        MRESULT sel = WinSendMsg(field, EM_QUERYSEL, nullptr, nullptr);
        return {SHORT1FROMMR(sel), SHORT2FROMMR(sel)};
    }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
};

}  // namespace ctltest
