// The list box: its replies, its notifications, and selection by keyboard and
// mouse.
#include <vector>

#include "testdesktop.h"

namespace {

// Sends list box messages and synthesised input to one list box and checks the replies, the
// selection and the notices to its owner. ownerProc stores each WM_CONTROL in gNotifications,
// which SetUp clears and which some tests clear again to look at one step alone. Keys and clicks
// are queued, so runUntilIdle() has to come between the input and the check, while messages sent
// directly take effect at once. Mouse tests aim through rowY(), which relies on the box height and
// font chosen in SetUp.
struct Notification {
    USHORT id;
    USHORT code;
};
std::vector<Notification> gNotifications;

MRESULT EXPENTRY ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL) {
        gNotifications.push_back({SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)});
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The signed cast lets replies be compared with negative codes such as LIT_NONE and LIT_ERROR.
LONG reply(MRESULT r) {
    return static_cast<LONG>(LONGFROMMR(r));
}

class ListBoxTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        gNotifications.clear();
        ASSERT_TRUE(WinRegisterClass(hab, "LbOwner", ownerProc, 0, 0));
        ULONG flags = FCF_TITLEBAR;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "LbOwner", "Lists", 0, NULLHANDLE, 0,
                                   &client);
        WinSetWindowPos(frame, NULLHANDLE, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE);
        // LS_NOADJUSTPOS keeps the height at exactly 150 instead of letting the box fit itself to
        // whole rows. rowY() counts down from that 150, so the two must change together.
        list =
            WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL | LS_NOADJUSTPOS,
                            0, 0, 200, 150, client, HWND_TOP, 257, nullptr, nullptr);
        ASSERT_NE(list, NULLHANDLE);
        static const char font[] = "10.Helv";  // rows of 16 pixels
        // Set on the client, from which the list box inherits it. The row height of 16 in rowY()
        // depends on this font.
        WinSetPresParam(client, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
    }

    LONG insert(PCSZ text) {
        return reply(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text)));
    }
    LONG selection() { return reply(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)); }
    // Takes at most 8, the number of names. On an empty list the name matches the row index, so
    // "Two" is row 2.
    void fill(int n) {
        static const char* names[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven"};
        for (int i = 0; i < n; ++i) {
            insert(names[i]);
        }
    }
    // The y of row i (counted from the top) in the list box's coordinates.
    LONG rowY(int i) { return 150 - 1 - i * 16 - 8; }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND list = NULLHANDLE;
};

TEST_F(ListBoxTest, RepliesToInsertionQueriesAndDeletion) {
    EXPECT_EQ(selection(), LIT_NONE);
    EXPECT_EQ(insert("Alpha"), 0);
    EXPECT_EQ(insert(nullptr), 1);  // a null text is an empty row
    EXPECT_EQ(insert("Gamma"), 2);
    // Index 9 lies beyond the three rows, so the insertion is refused and the count below is still
    // 3.
    EXPECT_EQ(reply(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(9), MPFROMP("x"))), LIT_ERROR);
    EXPECT_EQ(reply(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 3);
    EXPECT_EQ(reply(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(1), nullptr)), 0);
    char text[4];
    // The buffer of 4 holds three characters and the terminator, so "Gamma" arrives as "Gam". The
    // reply counts the characters copied, without the terminator.
    EXPECT_EQ(reply(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(2, sizeof text), MPFROMP(text))), 3);
    EXPECT_STREQ(text, "Gam");
    EXPECT_EQ(pm::driver::listBoxRows(list), (std::vector<std::string>{"Alpha", "", "Gamma"}));

    EXPECT_EQ(reply(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE))), TRUE);
    EXPECT_EQ(selection(), 2);
    // The reply is the number of rows left: 3 - 1 = 2.
    EXPECT_EQ(reply(WinSendMsg(list, LM_DELETEITEM, MPFROMSHORT(0), nullptr)), 2);
    EXPECT_EQ(selection(), 1);  // the selected row moved up with its item
    EXPECT_EQ(reply(WinSendMsg(list, LM_DELETEALL, nullptr, nullptr)), TRUE);
    EXPECT_EQ(reply(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 0);
    EXPECT_EQ(selection(), LIT_NONE);
}

TEST_F(ListBoxTest, SingleSelectionNotifiesTheOwnerOfEachChange) {
    fill(3);
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));  // no change, no notice
    EXPECT_EQ(pm::driver::listBoxSelection(list), std::vector<LONG>{1});
    // Three selections were sent but only two changed anything: none to 0, then 0 to 1.
    ASSERT_EQ(gNotifications.size(), 2u);
    EXPECT_EQ(gNotifications[0].id, 257);
    EXPECT_EQ(gNotifications[0].code, LN_SELECT);
    // LIT_NONE as the index clears the selection.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
    EXPECT_EQ(selection(), LIT_NONE);
}

TEST_F(ListBoxTest, ArrowsHomeAndEndMoveTheSelectionAndEnterNotifies) {
    fill(5);
    WinSetFocus(HWND_DESKTOP, list);
    struct Step {
        USHORT vk;
        LONG expected;
    };
    // With nothing selected, the first Down picks row 0 rather than row 1. Down on the last row,
    // 4, and Up on row 0 stay put, so the selection does not wrap.
    const Step steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 4}, {VK_DOWN, 4},
                          {VK_UP, 3},   {VK_HOME, 0}, {VK_UP, 0}};
    for (const Step& s : steps) {
        pm::driver::pressVirtualKey(s.vk);
        ASSERT_TRUE(pm::driver::runUntilIdle());
        EXPECT_EQ(selection(), s.expected) << "after key " << s.vk;
    }
    // The arrow keys have logged notices of their own. Dropping them lets the size check count
    // Enter's notice alone.
    gNotifications.clear();
    pm::driver::pressVirtualKey(VK_NEWLINE);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    ASSERT_EQ(gNotifications.size(), 1u);
    EXPECT_EQ(gNotifications[0].code, LN_ENTER);
    EXPECT_EQ(gNotifications[0].id, 257);
}

TEST_F(ListBoxTest, AClickSelectsTheRowUnderThePointerAndADoubleClickNotifiesEnter) {
    fill(4);
    // rowY(2) is 150 - 1 - 32 - 8 = 109, the middle of the third row measured from the bottom of
    // the box.
    ASSERT_TRUE(pm::driver::click(list, 20, rowY(2)));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(selection(), 2);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list);

    // rowY(7) is 29, still inside the box, so the click is delivered. With four rows filled there
    // is no item there, and the selection stays at 2.
    ASSERT_TRUE(pm::driver::click(list, 20, rowY(7)));  // below the last row
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(selection(), 2);

    gNotifications.clear();
    ASSERT_TRUE(pm::driver::doubleClick(list, 20, rowY(1)));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(selection(), 1);
    ASSERT_FALSE(gNotifications.empty());
    // Only the last notice is checked, because selecting row 1 adds a notice of its own before
    // this one.
    EXPECT_EQ(gNotifications.back().code, LN_ENTER);
}

TEST_F(ListBoxTest, ADisabledListBoxTakesNoInput) {
    fill(3);
    // The frame is disabled, not the list box itself: a disabled ancestor is enough to keep the
    // mouse out.
    WinEnableWindow(frame, FALSE);
    EXPECT_FALSE(pm::driver::click(list, 20, rowY(1)));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(selection(), LIT_NONE);
    // Messages still arrive: the program can select rows itself.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    EXPECT_EQ(selection(), 1);
}

}  // namespace
