// Standard frames: the frame controls as child windows, the client area, the
// switch-list item and the frame's commands.
#include "testdesktop.h"

namespace {

// Builds standard windows from frame flags and checks the child windows that result, then how the
// frame routes commands, closing, activation and focus. makeFrame() creates most of the windows,
// and clientProc is the procedure of their clients, noting WM_COMMAND and WM_CLOSE in two globals
// that the tests read. SetUp resets those globals and registers the client class, which must exist
// before a frame that names it is created.
ULONG gClientCommands = 0;
ULONG gClientCloses = 0;

// gClientCommands keeps the id of the last command, not a count. WM_CLOSE is counted and then
// still goes to WinDefWindowProc, whose default is to post WM_QUIT. The close test's message loop
// needs that to end.
MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        gClientCommands = SHORT1FROMMP(mp1);
        return nullptr;
    }
    if (msg == WM_CLOSE) {
        ++gClientCloses;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class FrameTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        gClientCommands = 0;
        gClientCloses = 0;
        ASSERT_TRUE(WinRegisterClass(hab, "FrameClient", clientProc, CS_SIZEREDRAW, 0));
    }
    // WinCreateStdWindow wants a pointer to the flags. Taking them by value gives it a local to
    // point at, so callers can pass a constant expression.
    HWND makeFrame(ULONG flags, PCSZ title, HWND* client) {
        return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "FrameClient", title, 0, NULLHANDLE, 256,
                                  client);
    }
    // Coordinates are relative to the parent, with the origin at the lower left, so y counts
    // upwards.
    static void expectRect(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
        SWP swp;
        ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
        EXPECT_EQ(swp.x, x);
        EXPECT_EQ(swp.y, y);
        EXPECT_EQ(swp.cx, cx);
        EXPECT_EQ(swp.cy, cy);
    }
};

TEST_F(FrameTest, TheClientIsTheFrameLessItsDecorations) {
    HWND client = NULLHANDLE;
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_SIZEBORDER, "Plain", &client);
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
    EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    ASSERT_NE(title, NULLHANDLE);
    EXPECT_EQ(pm::driver::windowText(title), "Plain");

    // With SWP_SIZE alone the two zeros for the position are ignored.
    ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 0, 0, 300, 189, SWP_SIZE));
    // A border of 4 on both sides leaves 300 - 8 = 292 in width. In height 8 goes to the border
    // and 18 to the title bar, leaving 163.
    expectRect(client, 4, 4, 292, 189 - 8 - 18);
    // The title bar sits under the top border: 189 - 4 - 18 = 167 from the bottom.
    expectRect(title, 4, 189 - 4 - 18, 292, 18);

    ASSERT_TRUE(WinSetWindowText(frame, "Renamed"));
    EXPECT_EQ(pm::driver::windowText(title), "Renamed");
}

