// The modal loop: what WinProcessDlg returns, what it does to the owner
// while it runs, what it keeps dispatching, nesting, and how it ends on
// WM_QUIT.
#include <vector>

#include "dialog_fixture.h"

namespace {

using dlgtest::kButtonFont;
using dlgtest::kTestModule;
using dlgtest::steps;
using pm::driver::pressChar;
using pm::driver::pressVirtualKey;

constexpr ULONG IDD_BOX = 910;
constexpr ULONG ID_MORE = 20;
constexpr ULONG ID_ANSWER = 42;  // what the box's procedure dismisses with for button 30
constexpr ULONG ID_ANSWER_BUTTON = 30;
constexpr ULONG UM_OPEN = WM_USER + 1;
constexpr ULONG UM_PING = WM_USER + 2;

constexpr ULONG kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DLGITEMDEF kBoxItems[] = {
    {WC_BUTTON, DID_OK, "~Ok", 4, 4, 40, 14, kPush | WS_GROUP | BS_DEFAULT, kButtonFont, 1},
    {WC_BUTTON, DID_CANCEL, "Cancel", 48, 4, 40, 14, kPush, kButtonFont, 1},
    {WC_BUTTON, ID_MORE, "~More", 4, 24, 40, 14, kPush, kButtonFont, 1},
    {WC_BUTTON, ID_ANSWER_BUTTON, "~Answer", 48, 24, 40, 14, kPush, kButtonFont, 1},
};
// Far from the owner's frame, so that clicks on either land where meant.
constexpr DLGTEMPLATEDEF kBox{
    IDD_BOX,      "Box",   250, 150,       100, 60, WS_VISIBLE | FS_DLGBORDER | FS_SCREENALIGN,
    FCF_TITLEBAR, nullptr, 0,   kBoxItems, 4};
constexpr PMRESOURCE kResources[] = {{RT_DIALOG, IDD_BOX, &kBox, 0}};

struct Record {
    std::vector<HWND> boxes;           // every box opened, in order
    std::vector<ULONG> nestedResults;  // what the boxes opened with More returned
    std::vector<ULONG> openedResults;  // what the box opened by UM_OPEN returned
    std::vector<bool> pingsWhileBoxShown;
    std::vector<HWND> pingedWindows;
    int clientClicks = 0;
};
Record gRecord;

// More opens another box owned by this one; Answer closes with 42; the
// rest closes through the default processing with the command's id.
MRESULT EXPENTRY boxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        gRecord.boxes.push_back(hwnd);
    } else if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == ID_MORE) {
        gRecord.nestedResults.push_back(
            WinDlgBox(HWND_DESKTOP, hwnd, boxProc, kTestModule, IDD_BOX, nullptr));
        return nullptr;
    } else if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == ID_ANSWER_BUTTON) {
        WinDismissDlg(hwnd, ID_ANSWER);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

bool aBoxIsShown() {
    for (HWND box : gRecord.boxes) {
        if (WinIsWindowVisible(box)) {
            return true;
        }
    }
    return false;
}

MRESULT EXPENTRY mainClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case UM_OPEN:
            gRecord.openedResults.push_back(
                WinDlgBox(HWND_DESKTOP, hwnd, boxProc, kTestModule, IDD_BOX, nullptr));
            return nullptr;
        case UM_PING:
            gRecord.pingsWhileBoxShown.push_back(aBoxIsShown());
            gRecord.pingedWindows.push_back(hwnd);
            return nullptr;
        case WM_BUTTON1DOWN:
            ++gRecord.clientClicks;
            return MRFROMSHORT(TRUE);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class ModalLoopTest : public dlgtest::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        static const bool registered = PmRegisterResources(kTestModule, kResources, 1) != 0;
        ASSERT_TRUE(registered);
        gRecord = Record{};
        ASSERT_TRUE(WinRegisterClass(hab, "ModalMain", mainClientProc, 0, 0));
        ASSERT_TRUE(WinRegisterClass(hab, "ModalObject", mainClientProc, 0, 0));
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "ModalMain", "Main", 0, NULLHANDLE, 0, &client);
        ASSERT_NE(client, NULLHANDLE);
        WinSetWindowPos(frame, NULLHANDLE, 10, 10, 400, 250, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    }

    ULONG runBox(HWND owner) {
        return WinDlgBox(HWND_DESKTOP, owner, boxProc, kTestModule, IDD_BOX, nullptr);
    }
    HWND box(size_t n) const { return n < gRecord.boxes.size() ? gRecord.boxes[n] : NULLHANDLE; }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
};

