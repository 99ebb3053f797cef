// The program's message boxes, worked through the driver as a user works
// them: which box a style shows, what each way of closing it answers, what it
// shows, where it opens, and what stays usable while it is open.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "hkl.h"
#include "messagebox.h"
#include "testdesktop.h"

namespace {

using pm::driver::whenIdle;

// Opens message boxes on the test desktop and closes them with simulated clicks and keys.
// messageBox does not return until its box is closed, so a test first queues its work with steps,
// then makes the call, and the queued steps run inside the box's own loop. What the steps see goes
// into local variables, which the test compares after the call has returned. The fixture supplies
// an owner: a frame whose client holds a list box, with clientProc counting pings and opening a
// second box on request.
constexpr ULONG UM_SHOW_INNER_BOX = WM_USER + 0x100;

// What a dialog's frame adds to its template's size: the dialog border (3
// pixels) on each side, and the title bar (18) above.
constexpr LONG kFrameX = 2 * 3;
// With 3 pixels of border and 18 of title bar the frame adds 6 to the width and 24 to the height:
// a template of 148 x 84 units, at 2 pixels a unit, gives a box of 302 x 192.
constexpr LONG kFrameY = 2 * 3 + 18;
// clientProc is a plain function and not a member of the fixture, so what it records goes into
// globals; they outlive a test, and SetUp clears them.
ULONG gPings = 0;
ULONG gInnerResult = 0;

// A stand-in for the main client window: a list box fills it, and two
// private messages let a test reach it while a box is open.
MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            HWND list = WinCreateWindow(hwnd, WC_LISTBOX, nullptr, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                                        IDC_ENTRY_LISTBOX, nullptr, nullptr);
            for (PCSZ row : {"Quintelbarrow", "Editor", "Shell"}) {
                WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row));
            }
            return nullptr;
        }
        case WM_SIZE:
            WinSetWindowPos(WinWindowFromID(hwnd, IDC_ENTRY_LISTBOX), NULLHANDLE, 0, 0, SHORT1FROMMP(mp2),
                            SHORT2FROMMP(mp2), SWP_SIZE);
            return nullptr;
        case UM_PING:
            ++gPings;
            return MRFROMSHORT(1);
        case UM_SHOW_INNER_BOX:
            // This call runs a nested message loop inside the window procedure, so gInnerResult
            // keeps its 0 until the inner box has been closed.
            gInnerResult = messageBox(NULLHANDLE, "The key combination you pressed is not defined.",
                                      "Quintelbarrow - Notice", MB_OK);
            return nullptr;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Runs each step the next time the program waits for input: inside a box's
// loop, once the loop has handled what the step before caused.
void steps(std::initializer_list<std::function<void()>> list) {
    // The lambdas hold references to a test's locals, so a test must queue them before the
    // blocking call and have them all run before it returns.
    for (const auto& step : list) {
        whenIdle(step);
    }
}

// The box that is open: the active window.
HWND openBox() {
    // Good only while the box is the active window: after a click on the main window this would be
    // the frame, so a test that does that keeps the box's handle instead.
    return pm::driver::activeWindow();
}

USHORT idOf(HWND hwnd) {
    return hwnd == NULLHANDLE ? 0 : WinQueryWindowUShort(hwnd, QWS_ID);
}

class MessageBoxTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        gPings = 0;
        gInnerResult = 0;
        screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        ASSERT_TRUE(WinRegisterClass(hab, "BoxTestClient", clientProc, CS_SIZEREDRAW, 0));
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_TASKLIST;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "BoxTestClient", "Quintelbarrow", 0, NULLHANDLE,
                                   ID_MAIN_WINDOW, &client);
        ASSERT_NE(frame, NULLHANDLE);
        ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 20, 20, 300, 189,
                                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE));
        list = WinWindowFromID(client, IDC_ENTRY_LISTBOX);
        ASSERT_NE(list, NULLHANDLE);
    }
    void TearDown() override {
        EXPECT_FALSE(pm::driver::stalled()) << "a box waited for input that no step gave it";
        screenWidth = 0;
        screenHeight = 0;
        DesktopTest::TearDown();
    }

    // Clicks a row of the list box, counted from the top.
    bool clickRow(LONG row) {
        SWP swp;
        WinQueryWindowPos(list, &swp);
        // Window coordinates start at the bottom, so the top pixel line is cy - 1; rows are taken
        // as 13 pixels high, and 6 more reaches the middle of one. Row 2 is clicked at cy - 33.
        return pm::driver::click(list, 10, swp.cy - 1 - row * 13 - 6);
    }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND list = NULLHANDLE;
};

