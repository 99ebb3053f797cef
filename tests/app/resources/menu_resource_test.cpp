// The main window's menu as the frame makes it from the program's resources:
// every item, in order, read back from the menu window.
#include <string>
#include <vector>

#include "hkl.h"
#include "testdesktop.h"

namespace {

// The type contains a vector of itself, so one nested list can describe the menu bar and its
// pop-ups. An empty submenu marks an item that opens nothing.
struct Item {
    USHORT id;
    const char* text;
    std::vector<Item> submenu;
};

std::string itemText(HWND menu, USHORT id) {
    // Zeroed first, so an item whose text is not delivered reads as an empty string and fails the
    // comparison instead of showing stray bytes.
    char text[80] = {};
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), text);
    return text;
}

class MainMenuTest : public testsupport::DesktopTest {};

TEST_F(MainMenuTest, HoldsFileEditAndHelpWithTheirItemsInOrder) {
    // FCF_MENU makes the frame load its menu from the resources under the id passed below,
    // ID_MAIN_WINDOW, with NULLHANDLE for the program's own module.
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Menu", 0, NULLHANDLE,
                                    ID_MAIN_WINDOW, &client);
    ASSERT_NE(frame, NULLHANDLE);
    // Gives the frame a size and makes it active, so that the Esc keys pressed later reach it.
    ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 100, 100, 300, 189, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE));
    HWND menu = WinWindowFromID(frame, FID_MENU);
    ASSERT_NE(menu, NULLHANDLE);

    const std::vector<Item> expected = {
        {IDM_FILE,
         "~File",
         {{IDM_NEW_ENTRY, "~New Entry...", {}}, {IDM_SAVE, "~Save", {}}, {IDM_QUIT, "~Quit", {}}}},
        {IDM_EDIT,
         "~Edit",
         {{IDM_DELETE_ENTRY, "~Delete Entry...", {}}, {IDM_CHANGE_ENTRY, "~Change Entry...", {}}}},
        {IDM_HELP,
         "~Help",
         {{IDM_USERS_MANUAL, "~User's Manual...", {}}, {IDM_PRODUCT_INFO, "~Product Information...", {}}}},
    };
    ASSERT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Item& top = expected[i];
        SCOPED_TRACE(top.text);
        // Asked by position, counted from 0, which checks the order; the later queries go by id.
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr)), top.id);
        EXPECT_EQ(itemText(menu, top.id), top.text);
        MENUITEM mi{};
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(top.id, FALSE), &mi)));
        // Compared for equality, so any further style bit fails, and the zero attribute below
        // means the item is neither checked nor disabled.
        EXPECT_EQ(mi.afStyle, MIS_TEXT | MIS_SUBMENU);
        EXPECT_EQ(mi.afAttribute, 0);

        // The submenu, as its pop-up shows it.
        std::string path = "#" + std::to_string(top.id);
        // The item is named by its id, as "#" and the number, so the step does not depend on the
        // text being tested.
        ASSERT_TRUE(pm::driver::chooseMenuItem(frame, path));
        HWND popup = pm::driver::openMenu(frame);
        ASSERT_NE(popup, NULLHANDLE);
        // From here on the pop-up is asked, not the menu bar, whose own count covers just the top
        // items.
        ASSERT_EQ(LONGFROMMR(WinSendMsg(popup, MM_QUERYITEMCOUNT, nullptr, nullptr)), top.submenu.size());
        for (size_t j = 0; j < top.submenu.size(); ++j) {
            const Item& item = top.submenu[j];
            SCOPED_TRACE(item.text);
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(popup, MM_ITEMIDFROMPOSITION, MPFROMSHORT(j), nullptr)),
                      item.id);
            EXPECT_EQ(itemText(popup, item.id), item.text);
            ASSERT_TRUE(LONGFROMMR(WinSendMsg(popup, MM_QUERYITEM, MPFROM2SHORT(item.id, FALSE), &mi)));
            EXPECT_EQ(mi.afStyle, MIS_TEXT);
            EXPECT_EQ(mi.afAttribute, 0);
        }
        // The queue is run empty after each key, so the second Esc acts on the state the first one
        // left.
        for (int n = 0; n < 2; ++n) {  // out of the pop-up, then out of menu mode
            pm::driver::pressVirtualKey(VK_ESC);
            ASSERT_TRUE(pm::driver::runUntilIdle());
        }
        // Menu mode must be over before the next top item is chosen, or that choice would start
        // from an open menu.
        ASSERT_FALSE(pm::driver::inMenuMode(frame));
    }
}

}  // namespace
