// Move and Size from a frame's system menu on the headless desktop, where no
// window manager takes them: Alt+Space or Shift+Esc opens the system menu, and the
// platform's own keyboard loop moves or sizes the frame with the arrows
// until Enter keeps it or Esc puts it back.
#include <functional>
#include <string>
#include <vector>

#include "testdesktop.h"

namespace {

// Drives a frame's system menu by keyboard and checks the moves and sizes it starts against
// worked-out rectangles. The tests take their frame from makeFrame, which also clears the WM_SIZE
// notes that clientProc keeps in gSeen. Choosing Move or Size enters a loop that returns only when
// the tracking ends, so the keys for it are handed over beforehand as an idle action and pressed
// from inside that loop. chooseAndPress keeps this order; the quit test repeats it by hand because
// it runs its own message loop.
constexpr ULONG UM_POSTED = WM_USER + 7;

struct Seen {
    std::vector<std::string> sizes;  // WM_SIZE of the client, "cx x cy"
    int posted = 0;                  // UM_POSTED dispatched to the client
};
Seen gSeen;

// WM_SIZE is noted and still goes on to the default procedure, while UM_POSTED ends here. The
// notes are global because a window procedure has no access to the fixture.
MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SIZE) {
        gSeen.sizes.push_back(std::to_string(SHORT1FROMMP(mp2)) + "x" + std::to_string(SHORT2FROMMP(mp2)));
    } else if (msg == UM_POSTED) {
        ++gSeen.posted;
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Rect {
    LONG x, y, cx, cy;
    bool operator==(const Rect&) const = default;
};

// Lets a failed EXPECT_EQ print the rectangle. It must stay in the namespace of Rect, or gtest's
// argument-dependent lookup does not find it.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.cx << "x" << r.cy << " at " << r.x << "," << r.y;
}

class FrameTrackTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        gSeen = Seen{};
        ASSERT_TRUE(WinRegisterClass(hab, "TrackClient", clientProc, 0, 0));
    }
    // Overwrites client, so after two calls it names the client of the later frame.
    HWND makeFrame(ULONG flags) {
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TrackClient", "Tracked", 0, NULLHANDLE, 256,
                                        &client);
        WinSetWindowPos(frame, NULLHANDLE, 200, 300, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        // Lets the messages of creation and first sizing arrive before the notes are cleared, so
        // that sizes holds only what the tracking causes.
        pm::driver::runUntilIdle();
        gSeen.sizes.clear();
        return frame;
    }
    // Coordinates count from the bottom left: y is the frame's bottom edge and its top edge is y +
    // cy.
    static Rect rectOf(HWND hwnd) {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return {swp.x, swp.y, swp.cx, swp.cy};
    }
    // Alt+Space and the item's letter, then the keys once the loop waits.
    static void chooseAndPress(char item, std::function<void()> keys) {
        pm::driver::pressVirtualKey(VK_SPACE, KC_ALT);
        pm::driver::runUntilIdle();
        pm::driver::pressChar(item);
        // Must be set before the next run, which dispatches the item's letter and stays in the
        // tracking loop until these keys end it.
        pm::driver::whenIdle(std::move(keys));
        ASSERT_TRUE(pm::driver::runUntilIdle());
        EXPECT_EQ(pm::driver::pendingIdleActions(), 0u) << "the keys were never asked for";
    }
    // Only queues the keys and does not run them, so it can be called from an idle action while
    // the tracking loop is the one reading input.
    static void press(USHORT vk, int times, USHORT modifiers = 0) {
        for (int i = 0; i < times; ++i) {
            pm::driver::pressVirtualKey(vk, modifiers);
        }
    }

    HWND client = NULLHANDLE;
};

TEST_F(FrameTrackTest, AltSpaceOrShiftEscOpensTheSystemMenuWithItsFirstItemHighlighted) {
    const struct {
        const char* what;
        USHORT vk;
        USHORT modifiers;
        bool opens;
    } keys[] = {
        {"Alt+Space", VK_SPACE, KC_ALT, true},
        {"Shift+Esc", VK_ESC, KC_SHIFT, true},
        {"Ctrl+Alt+Space", VK_SPACE, KC_CTRL | KC_ALT, false},
        {"Space alone", VK_SPACE, 0, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        HWND frame = makeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER);
        HWND sysMenu = WinWindowFromID(frame, FID_SYSMENU);
        pm::driver::pressVirtualKey(k.vk, k.modifiers);
        pm::driver::runUntilIdle();
        HWND popup = pm::driver::openMenu(sysMenu);
        EXPECT_EQ(popup != NULLHANDLE, k.opens);
        if (popup != NULLHANDLE) {
            EXPECT_TRUE(pm::driver::inMenuMode(sysMenu));
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(popup, MM_QUERYSELITEMID, MPFROMSHORT(FALSE), nullptr)),
                      SC_RESTORE);
        }
        WinDestroyWindow(frame);
    }
}