// Of the styles tried here only MB_YESNOCANCEL brings up the query box; MB_OKCANCEL and MB_YESNO
// get the notice box and are answered with its Ok. Yes carries the id DID_OK, so it answers 1 just
// as Ok does, and Esc answers 2 in either box.
TEST_F(MessageBoxTest, EachWayOfClosingABoxAnswersItsValue) {
    const struct {
        const char* what;
        USHORT style;
        ULONG box;
        std::function<void(HWND)> close;
        ULONG result;
    } cases[] = {
        {"Yes", MB_YESNOCANCEL, IDD_QUERY_BOX, [](HWND b) { pm::driver::clickControl(b, DID_OK); }, 1},
        {"No", MB_YESNOCANCEL, IDD_QUERY_BOX, [](HWND b) { pm::driver::clickControl(b, MBID_NO); }, 7},
        {"Cancel", MB_YESNOCANCEL, IDD_QUERY_BOX, [](HWND b) { pm::driver::clickControl(b, DID_CANCEL); }, 2},
        {"Esc in the query box", MB_YESNOCANCEL, IDD_QUERY_BOX,
         [](HWND) { pm::driver::pressVirtualKey(VK_ESC); }, 2},
        {"Enter takes the default, Yes", MB_YESNOCANCEL, IDD_QUERY_BOX,
         [](HWND) { pm::driver::pressVirtualKey(VK_ENTER); }, 1},
        {"the mnemonic of No", MB_YESNOCANCEL, IDD_QUERY_BOX, [](HWND) { pm::driver::pressChar('n'); }, 7},
        {"Ok", MB_OK, IDD_NOTICE_BOX, [](HWND b) { pm::driver::clickControl(b, DID_OK); }, 1},
        {"Esc in the notice box", MB_OK, IDD_NOTICE_BOX, [](HWND) { pm::driver::pressVirtualKey(VK_ESC); },
         2},
        {"the system menu's Close", MB_OK, IDD_NOTICE_BOX,
         [](HWND b) { pm::driver::chooseMenuItem(WinWindowFromID(b, FID_SYSMENU), "#32775/~Close"); }, 2},
        {"Ok of a box of style 1", MB_OKCANCEL, IDD_NOTICE_BOX,
         [](HWND b) { pm::driver::clickControl(b, DID_OK); }, 1},
        {"Ok of a box of style 4", MB_YESNO, IDD_NOTICE_BOX,
         [](HWND b) { pm::driver::clickControl(b, DID_OK); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        USHORT shown = 0;
        steps({[&] {
            HWND box = openBox();
            shown = idOf(box);
            c.close(box);
        }});
        EXPECT_EQ(messageBox(client, "Are you sure you want to delete the 'Editor' entry ?",
                             "Quintelbarrow - Warning", c.style),
                  c.result);
        EXPECT_EQ(shown, c.box);
        EXPECT_EQ(pm::driver::findWindow("Quintelbarrow - Warning"), NULLHANDLE) << "the box is gone";
        EXPECT_EQ(pm::driver::topLevelWindows(), std::vector<HWND>{frame});
    }
}

TEST_F(MessageBoxTest, TheBoxShowsTitleAndTextCentredOnTheScreen) {
    const struct {
        USHORT style;
        LONG cx;
        LONG cy;
        // Serves twice: as the id of the control that holds the picture and as the id of the image
        // it must show.
        USHORT picture;
    } boxes[] = {{MB_YESNOCANCEL, kFrameX + 148 * 2, kFrameY + 84 * 2, IDB_QUERY},
                 {MB_OK, kFrameX + 148 * 2, kFrameY + 74 * 2, IDB_NOTICE}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.style);
        std::string title;
        std::string titleBar;
        std::string text;
        ULONG picture = 0;
        SWP swp{};
        steps({[&] {
            HWND box = openBox();
            title = pm::driver::windowText(box);
            titleBar = pm::driver::windowText(WinWindowFromID(box, FID_TITLEBAR));
            text = pm::driver::windowText(WinWindowFromID(box, IDC_MESSAGE_TEXT));
            picture = pm::driver::shownImage(WinWindowFromID(box, b.picture));
            WinQueryWindowPos(box, &swp);
            pm::driver::pressVirtualKey(VK_ESC);
        }});
        messageBox(NULLHANDLE, "Profile NOT Saved!", "Quintelbarrow - ERROR", b.style);
        EXPECT_EQ(title, "Quintelbarrow - ERROR");
        EXPECT_EQ(titleBar, "Quintelbarrow - ERROR");
        EXPECT_EQ(text, "Profile NOT Saved!");
        EXPECT_EQ(picture, b.picture);
        EXPECT_EQ(swp.cx, b.cx);
        EXPECT_EQ(swp.cy, b.cy);
        // Both boxes are 302 wide and open at x = 361; the query box, 192 high, opens at y = 288
        // and the notice, 172 high, at y = 298.
        EXPECT_EQ(swp.x, (1024 - b.cx) / 2);
        EXPECT_EQ(swp.y, (768 - b.cy) / 2);
    }
}

TEST_F(MessageBoxTest, ABoxLargerThanTheScreenOverhangsBothEdgesEqually) {
    // Odd differences, so that truncating toward zero and rounding down differ.
    screenWidth = 205;   // 205 - 302 = -97
    screenHeight = 125;  // 125 - 192 = -67
    SWP swp{};
    steps({[&] {
        WinQueryWindowPos(openBox(), &swp);
        pm::driver::pressVirtualKey(VK_ESC);
    }});
    messageBox(NULLHANDLE, "Question", "Quintelbarrow - Warning", MB_YESNOCANCEL);
    // -97 / 2 truncates to -48, where rounding down would give -49; likewise -67 / 2 is -33 and
    // not -34. The box then hangs 48 pixels over the left edge and 49 over the right.
    EXPECT_EQ(swp.x, -48);
    EXPECT_EQ(swp.y, -33);
}

TEST_F(MessageBoxTest, ABoxWithoutOwnerLeavesTheMainWindowUsable) {
    HWND box = NULLHANDLE;
    // Starts as something other than NULLHANDLE, so the check for no owner can pass only if the
    // step asked the box.
    HWND owner = HWND_OBJECT;
    bool enabledWhileOpen = false;
    bool boxStaysOpen = false;
    std::vector<LONG> selectedWhileOpen;
    steps({[&] {
               box = openBox();
               owner = WinQueryWindow(box, QW_OWNER);
               enabledWhileOpen = WinIsWindowEnabled(frame) != FALSE;
               EXPECT_TRUE(clickRow(2));
           },
           [&] {
               // The click made the main window active; the box stays open behind it.
               selectedWhileOpen = pm::driver::listBoxSelection(list);
               boxStaysOpen = WinIsWindowVisible(box) != FALSE;
               EXPECT_EQ(pm::driver::activeWindow(), frame);
               pm::driver::clickControl(box, DID_OK);
           }});
    EXPECT_EQ(messageBox(NULLHANDLE, "The key combination you pressed is not defined.",
                         "Quintelbarrow - Notice", MB_OK),
              1u);
    EXPECT_EQ(owner, NULLHANDLE);
    EXPECT_TRUE(enabledWhileOpen);
    EXPECT_EQ(selectedWhileOpen, std::vector<LONG>{2});
    EXPECT_TRUE(boxStaysOpen);
}

// The box is given the client as its owner, yet it is the frame around it that is disabled, and
// with it the list inside.
TEST_F(MessageBoxTest, ABoxWithAnOwnerHoldsTheOwnersFrameUntilItCloses) {
    HWND owner = NULLHANDLE;
    bool enabledWhileOpen = true;
    bool clickTaken = true;
    std::vector<LONG> selectedWhileOpen;
    steps({[&] {
               owner = WinQueryWindow(openBox(), QW_OWNER);
               enabledWhileOpen = WinIsWindowEnabled(frame) != FALSE;
               // clickRow returns false here: the disabled frame does not take the click, and the
               // box stays the active window for the next step.
               clickTaken = clickRow(2);
           },
           [&] {
               selectedWhileOpen = pm::driver::listBoxSelection(list);
               pm::driver::clickControl(openBox(), MBID_NO);
           }});
    EXPECT_EQ(messageBox(client, "Are you sure you want to delete the 'Shell' entry ?",
                         "Quintelbarrow - Warning", MB_YESNOCANCEL),
              7u);
    EXPECT_EQ(owner, client);
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_FALSE(clickTaken);
    EXPECT_TRUE(selectedWhileOpen.empty());
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(pm::driver::activeWindow(), frame);
    // The same click works once the box is closed. No box loop is running now, so runUntilIdle has
    // to handle it before the selection is read.
    ASSERT_TRUE(clickRow(1));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(pm::driver::listBoxSelection(list), std::vector<LONG>{1});
}

// The steps nest two boxes: the ping and the request for the inner box are both handled by the
// question's loop, and clientProc then sits in the inner box's loop. The inner notice must
// therefore be closed first, by Esc with 2, before the question can be answered with 1.
TEST_F(MessageBoxTest, PostedMessagesAreHandledWhileABoxIsOpen) {
    ULONG pingsWhileOpen = 0;
    bool boxStillOpen = false;
    ULONG innerWhileOpen = 0;
    steps({[&] { WinPostMsg(client, UM_PING, nullptr, nullptr); },
           [&] {
               pingsWhileOpen = gPings;
               boxStillOpen = idOf(openBox()) == IDD_QUERY_BOX;
               // A hot key that no entry answers to, while the question is open.
               WinPostMsg(client, UM_SHOW_INNER_BOX, nullptr, nullptr);
           },
           [&] { pm::driver::pressVirtualKey(VK_ESC); },  // the inner notice
           [&] {
               innerWhileOpen = gInnerResult;
               pm::driver::clickControl(openBox(), DID_OK);  // Yes in the question
           }});
    EXPECT_EQ(messageBox(client, "Are you sure you want to delete the 'Shell' entry ?",
                         "Quintelbarrow - Warning", MB_YESNOCANCEL),
              1u);
    EXPECT_EQ(pingsWhileOpen, 1u);
    EXPECT_TRUE(boxStillOpen);
    EXPECT_EQ(innerWhileOpen, 2u);
    EXPECT_EQ(pm::driver::topLevelWindows(), std::vector<HWND>{frame});
}

TEST_F(MessageBoxTest, OnlyTheQueryBoxTakesATildeForAMnemonic) {
    const struct {
        USHORT style;
        const char* shown;
        // The position of the marked character in the text without its tilde: the T of 'Tilde'
        // follows the twelve characters 0 to 11, hence 12. -1 means that there is none.
        LONG mnemonic;
    } boxes[] = {{MB_YESNOCANCEL, "Delete the 'Tilde' entry ?", 12},
                 {MB_OK, "Delete the '~Tilde' entry ?", -1}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.style);
        pm::driver::ShownText shown;
        steps({[&] {
            shown = pm::driver::shownText(WinWindowFromID(openBox(), IDC_MESSAGE_TEXT));
            pm::driver::pressVirtualKey(VK_ESC);
        }});
        messageBox(client, "Delete the '~Tilde' entry ?", "Quintelbarrow - Warning", b.style);
        EXPECT_EQ(shown.text, b.shown);
        EXPECT_EQ(shown.mnemonic, b.mnemonic);
    }
}

