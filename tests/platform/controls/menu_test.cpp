// The menu control: a frame's action bar made from a template, its pop-ups,
// the keyboard and the mouse, and the messages that read and change items.
#include <string>
#include <vector>

#include "msglog.h"
#include "testdesktop.h"

namespace {

using pm::driver::runUntilIdle;

// Exercises a frame's menu as a user and as a program would: by clicks, by keys and by MM_
// messages. The tables below are registered as resources, from which the fixture builds a frame
// with an action bar and a client filled by a list box that starts with the focus. Input goes
// through pm::driver and takes effect once the queue has run; clientProc then logs the commands
// that reach it in gReceived. The tests compare that log, read through commands(), with the
// expected ids, and expectClosed checks that menu mode has ended and the focus is back in the list
// box.
constexpr HMODULE kTestModule = 0x4D454E55;
// Serves both as the id of the menu resource and as the resource id given to WinCreateStdWindow;
// the two must agree for the frame to find its menu.
constexpr ULONG kMenuId = 256;
constexpr ULONG kListBoxId = 257;

// Each entry gives text, id, style, attributes, submenu items and their number. The tilde marks
// the mnemonic letter, and the tests rely on these ids and positions.
constexpr MENUITEMDEF kFileItems[] = {
    {"~New Entry...", 11, MIS_TEXT, 0, nullptr, 0},
    {"~Save", 13, MIS_TEXT, 0, nullptr, 0},
    {"~Quit", 12, MIS_TEXT, 0, nullptr, 0},
};
constexpr MENUITEMDEF kEditItems[] = {
    {"~Delete Entry...", 22, MIS_TEXT, 0, nullptr, 0},
    {"~Change Entry...", 23, MIS_TEXT, 0, nullptr, 0},
};
// One item starts checked and the other not, so that attribute queries can be seen to give both
// answers.
constexpr MENUITEMDEF kSortItems[] = {
    {"By ~Name", 51, MIS_TEXT, 0, nullptr, 0},
    {"By ~Key", 52, MIS_TEXT, MIA_CHECKED, nullptr, 0},
};
// The separator takes position 1, which puts Sort at position 2. It also gives the arrow keys
// something to skip.
constexpr MENUITEMDEF kViewItems[] = {
    {"~Zoom", 41, MIS_TEXT, 0, nullptr, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, nullptr, 0},
    {"~Sort", 42, MIS_TEXT | MIS_SUBMENU, 0, kSortItems, 2},
};
// The last number must match the length of the submenu's array. Refresh has no submenu, so
// choosing it on the bar posts its command at once.
constexpr MENUITEMDEF kBarItems[] = {
    {"~File", 10, MIS_TEXT | MIS_SUBMENU, 0, kFileItems, 3},
    {"~Edit", 20, MIS_TEXT | MIS_SUBMENU, 0, kEditItems, 2},
    {"~View", 40, MIS_TEXT | MIS_SUBMENU, 0, kViewItems, 3},
    {"~Refresh", 60, MIS_TEXT, 0, nullptr, 0},
};
constexpr MENUTEMPLATEDEF kMenu{kMenuId, kBarItems, 4};

// A dialog that New Entry opens, modal over the frame.
constexpr ULONG kDialogId = 500;
// There is no Cancel button; the modal test leaves the dialog with Esc and expects DID_CANCEL.
constexpr DLGITEMDEF kDialogItems[] = {
    {WC_BUTTON, DID_OK, "~Ok", 10, 10, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT, nullptr, 0},
};
constexpr DLGTEMPLATEDEF kDialog{kDialogId,    "New",   10, 10,           120, 60, WS_VISIBLE | FS_DLGBORDER,
                                 FCF_TITLEBAR, nullptr, 0,  kDialogItems, 1};

constexpr PMRESOURCE kResources[] = {{RT_MENU, kMenuId, &kMenu, sizeof kMenu},
                                     {RT_DIALOG, kDialogId, &kDialog, sizeof kDialog}};

// What the client receives of the menu's commands and the frame's closing.
testsupport::MessageLog gReceived;
// Written only when WinDlgBox returns, and set to 0 before each test.
ULONG gDialogResult = 0;

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            // Created without a size: the WM_SIZE case below stretches it over the whole client.
            HWND list = WinCreateWindow(hwnd, WC_LISTBOX, nullptr, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                                        kListBoxId, nullptr, nullptr);
            for (PCSZ row : {"first", "second", "third"}) {
                WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row));
            }
            return nullptr;
        }
        case WM_SIZE:
            WinSetWindowPos(WinWindowFromID(hwnd, kListBoxId), NULLHANDLE, 0, 0, SHORT1FROMMP(mp2),
                            SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
            return nullptr;
        case WM_COMMAND:
        case WM_HELP:
        case WM_CLOSE:
            // The message is logged before the dialog opens, so command 11 is in the log while the
            // dialog is still up. WM_CLOSE stops here too, and the frame survives a Close from its
            // system menu.
            gReceived.record(hwnd, msg, mp1, mp2);
            if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 11) {
                // Runs the dialog's own message loop and does not return until the dialog is
                // dismissed, so the dispatch of command 11 lasts as long as the dialog.
                gDialogResult = WinDlgBox(HWND_DESKTOP, hwnd, nullptr, kTestModule, kDialogId, nullptr);
            }
            return nullptr;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// When vk is not 0 it decides and ch is ignored; otherwise ch is pressed. The modifiers apply to