TEST_F(FrameTest, TheCreationFlagsMakeTheFrameControlsAsChildren) {
    static const MENUITEMDEF items[] = {{"~File", 10, MIS_TEXT, 0, nullptr, 0}};
    static const MENUTEMPLATEDEF menu{256, items, 1};
    static const PMRESOURCE resources[] = {{RT_MENU, 256, &menu, 0}};
    // Must come before the frame is created, since FCF_MENU makes the frame load menu 256 from
    // this module during creation.
    ASSERT_TRUE(PmRegisterResources(0x7777, resources, 1));
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "FrameClient", "Decorated", 0, 0x7777,
                                    256, &client);
    struct Control {
        ULONG id;
        const char* cls;
    };
    // "#4" names the predefined menu class and "#9" the title bar class. The system menu and the
    // minimise button are menu controls as well, so three of the five share "#4".
    for (const Control& c :
         {Control{FID_SYSMENU, "#4"}, Control{FID_TITLEBAR, "#9"}, Control{FID_MINMAX, "#4"},
          Control{FID_MENU, "#4"}, Control{FID_CLIENT, "FrameClient"}}) {
        HWND hwnd = WinWindowFromID(frame, c.id);
        ASSERT_NE(hwnd, NULLHANDLE) << std::hex << c.id;
        EXPECT_EQ(pm::driver::className(hwnd), c.cls) << std::hex << c.id;
        EXPECT_EQ(WinQueryWindow(hwnd, QW_OWNER), frame) << std::hex << c.id;
    }
    EXPECT_EQ(WinWindowFromID(frame, FID_VERTSCROLL), NULLHANDLE);
    HWND menuBar = WinWindowFromID(frame, FID_MENU);
    EXPECT_EQ(static_cast<LONG>(LONGFROMMR(WinSendMsg(menuBar, MM_QUERYITEMCOUNT, nullptr, nullptr))), 1);

    // Size border 4, title bar 18 (the system menu at its left, the minimise
    // button at its right), menu bar 18, and the client in what is left.
    ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 0, 0, 300, 189, SWP_SIZE));
    // Across: 4 + 18 = 22 starts the title bar, 292 - 18 - 18 = 256 is its width, and 22 + 256 =
    // 278 starts the button. Upwards: the menu bar begins at 167 - 18 = 149, which leaves 149 - 4
    // = 145 for the client.
    expectRect(WinWindowFromID(frame, FID_SYSMENU), 4, 167, 18, 18);
    expectRect(WinWindowFromID(frame, FID_TITLEBAR), 22, 167, 256, 18);
    expectRect(WinWindowFromID(frame, FID_MINMAX), 278, 167, 18, 18);
    expectRect(menuBar, 4, 149, 292, 18);
    expectRect(client, 4, 4, 292, 145);

    // Without the flags, none of them.
    ULONG bare = 0;
    HWND plain = WinCreateStdWindow(HWND_DESKTOP, 0, &bare, "FrameClient", "Bare", 0, NULLHANDLE, 0, nullptr);
    // The one child left is the client, which is made because a client class is named.
    EXPECT_EQ(pm::driver::children(plain).size(), 1u);
}

TEST_F(FrameTest, ATaskListFrameIsASwitchListItemWithItsTitle) {
    HWND client = NULLHANDLE;
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_TASKLIST, "Quintelbarrow", &client);
    // Without a buffer the call only answers the number of entries. An SWBLOCK holds a single
    // entry, so the count has to be 1 for the next query to fit.
    ASSERT_EQ(WinQuerySwitchList(hab, nullptr, 0), 1u);
    SWBLOCK block{};
    ASSERT_EQ(WinQuerySwitchList(hab, &block, sizeof block), 1u);
    EXPECT_EQ(block.aswentry[0].swctl.hwnd, frame);
    EXPECT_STREQ(block.aswentry[0].swctl.szSwtitle, "Quintelbarrow");
    WinDestroyWindow(frame);
    EXPECT_EQ(WinQuerySwitchList(hab, nullptr, 0), 0u);
}

TEST_F(FrameTest, TheFramePassesCommandsAndCloseToItsClient) {
    HWND client = NULLHANDLE;
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_SYSMENU, "Commands", &client);
    WinSendMsg(frame, WM_COMMAND, MPFROMSHORT(13), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(gClientCommands, 13u);

    // Closing goes through the queue, unlike the command sent above, so the loop has to run before
    // gClientCloses can be checked. WinGetMsg answers FALSE at WM_QUIT and ends it.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    EXPECT_EQ(gClientCloses, 1u);
    EXPECT_FALSE(pm::driver::stalled());
}

TEST_F(FrameTest, AVisibleStandardWindowIsActiveAndItsClientHasTheFocus) {
    HWND client = NULLHANDLE;
    HWND frame = makeFrame(FCF_TITLEBAR, "Focus", &client);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    HWND other = NULLHANDLE;
    HWND second = makeFrame(FCF_TITLEBAR, "Second", &other);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), second);
    // Focusing the first frame as a whole gives its client the focus again.
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    // The frame destroyed is the active one, so activation has to pass to the remaining frame and
    // the focus to that frame's client.
    WinDestroyWindow(frame);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), second);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), other);
}

}  // namespace