TEST_F(FrameTrackTest, TheArrowsMoveOrSizeTheFrameAndEnterKeepsOrEscPutsItBack) {
    const struct {
        const char* what;
        char item;
        std::function<void()> keys;
        Rect after;
    } cases[] = {
        {"move: 8 pixels an arrow, 1 with Ctrl",
         'm',
         [] {
             // Two Rights add 16 and three Ctrl+Lefts take off 3, so x ends at 213. Up raises y by
             // 8 to 308, since y grows upward.
             press(VK_RIGHT, 2);
             press(VK_UP, 1);
             press(VK_LEFT, 3, KC_CTRL);
             press(VK_ENTER, 1);
         },
         {200 + 16 - 3, 300 + 8, 300, 200}},
        {"move, then Esc",
         'm',
         [] {
             press(VK_LEFT, 4);
             press(VK_DOWN, 4);
             press(VK_ESC, 1);
         },
         {200, 300, 300, 200}},
        {"size: the top left corner stays",
         's',
         [] {
             // Sizing moves the right and bottom edges. Down twice and Ctrl+Up once lower the
             // bottom by 15, so y is 285 and cy 215, and the top edge stays at 285 + 215 = 500.
             press(VK_RIGHT, 3);
             press(VK_DOWN, 2);
             press(VK_UP, 1, KC_CTRL);
             press(VK_ENTER, 1);
         },
         {200, 300 - 16 + 1, 300 + 24, 200 + 16 - 1}},
        {"size, then Esc",
         's',
         [] {
             press(VK_RIGHT, 3);
             press(VK_ESC, 1);
         },
         {200, 300, 300, 200}},
        {"size: no smaller than the border, the title bar and the system menu",
         's',
         [] {
             // A hundred steps would take 800 pixels off each side, so the size stops at the
             // minimum of 44 x 27. The top edge stays at 500, which puts y at 473.
             press(VK_LEFT, 100);
             press(VK_UP, 100);
             press(VK_ENTER, 1);
         },
         {200, 300 + 200 - (4 + 18 + 1 + 4), 4 + 2 * 18 + 4, 4 + 18 + 1 + 4}},
        {"a click ends the move where it stands",
         'm',
         [] {
             // No Enter follows: the click alone has to end the loop, with the one step of 8 kept.
             press(VK_RIGHT, 1);
             EXPECT_TRUE(pm::driver::clickScreen(350, 400));
         },
         {208, 300, 300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND frame = makeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER);
        chooseAndPress(c.item, c.keys);
        EXPECT_EQ(rectOf(frame), c.after);
        EXPECT_EQ(pm::driver::activeWindow(), frame);
        WinDestroyWindow(frame);
    }
}

TEST_F(FrameTrackTest, TheClientHearsOfEachStepAsOfAnyOtherSize) {
    makeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER);
    chooseAndPress('s', [] {
        // The border takes 4 pixels on each side and the title bar 18, so 300 x 200 leaves 292 x
        // 174 for the client.
        press(VK_RIGHT, 2);
        press(VK_ESC, 1);
    });
    // The client is the frame less its size border and title bar: 292 x 174,
    // then a step wider at each arrow, and back at Esc.
    EXPECT_EQ(gSeen.sizes, (std::vector<std::string>{"300x174", "308x174", "292x174"}));
}

TEST_F(FrameTrackTest, PostedMessagesGoOnBeingDispatchedWhileTheFrameMoves) {
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER);
    HWND c = client;
    chooseAndPress('m', [c] {
        WinPostMsg(c, UM_POSTED, nullptr, nullptr);
        // The second action waits until the posted message has been handled, yet still runs inside
        // the tracking loop, because Enter comes only afterwards.
        pm::driver::whenIdle([] {
            EXPECT_EQ(gSeen.posted, 1);
            press(VK_RIGHT, 1);
            press(VK_ENTER, 1);
        });
    });
    EXPECT_EQ(gSeen.posted, 1);
    EXPECT_EQ(rectOf(frame), (Rect{208, 300, 300, 200}));
}

TEST_F(FrameTrackTest, AFrameWithoutASizeBorderMovesButDoesNotSize) {
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    HWND sized = makeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER);
    auto sizeDisabled = [](HWND f) {
        // TRUE extends the search to submenus, where the Size item sits.
        return WinSendMsg(WinWindowFromID(f, FID_SYSMENU), MM_QUERYITEMATTR, MPFROM2SHORT(SC_SIZE, TRUE),
                          MPFROMSHORT(MIA_DISABLED)) != nullptr;
    };
    EXPECT_TRUE(sizeDisabled(frame)) << "its system menu shows Size disabled";
    EXPECT_FALSE(sizeDisabled(sized));
    WinDestroyWindow(sized);
    // The frame made last had the activation, so this one must be activated before Alt+Space can
    // reach it.
    WinSetActiveWindow(HWND_DESKTOP, frame);
    pm::driver::pressVirtualKey(VK_SPACE, KC_ALT);
    pm::driver::runUntilIdle();
    pm::driver::pressChar('s');
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // No loop took the keys: the arrow goes to the window as ever.
    press(VK_RIGHT, 1);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(rectOf(frame), (Rect{200, 300, 300, 200}));
    chooseAndPress('m', [] {
        press(VK_RIGHT, 1);
        press(VK_ENTER, 1);
    });
    EXPECT_EQ(rectOf(frame), (Rect{208, 300, 300, 200}));
}

TEST_F(FrameTrackTest, QuittingWhileTheFrameMovesPutsItBackAndEndsTheLoopAroundIt) {
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER);
    pm::driver::pressVirtualKey(VK_SPACE, KC_ALT);
    pm::driver::runUntilIdle();
    pm::driver::pressChar('m');
    pm::driver::whenIdle([this] {
        press(VK_RIGHT, 2);
        WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr);
    });
    QMSG qmsg{};
    int dispatched = 0;
    // The limit of 100 ends the test if messages keep coming without a quit; the check of qmsg.msg
    // below tells the two endings apart.
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0) && dispatched < 100) {
        WinDispatchMsg(hab, &qmsg);
        ++dispatched;
    }
    EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_QUIT));
    EXPECT_EQ(rectOf(frame), (Rect{200, 300, 300, 200}));
}

}  // namespace