// both.
struct Key {
    char ch = 0;      // a character key, or
    USHORT vk = 0;    // a virtual key
    USHORT mods = 0;  // KC_ALT, ...
};
constexpr Key kF10{0, VK_F10, 0};
constexpr Key kAlt{0, VK_ALT, 0};
constexpr Key kEsc{0, VK_ESC, 0};
constexpr Key kEnter{0, VK_ENTER, 0};
constexpr Key kUp{0, VK_UP, 0};
constexpr Key kDown{0, VK_DOWN, 0};
constexpr Key kLeft{0, VK_LEFT, 0};
constexpr Key kRight{0, VK_RIGHT, 0};
constexpr Key alt(char ch) {
    return Key{ch, 0, KC_ALT};
}
constexpr Key plain(char ch) {
    return Key{ch, 0, 0};
}

class MenuTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The static makes the registration happen once per process, although SetUp runs for every
        // test. Its outcome is kept, so a failure fails each later test as well.
        static const bool registered = PmRegisterResources(kTestModule, kResources, 2) != 0;
        ASSERT_TRUE(registered);
        gReceived.clear();
        gReceived.only({WM_COMMAND, WM_HELP, WM_CLOSE});
        gDialogResult = 0;
        ASSERT_TRUE(WinRegisterClass(hab, "MenuClient", clientProc, 0, 0));
        // FCF_MENU makes the frame load the action bar from the resource. FCF_SYSMENU and
        // FCF_MINBUTTON supply the two title bar menus that one of the tests uses.
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "MenuClient", "Menus", 0, kTestModule, kMenuId,
                                   &client);
        ASSERT_NE(frame, NULLHANDLE);
        ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 100, 100, 400, 300,
                                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE));
        bar = WinWindowFromID(frame, FID_MENU);
        list = WinWindowFromID(client, kListBoxId);
        ASSERT_NE(bar, NULLHANDLE);
        // Gives the focus a known home, which expectClosed later compares with the focus after the
        // menu has closed.
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, list));
    }

    static void press(const Key& key) {
        if (key.vk != 0) {
            pm::driver::pressVirtualKey(key.vk, key.mods);
        } else {
            pm::driver::pressChar(key.ch, key.mods);
        }
        // The queue is emptied after each key, so a pop-up opened by one key exists before the
        // next key is pressed.
        ASSERT_TRUE(runUntilIdle());
    }
    static void press(const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            press(key);
        }
    }

    // Gives the ids in the order of arrival. The whole of mp1 is taken as the id, so stray bits in
    // its upper half would fail the comparison.
    static std::vector<ULONG> commands() {
        std::vector<ULONG> ids;
        for (const testsupport::LoggedMsg& r : gReceived.entries()) {
            if (r.msg == WM_COMMAND) {
                ids.push_back(r.mp1);
            }
        }
        return ids;
    }

    // Answers a signed number, so that counts, ids, flags and the MIT_ codes can all be compared
    // directly.
    static LONG send(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2 = nullptr) {
        return static_cast<LONG>(LONGFROMMR(WinSendMsg(menu, msg, mp1, mp2)));
    }

    static std::string itemText(HWND menu, USHORT id) {
        // Zeroed first, so a query that writes nothing gives an empty string.
        char text[64] = {};
        send(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), text);
        return text;
    }

    static RECTL screenRect(HWND menu, USHORT id) {
        RECTL r{};
        EXPECT_TRUE(send(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), &r));
        // A RECTL is two points in a row, lower left and upper right, so it can be mapped as an
        // array of 2.
        WinMapWindowPoints(menu, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
        return r;
    }

    // Clicks the middle of the item: edges at 10 and 50 give 30. Answers false without clicking
    // when the menu has no rectangle for the id, and otherwise handles all that the click caused
    // before returning.
    static bool clickItem(HWND menu, USHORT id) {
        RECTL r{};
        if (!send(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), &r)) {
            return false;
        }
        bool clicked = pm::driver::click(menu, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
        EXPECT_TRUE(runUntilIdle());
        return clicked;
    }

    static size_t menuWindowsOnTheDesktop() {
        size_t n = 0;
        for (HWND top : pm::driver::topLevelWindows()) {
            // The class name the driver gives for a menu window. The action bar is a child of the
            // frame and not a top-level window, so only open pop-ups count.
            n += pm::driver::className(top) == "#4" ? 1 : 0;
        }
        return n;
    }

    // The menu is closed and the keyboard is back where it was.
    void expectClosed() const {
        EXPECT_EQ(pm::driver::openMenu(frame), NULLHANDLE);
        EXPECT_FALSE(pm::driver::inMenuMode(frame));
        EXPECT_EQ(menuWindowsOnTheDesktop(), 0u);
        EXPECT_EQ(pm::driver::focusWindow(), list);
        EXPECT_EQ(pm::driver::activeWindow(), frame);
    }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND bar = NULLHANDLE;
    HWND list = NULLHANDLE;
};