TEST_F(ModalLoopTest, ReturnsTheDismissValueAndGivesTheOwnerBackItsInputAndActivation) {
    bool frameEnabled = true;
    bool clientTookClick = true;
    HWND active = NULLHANDLE;
    steps({[&] {
        frameEnabled = WinIsWindowEnabled(frame) != FALSE;
        clientTookClick = pm::driver::click(client);
        active = WinQueryActiveWindow(HWND_DESKTOP);
        pm::driver::clickControl(box(0), ID_ANSWER_BUTTON);
    }});
    EXPECT_EQ(runBox(client), ID_ANSWER);

    // While it ran: the owner's frame (and with it the client) took no input.
    EXPECT_FALSE(frameEnabled);
    EXPECT_FALSE(clientTookClick);
    EXPECT_EQ(gRecord.clientClicks, 0);
    EXPECT_EQ(active, box(0));
    // Afterwards: enabled and active again, the focus back in the client,
    // and the box gone.
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_FALSE(WinIsWindow(hab, box(0)));
}

TEST_F(ModalLoopTest, ABoxOwnedByTheDesktopDisablesNothing) {
    bool frameEnabled = false;
    steps({[&] {
               frameEnabled = WinIsWindowEnabled(frame) != FALSE;
               pm::driver::click(client);  // activates the main window; the box stays open
           },
           [&] { pm::driver::clickControl(box(0), DID_CANCEL); }});
    EXPECT_EQ(runBox(HWND_DESKTOP), DID_CANCEL);
    EXPECT_TRUE(frameEnabled);
    EXPECT_EQ(gRecord.clientClicks, 1);
}

TEST_F(ModalLoopTest, MessagesPostedToOtherWindowsAreHandledInsideTheLoop) {
    HWND object = WinCreateWindow(HWND_OBJECT, "ModalObject", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1,
                                  nullptr, nullptr);
    ASSERT_NE(object, NULLHANDLE);
    steps({[&] {
               WinPostMsg(object, UM_PING, nullptr, nullptr);
               WinPostMsg(client, UM_PING, nullptr,
                          nullptr);  // the disabled owner still gets posted messages
           },
           [] { pressVirtualKey(VK_ESC); }});
    EXPECT_EQ(runBox(client), DID_CANCEL);
    EXPECT_EQ(gRecord.pingedWindows, (std::vector<HWND>{object, client}));
    EXPECT_EQ(gRecord.pingsWhileBoxShown, (std::vector<bool>{true, true}));
}