// Bypasses messageBox and gives SimpleDlgProc straight to WinDlgBox with another template; the
// dialog answers with the id of the command that closed it, and Esc counts as DID_CANCEL.
TEST_F(MessageBoxTest, SimpleDlgProcCentresAnyDialogAndClosesItWithTheCommand) {
    const struct {
        const char* what;
        std::function<void(HWND)> close;
        ULONG result;
    } cases[] = {
        {"Ok", [](HWND d) { pm::driver::clickControl(d, IDC_PRODUCT_INFO_OK); }, IDC_PRODUCT_INFO_OK},
        {"Esc", [](HWND) { pm::driver::pressVirtualKey(VK_ESC); }, DID_CANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SWP swp{};
        bool frameEnabled = true;
        steps({[&] {
            HWND dlg = openBox();
            WinQueryWindowPos(dlg, &swp);
            frameEnabled = WinIsWindowEnabled(frame) != FALSE;
            c.close(dlg);
        }});
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, SimpleDlgProc, NULLHANDLE, IDD_PRODUCT_INFO, nullptr),
                  c.result);
        // 196 x 182 units make 398 x 388 pixels with the frame, so the dialog opens at 313, 190.
        EXPECT_EQ(swp.x, (1024 - (kFrameX + 196 * 2)) / 2);
        EXPECT_EQ(swp.y, (768 - (kFrameY + 182 * 2)) / 2);
        EXPECT_FALSE(frameEnabled);
    }
}

}  // namespace