TEST_F(MenuTest, TheActionBarHoldsTheTemplatesItems) {
    EXPECT_EQ(send(bar, MM_QUERYITEMCOUNT, nullptr), 4);
    const struct {
        SHORT position;
        USHORT id;
        const char* text;
    } top[] = {{0, 10, "~File"}, {1, 20, "~Edit"}, {2, 40, "~View"}, {3, 60, "~Refresh"}};
    for (const auto& t : top) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(send(bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(t.position)), t.id);
        EXPECT_EQ(send(bar, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(t.id, FALSE)), t.position);
        EXPECT_EQ(itemText(bar, t.id), t.text);
    }
    // Positions count from 0, so with four items 4 is the first one past the end.
    EXPECT_EQ(send(bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(4)), MIT_ERROR);

    // Items of submenus, found when the search includes them.
    EXPECT_EQ(itemText(bar, 13), "~Save");
    EXPECT_EQ(itemText(bar, 51), "By ~Name");
    // The tilde counts: 1 for it, 6 for Change, 1 for the space, 5 for Entry and 3 for the dots
    // make 16.
    EXPECT_EQ(send(bar, MM_QUERYITEMTEXTLENGTH, MPFROMSHORT(23)), 16);
    EXPECT_EQ(send(bar, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(12, TRUE)), 2);
    // With FALSE only the bar's own items are searched, and Quit is in the File submenu.
    EXPECT_EQ(send(bar, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(12, FALSE)), MIT_NONE);
    EXPECT_EQ(send(bar, MM_QUERYITEMATTR, MPFROM2SHORT(52, TRUE), MPFROMSHORT(MIA_CHECKED)), MIA_CHECKED);
    EXPECT_EQ(send(bar, MM_QUERYITEMATTR, MPFROM2SHORT(51, TRUE), MPFROMSHORT(MIA_CHECKED)), 0);
    // The item is checked, but with FALSE it is not found, which reads as no attribute set.
    EXPECT_EQ(send(bar, MM_QUERYITEMATTR, MPFROM2SHORT(52, FALSE), MPFROMSHORT(MIA_CHECKED)), 0);

    MENUITEM mi{};
    ASSERT_TRUE(send(bar, MM_QUERYITEM, MPFROM2SHORT(42, TRUE), &mi));
    EXPECT_EQ(mi.iPosition, 2);
    EXPECT_EQ(mi.afStyle, MIS_TEXT | MIS_SUBMENU);
    // A submenu has no window until it is opened; the pop-up test below sees this field filled.
    EXPECT_EQ(mi.hwndSubMenu, NULLHANDLE);

    // Attributes change through the bar, down in the submenus too.
    EXPECT_TRUE(send(bar, MM_SETITEMATTR, MPFROM2SHORT(51, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
    // The first short of mp2 selects the attributes to change and the second gives their new
    // values, so MIA_CHECKED with 0 removes the check mark.
    EXPECT_TRUE(send(bar, MM_SETITEMATTR, MPFROM2SHORT(52, TRUE), MPFROM2SHORT(MIA_CHECKED, 0)));
    EXPECT_EQ(send(bar, MM_QUERYITEMATTR, MPFROM2SHORT(51, TRUE), MPFROMSHORT(MIA_CHECKED)), MIA_CHECKED);
    EXPECT_EQ(send(bar, MM_QUERYITEMATTR, MPFROM2SHORT(52, TRUE), MPFROMSHORT(MIA_CHECKED)), 0);
    EXPECT_FALSE(send(bar, MM_SETITEMATTR, MPFROM2SHORT(99, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
}

TEST_F(MenuTest, ChoosingWithTheMousePostsTheItemsCommandToTheOwner) {
    // A path names one item per level, either by its text, with or without the tilde, or by # and
    // its id.
    const struct {
        const char* path;
        ULONG id;
    } cases[] = {
        {"~File/~Save", 13},          {"File/Quit", 12}, {"#20/#23", 23}, {"~Refresh", 60},
        {"~View/~Sort/By ~Name", 51}, {"View/Zoom", 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        gReceived.clear();
        ASSERT_TRUE(pm::driver::chooseMenuItem(frame, c.path));
        // Has to come before the queue is run; afterwards a posted command could not be told from
        // a sent one.
        EXPECT_TRUE(commands().empty()) << "the command is posted, not sent";
        ASSERT_TRUE(runUntilIdle());
        ASSERT_EQ(commands(), std::vector<ULONG>{c.id});
        // Posted to the frame, which hands it to its client; chosen by the pointer.
        EXPECT_SEQUENCE(gReceived,
                        {WM_COMMAND, testsupport::kSent, 0, true, c.id, MAKEULONG(CMDSRC_MENU, TRUE)});
        expectClosed();
    }
}

TEST_F(MenuTest, ASubmenuOpensAsATopLevelMenuWindowBelowItsItem) {
    ASSERT_TRUE(clickItem(bar, 10));
    HWND popup = pm::driver::openMenu(frame);
    ASSERT_NE(popup, NULLHANDLE);
    EXPECT_EQ(pm::driver::className(popup), "#4");
    EXPECT_EQ(WinQueryWindow(popup, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(WinQueryWindow(popup, QW_OWNER), bar);
    EXPECT_TRUE(WinIsWindowVisible(popup));
    EXPECT_EQ(pm::driver::activeWindow(), popup);
    EXPECT_TRUE(pm::driver::inMenuMode(frame));

    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(popup, &swp));
    RECTL item = screenRect(bar, 10);
    EXPECT_EQ(swp.x, item.xLeft);
    // With y growing upward, the pop-up's top edge is y + cy, and it has to touch the lower edge
    // of the bar item.
    EXPECT_EQ(swp.y + swp.cy, item.yBottom);

    // The pop-up shows the submenu and answers for it.
    EXPECT_EQ(send(popup, MM_QUERYITEMCOUNT, nullptr), 3);
    EXPECT_EQ(send(popup, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0)), 11);
    EXPECT_EQ(itemText(popup, 12), "~Quit");
    MENUITEM mi{};
    ASSERT_TRUE(send(bar, MM_QUERYITEM, MPFROM2SHORT(10, FALSE), &mi));
    EXPECT_EQ(mi.hwndSubMenu, popup);
    EXPECT_TRUE(send(popup, MM_SETITEMATTR, MPFROM2SHORT(13, FALSE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
    // The change made through the pop-up is read back through the bar, so both must work on the
    // same items.
    EXPECT_EQ(send(bar, MM_QUERYITEMATTR, MPFROM2SHORT(13, TRUE), MPFROMSHORT(MIA_CHECKED)), MIA_CHECKED);

    // Another item of the bar swaps the pop-up.
    ASSERT_TRUE(clickItem(bar, 20));
    HWND edit = pm::driver::openMenu(frame);
    ASSERT_NE(edit, NULLHANDLE);
    // The old window must be destroyed and not merely hidden, and its handle is no longer valid.
    EXPECT_FALSE(WinIsWindow(hab, popup));
    EXPECT_EQ(send(edit, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0)), 22);
    EXPECT_EQ(menuWindowsOnTheDesktop(), 1u);
    EXPECT_TRUE(commands().empty());
}

TEST_F(MenuTest, EscapeClosesThePopupAndThenLeavesMenuMode) {
    ASSERT_TRUE(clickItem(bar, 10));
    ASSERT_NE(pm::driver::openMenu(frame), NULLHANDLE);
    press(kEsc);
    EXPECT_EQ(pm::driver::openMenu(frame), NULLHANDLE);
    EXPECT_TRUE(pm::driver::inMenuMode(frame));
    // After the first Esc the bar still highlights File and holds the focus; only the second Esc
    // gives the focus back to the list box.
    EXPECT_EQ(send(bar, MM_QUERYSELITEMID, nullptr), 10);
    EXPECT_EQ(pm::driver::focusWindow(), bar);
    press(kEsc);
    expectClosed();
    EXPECT_TRUE(commands().empty());
}

TEST_F(MenuTest, AClickElsewhereClosesTheMenuAndStillReachesItsWindow) {
    ASSERT_TRUE(clickItem(bar, 10));
    ASSERT_NE(pm::driver::openMenu(frame), NULLHANDLE);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(list, &swp));
    ASSERT_TRUE(pm::driver::click(list, swp.cx - 10, swp.cy - 5));  // the first row, right of the pop-up
    ASSERT_TRUE(runUntilIdle());
    expectClosed();
    // Row 0 being selected shows that the click which closed the menu was also delivered to the
    // list box.
    EXPECT_EQ(pm::driver::listBoxSelection(list), std::vector<LONG>{0});
    EXPECT_TRUE(commands().empty());
}

TEST_F(MenuTest, ClickingTheOpenItemAgainClosesIt) {
    ASSERT_TRUE(clickItem(bar, 10));
    ASSERT_NE(pm::driver::openMenu(frame), NULLHANDLE);
    ASSERT_TRUE(clickItem(bar, 10));
    expectClosed();
    // And the next click opens it again.
    ASSERT_TRUE(clickItem(bar, 10));
    EXPECT_NE(pm::driver::openMenu(frame), NULLHANDLE);
}

TEST_F(MenuTest, F10HighlightsTheFirstItemAndGivesTheBarTheKeyboard) {
    press(kF10);
    EXPECT_TRUE(pm::driver::inMenuMode(frame));
    EXPECT_EQ(pm::driver::openMenu(frame), NULLHANDLE);
    EXPECT_EQ(send(bar, MM_QUERYSELITEMID, nullptr), 10);
    EXPECT_EQ(pm::driver::focusWindow(), bar);
    // With no pop-up open, Right only moves the highlight from File to Edit. Down then opens Edit
    // with its first item, 22, highlighted.
    press(kRight);
    EXPECT_EQ(send(bar, MM_QUERYSELITEMID, nullptr), 20);
    press(kDown);
    HWND popup = pm::driver::openMenu(frame);
    ASSERT_NE(popup, NULLHANDLE);
    EXPECT_EQ(pm::driver::focusWindow(), popup);
    EXPECT_EQ(send(popup, MM_QUERYSELITEMID, nullptr), 22);
}

// The frame's Alt+letter and keys in a pop-up that move along the bar change
// the bar, which must show it: the highlight is painted on the item whose
// pop-up is open, and only there.
TEST_F(MenuTest, OpeningFromTheFrameAndMovingAlongTheBarPaintTheBarsHighlight) {
    // Counts the pixels of a bar item that have the system's highlight color, taken from a picture
    // of the whole frame. The item's rectangle is therefore mapped from the bar to the frame
    // first.
    const auto highlightedPixels = [&](USHORT id) {
        RECTL r{};
        EXPECT_TRUE(send(bar, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), &r));
        WinMapWindowPoints(bar, frame, reinterpret_cast<PPOINTL>(&r), 2);
        pm::driver::Image image = pm::driver::windowImage(frame);
        const auto hilite =
            static_cast<std::uint32_t>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUHILITEBGND, 0));
        int n = 0;
        for (LONG y = r.yBottom; y < r.yTop; ++y) {
            for (LONG x = r.xLeft; x < r.xRight; ++x) {
                // Image rows count from the top and window rows from the bottom: in a picture 300
                // high, y = 290 is row 9. The mask drops the top byte, which is not part of the
                // color.
                n += (image.at(x, image.height - 1 - y) & 0x00FFFFFF) == hilite ? 1 : 0;
            }
        }
        return n;
    };
    ASSERT_TRUE(runUntilIdle());  // painted once: from now on only what changes is
    press(alt('f'));              // in the list box: the frame hands it to the bar
    ASSERT_NE(pm::driver::openMenu(frame), NULLHANDLE);
    EXPECT_GT(highlightedPixels(10), 0);
    EXPECT_EQ(highlightedPixels(20), 0);
    press(kRight);  // in the File pop-up: on to Edit, whose pop-up opens
    ASSERT_EQ(send(bar, MM_QUERYSELITEMID, nullptr), 20);
    EXPECT_EQ(highlightedPixels(10), 0);
    EXPECT_GT(highlightedPixels(20), 0);
}

TEST_F(MenuTest, KeysChooseItems) {
    // Opening a submenu by key highlights its first item. In the cascade case Alt+V lands on Zoom,
    // Down passes the separator to Sort, Right opens By Name, Down goes to By Key, and Enter gives
    // 52. In the last case Esc returns to Sort and Up passes the separator to Zoom, 41.
    const struct {
        const char* what;
        std::vector<Key> keys;
        ULONG id;
    } cases[] = {
        {"F10, Enter opens File, Down, Enter", {kF10, kEnter, kDown, kEnter}, 13},
        {"F10, Right, Down opens Edit, Down, Enter", {kF10, kRight, kDown, kDown, kEnter}, 23},
        {"Alt+F, then the mnemonic Q", {alt('f'), plain('q')}, 12},
        {"Alt+E, then the mnemonic in upper case", {alt('e'), plain('C')}, 23},
        {"a lone Alt, then F and S", {kAlt, plain('f'), plain('s')}, 13},
        {"Alt+V, S opens the cascade, N", {alt('v'), plain('s'), plain('n')}, 51},
        {"Down skips the separator, Right opens the cascade", {alt('v'), kDown, kRight, kDown, kEnter}, 52},
        {"Right in File moves on to Edit", {alt('f'), kRight, kEnter}, 22},
        {"Left in File wraps round to Refresh", {alt('f'), kLeft, kEnter}, 60},
        {"Up in File wraps round to Quit", {alt('f'), kUp, kEnter}, 12},
        {"Alt+R chooses an item without submenu at once", {alt('r')}, 60},
        {"Esc in the cascade goes back to View", {alt('v'), plain('s'), kEsc, kUp, kEnter}, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the commands of earlier cases would stay in the log and the comparison with
        // a single id would fail.
        gReceived.clear();
        press(c.keys);
        EXPECT_EQ(commands(), std::vector<ULONG>{c.id});
        // Not chosen by the pointer.
        EXPECT_SEQUENCE(gReceived,
                        {WM_COMMAND, testsupport::kSent, 0, true, c.id, MAKEULONG(CMDSRC_MENU, FALSE)});
        expectClosed();
        press(kEsc);  // nothing may be left open for the next case
    }
}

TEST_F(MenuTest, KeysLeaveMenuModeWithoutChoosing) {
    // Each sequence must end with the menu closed by itself, since expectClosed follows directly
    // and the next case starts from that state.
    const struct {
        const char* what;
        std::vector<Key> keys;
    } cases[] = {
        {"F10 twice", {kF10, kF10}},
        {"F10, Esc", {kF10, kEsc}},
        {"a lone Alt twice", {kAlt, kAlt}},
        {"Alt+F, Esc, Esc", {alt('f'), kEsc, kEsc}},
        {"Alt+F, F10", {alt('f'), kF10}},
        {"Alt+F, a lone Alt", {alt('f'), kAlt}},
        {"Alt with a letter that no item has", {alt('x')}},
        {"F10, a letter that no item has, Esc", {kF10, plain('x'), kEsc}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gReceived.clear();
        press(c.keys);
        EXPECT_TRUE(commands().empty());
        expectClosed();
    }
}

TEST_F(MenuTest, ADisabledItemIsNotChosen) {
    ASSERT_TRUE(send(bar, MM_SETITEMATTR, MPFROM2SHORT(13, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));
    EXPECT_FALSE(send(bar, MM_ISITEMVALID, MPFROM2SHORT(13, TRUE)));
    EXPECT_TRUE(send(bar, MM_ISITEMVALID, MPFROM2SHORT(12, TRUE)));

    // The path fails at its last step only: File has been opened by then, which is why a pop-up is
    // still there below.
    EXPECT_FALSE(pm::driver::chooseMenuItem(frame, "~File/~Save"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(commands().empty());
    EXPECT_NE(pm::driver::openMenu(frame), NULLHANDLE) << "the pop-up stays open";
    press(plain('s'));
    press(kEnter);
    EXPECT_TRUE(commands().empty());
    // Two are needed, one for the pop-up and one to leave menu mode, before the next part starts.
    press(kEsc);
    press(kEsc);

    // A disabled submenu does not open, and its items are not valid.
    gReceived.clear();
    ASSERT_TRUE(send(bar, MM_SETITEMATTR, MPFROM2SHORT(20, FALSE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));
    // Item 23 is itself enabled; it is not valid because the submenu that holds it is disabled.
    EXPECT_FALSE(send(bar, MM_ISITEMVALID, MPFROM2SHORT(23, TRUE)));
    press(alt('e'));
    EXPECT_EQ(pm::driver::openMenu(frame), NULLHANDLE);
    EXPECT_FALSE(pm::driver::chooseMenuItem(frame, "Edit/Change Entry..."));
    EXPECT_TRUE(commands().empty());

    // Once the attribute is cleared the same path works again, so the refusal above came from the
    // attribute and not from the path.
    ASSERT_TRUE(send(bar, MM_SETITEMATTR, MPFROM2SHORT(20, FALSE), MPFROM2SHORT(MIA_DISABLED, 0)));
    ASSERT_TRUE(pm::driver::chooseMenuItem(frame, "Edit/Change Entry..."));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(commands(), std::vector<ULONG>{23});
}

TEST_F(MenuTest, AMenuInADisabledFrameTakesNoInput) {
    ASSERT_TRUE(WinEnableWindow(frame, FALSE));
    EXPECT_FALSE(pm::driver::chooseMenuItem(frame, "~File/~Save"));
    press(kF10);
    press(alt('f'));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(pm::driver::inMenuMode(frame));
    EXPECT_EQ(menuWindowsOnTheDesktop(), 0u);
    EXPECT_TRUE(commands().empty());

    // Repeats the refused choice with the frame enabled, to show that nothing else stood in its
    // way.
    ASSERT_TRUE(WinEnableWindow(frame, TRUE));
    ASSERT_TRUE(pm::driver::chooseMenuItem(frame, "~File/~Save"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(commands(), std::vector<ULONG>{13});
}

TEST_F(MenuTest, WhileADialogIsModalOverTheFrameItsMenuTakesNoInput) {
    // Both start as true, the failing value, so the test also fails if the idle actions below do
    // not run.
    bool chosenWhileOpen = true;
    bool inMenuModeWhileOpen = true;
    // Set before the choice, because the dialog's loop takes over as soon as command 11 is
    // dispatched and control returns here only after the dialog has closed.
    pm::driver::whenIdle([&] {
        chosenWhileOpen = pm::driver::chooseMenuItem(frame, "~File/~Save");
        pm::driver::pressVirtualKey(VK_F10);  // the dialog has the keyboard
        pm::driver::pressChar('f', KC_ALT);
    });
    // A separate action, so that F10 and Alt+F have been handled by the time menu mode is checked.
    // Its Esc then ends the dialog with DID_CANCEL.
    pm::driver::whenIdle([&] {
        inMenuModeWhileOpen = pm::driver::inMenuMode(frame);
        pm::driver::pressVirtualKey(VK_ESC);
    });
    ASSERT_TRUE(pm::driver::chooseMenuItem(frame, "~File/~New Entry..."));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(gDialogResult, static_cast<ULONG>(DID_CANCEL));
    EXPECT_FALSE(chosenWhileOpen);
    EXPECT_FALSE(inMenuModeWhileOpen);
    EXPECT_EQ(commands(), std::vector<ULONG>{11});
    EXPECT_FALSE(pm::driver::stalled());

    // Back to normal once the dialog is gone.
    EXPECT_EQ(pm::driver::activeWindow(), frame);
    ASSERT_TRUE(pm::driver::chooseMenuItem(frame, "~File/~Save"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(commands(), (std::vector<ULONG>{11, 13}));
}

TEST_F(MenuTest, TitleBarMenusSendSystemCommandsToTheFrame) {
    HWND sysMenu = WinWindowFromID(frame, FID_SYSMENU);
    ASSERT_NE(sysMenu, NULLHANDLE);
    // Ids in a path are decimal, so 0x8007 is written as 32775. It names the submenu of the system
    // menu, and Close is then found by its text.
    ASSERT_TRUE(pm::driver::chooseMenuItem(sysMenu, "#" + std::to_string(0x8007) + "/~Close"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_SEQUENCE(gReceived, {WM_CLOSE, testsupport::kPosted});  // the frame's SC_CLOSE

    HWND minMax = WinWindowFromID(frame, FID_MINMAX);
    ASSERT_NE(minMax, NULLHANDLE);
    ASSERT_TRUE(pm::driver::chooseMenuItem(minMax, "#" + std::to_string(SC_MINIMIZE)));
    ASSERT_TRUE(runUntilIdle());
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    // System commands are for the frame itself, so the client must not see a WM_COMMAND from
    // either menu.
    EXPECT_TRUE(commands().empty());
}

TEST_F(MenuTest, ItemsAreInsertedAndDeleted) {
    // The fields are position, style, attributes, id, submenu window and item handle. Position 1
    // puts Tools between File and Edit, which moves Edit from 1 to 2; the answer is the position
    // taken.
    MENUITEM tools{1, MIS_TEXT, 0, 70, NULLHANDLE, 0};
    EXPECT_EQ(send(bar, MM_INSERTITEM, &tools, MPFROMP("~Tools")), 1);
    EXPECT_EQ(send(bar, MM_QUERYITEMCOUNT, nullptr), 5);
    EXPECT_EQ(send(bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(1)), 70);
    EXPECT_EQ(send(bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(2)), 20);
    press(alt('t'));
    EXPECT_EQ(commands(), std::vector<ULONG>{70});

    // A submenu taken from another menu window.
    static constexpr MENUITEMDEF kExtra[] = {{"~One", 81, MIS_TEXT, 0, nullptr, 0},
                                             {"~Two", 82, MIS_TEXT, 0, nullptr, 0}};
    static constexpr MENUTEMPLATEDEF kExtraMenu{80, kExtra, 2};
    // Made under HWND_OBJECT, so it does not appear on the desktop and only supplies its items.
    // The template goes in as control data, whose parameter is not const, hence the cast.
    HWND source = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 80,
                                  const_cast<MENUTEMPLATEDEF*>(&kExtraMenu), nullptr);
    ASSERT_NE(source, NULLHANDLE);
    MENUITEM more{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 80, source, 0};
    // MIT_END appends: the bar holds five items at 0 to 4, so More gets position 5.
    EXPECT_EQ(send(bar, MM_INSERTITEM, &more, MPFROMP("~More")), 5);
    gReceived.clear();
    ASSERT_TRUE(pm::driver::chooseMenuItem(frame, "More/Two"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(commands(), std::vector<ULONG>{82});

    // Deleting answers the items left in the menu the item was in.
    EXPECT_EQ(send(bar, MM_DELETEITEM, MPFROM2SHORT(13, TRUE)), 2);
    EXPECT_EQ(send(bar, MM_DELETEITEM, MPFROM2SHORT(13, TRUE)), MIT_ERROR);
    // Quit still exists, but FALSE keeps the search out of the submenus, so nothing is deleted.
    EXPECT_EQ(send(bar, MM_DELETEITEM, MPFROM2SHORT(12, FALSE)), MIT_ERROR);
    EXPECT_FALSE(pm::driver::chooseMenuItem(frame, "File/Save"));
    // The bar had grown to six items with Tools and More, so 5 are left and Edit is back at
    // position 1.
    EXPECT_EQ(send(bar, MM_DELETEITEM, MPFROM2SHORT(70, FALSE)), 5);
    EXPECT_EQ(send(bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(1)), 20);
}

TEST_F(MenuTest, ChangingTheMenuWhileAPopupIsOpenClosesThePopup) {
    ASSERT_TRUE(clickItem(bar, 10));
    ASSERT_NE(pm::driver::openMenu(frame), NULLHANDLE);
    MENUITEM first{0, MIS_TEXT, 0, 90, NULLHANDLE, 0};
    // Inserting at 0 moves File, the item whose pop-up is open, to position 1. The pop-up has to
    // be gone as soon as the call returns, as no messages are run before the checks.
    EXPECT_EQ(send(bar, MM_INSERTITEM, &first, MPFROMP("~Go")), 0);
    EXPECT_EQ(pm::driver::openMenu(frame), NULLHANDLE);
    EXPECT_EQ(menuWindowsOnTheDesktop(), 0u);
    ASSERT_TRUE(pm::driver::chooseMenuItem(frame, "File/Quit"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(commands(), std::vector<ULONG>{12});
}

TEST_F(MenuTest, DestroyingTheFrameClosesItsPopups) {
    // Sort is itself a submenu, so this choice posts no command and leaves two windows open: the
    // View pop-up and its cascade.
    ASSERT_TRUE(pm::driver::chooseMenuItem(frame, "View/Sort"));
    ASSERT_NE(pm::driver::openMenu(frame), NULLHANDLE);
    EXPECT_EQ(menuWindowsOnTheDesktop(), 2u);
    ASSERT_TRUE(WinDestroyWindow(frame));
    // Checked before the queue runs, so the pop-ups must go within WinDestroyWindow itself,
    // although they are children of the desktop and not of the frame.
    EXPECT_EQ(menuWindowsOnTheDesktop(), 0u);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(commands().empty());
}

}  // namespace