TEST_F(ModalLoopTest, ABoxOpenedFromInsideABoxRunsItsOwnLoop) {
    bool outerEnabledDuringInner = true;
    bool frameEnabledDuringInner = true;
    HWND activeDuringInner = NULLHANDLE;
    bool outerEnabledAfterInner = false;
    bool frameEnabledAfterInner = true;
    HWND activeAfterInner = NULLHANDLE;
    steps({[] { pressChar('m', KC_ALT); },  // More: the outer box opens the inner one
           [&] {
               outerEnabledDuringInner = WinIsWindowEnabled(box(0)) != FALSE;
               frameEnabledDuringInner = WinIsWindowEnabled(frame) != FALSE;
               activeDuringInner = WinQueryActiveWindow(HWND_DESKTOP);
               pressVirtualKey(VK_ESC);  // closes the inner box only
           },
           [&] {
               outerEnabledAfterInner = WinIsWindowEnabled(box(0)) != FALSE;
               frameEnabledAfterInner = WinIsWindowEnabled(frame) != FALSE;
               activeAfterInner = WinQueryActiveWindow(HWND_DESKTOP);
               pressVirtualKey(VK_NEWLINE);  // Ok in the outer box
           }});
    EXPECT_EQ(runBox(client), DID_OK);
    ASSERT_EQ(gRecord.boxes.size(), 2u);
    EXPECT_EQ(gRecord.nestedResults, std::vector<ULONG>{DID_CANCEL});
    EXPECT_FALSE(outerEnabledDuringInner);
    EXPECT_FALSE(frameEnabledDuringInner);
    EXPECT_EQ(activeDuringInner, box(1));
    EXPECT_TRUE(outerEnabledAfterInner);
    EXPECT_FALSE(frameEnabledAfterInner);  // the outer box still holds it
    EXPECT_EQ(activeAfterInner, box(0));
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

TEST_F(ModalLoopTest, WmQuitEndsEveryLoopAndReachesTheProgramsLoop) {
    // The program's loop opens a box, which opens another; a WM_QUIT posted
    // while the inner one runs must unwind both and end the program's loop.
    WinPostMsg(client, UM_OPEN, nullptr, nullptr);
    steps({[] { pressChar('m', KC_ALT); }, [&] { WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr); }});
    QMSG qmsg{};
    int dispatched = 0;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0) && dispatched < 1000) {
        WinDispatchMsg(hab, &qmsg);
        ++dispatched;
    }
    EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_QUIT));
    EXPECT_EQ(gRecord.nestedResults, std::vector<ULONG>{DID_CANCEL});
    EXPECT_EQ(gRecord.openedResults, std::vector<ULONG>{DID_CANCEL});
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    // The quit was handed on once per loop, not multiplied.
    EXPECT_FALSE(WinPeekMsg(hab, &qmsg, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(ModalLoopTest, CloseFromTheSystemMenuDismissesWithCancel) {
    steps({[&] {
        WinPostMsg(box(0), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    }});
    EXPECT_EQ(runBox(client), DID_CANCEL);
    // A dismissal, not the end of the program: a dialog's WM_CLOSE posts no WM_QUIT.
    QMSG qmsg{};
    EXPECT_FALSE(WinPeekMsg(hab, &qmsg, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(ModalLoopTest, DestroyingTheBoxInsideItsLoopEndsTheLoop) {
    steps({[&] {
        // As a handler of some message would, then a message to go on with.
        WinDestroyWindow(box(0));
        WinPostMsg(client, UM_PING, nullptr, nullptr);
    }});
    EXPECT_EQ(runBox(client), static_cast<ULONG>(DID_ERROR));
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

TEST_F(ModalLoopTest, LoadingShowsTheBoxWithoutALoopAndAnEarlyDismissalReturnsAtOnce) {
    pm::driver::whenIdle([] {});
    HWND dlg = WinLoadDlg(HWND_DESKTOP, client, boxProc, kTestModule, IDD_BOX, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);
    EXPECT_TRUE(WinIsWindowEnabled(frame));           // only a modal run disables the owner
    EXPECT_EQ(pm::driver::pendingIdleActions(), 1u);  // nothing waited for input

    // Dismissed with no loop running: hidden, and the result kept for the
    // next WinProcessDlg, which returns it without waiting.
    EXPECT_TRUE(WinDismissDlg(dlg, 77));
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    EXPECT_EQ(WinProcessDlg(dlg), 77u);
    EXPECT_EQ(pm::driver::pendingIdleActions(), 1u);
    EXPECT_TRUE(WinDestroyWindow(dlg));
    EXPECT_FALSE(WinDismissDlg(frame, 1));  // not a dialog
}

}  // namespace
