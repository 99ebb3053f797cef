// The window tree, window text and words, presentation parameters and
// placement.
#include <cstring>
#include <string>

#include "testdesktop.h"

namespace {

// Hands each message straight to the default procedure, so what the tests on class "Plain" observe
// is the library's own behaviour. SetUp registers it for each test, and make() creates its windows
// from that class.
MRESULT EXPENTRY plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Any WM_CREATE reply other than zero refuses the window; the remaining messages get the default
// handling, so the refusal is the only thing that sets this class apart from "Plain".
MRESULT EXPENTRY refusingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class WindowTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The last argument reserves 8 bytes of window words per window, which the window-words
        // test depends on: offset 4 is inside, offset 8 is already outside. A failed registration
        // is fatal here, so the test body doesn't run without its class.
        ASSERT_TRUE(WinRegisterClass(hab, "Plain", plainProc, 0, 8));
    }
    // Each window is put in front of its siblings with HWND_TOP, so the one made last is the
    // frontmost. Tests that check the order rely on this, and on the 10 by 10 size at the origin.
    HWND make(HWND parent, ULONG id, HWND owner = NULLHANDLE) {
        return WinCreateWindow(parent, "Plain", "text", WS_VISIBLE, 0, 0, 10, 10, owner, HWND_TOP, id,
                               nullptr, nullptr);
    }
};

TEST_F(WindowTest, TreeQueriesAnswerParentOwnerChildrenAndIds) {
    HWND parent = make(HWND_DESKTOP, 1);
    HWND owner = make(HWND_DESKTOP, 2);
    // The owner differs from the parent, so an answer that mixed up QW_PARENT and QW_OWNER would
    // show.
    HWND a = make(parent, 10, owner);
    HWND b = make(parent, 11);
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), parent);
    EXPECT_EQ(WinQueryWindow(parent, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(WinQueryWindow(a, QW_OWNER), owner);
    EXPECT_EQ(WinQueryWindow(b, QW_OWNER), NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(parent, 10), a);
    EXPECT_EQ(WinWindowFromID(parent, 11), b);
    EXPECT_EQ(WinWindowFromID(parent, 12), NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), b);  // created last, in front
    // QW_NEXT steps from front to back: b was made after a, so a comes next behind it.
    EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
    EXPECT_EQ(WinQueryAnchorBlock(a), hab);
    EXPECT_EQ(WinQueryWindowUShort(a, QWS_ID), 10);
}

TEST_F(WindowTest, CallsOnHandlesThatNameNoWindowFailQuietly) {
    const HWND bogus = 0x7fff0001;
    SWP swp;
    // Starts non-empty, so that the empty string expected below proves the failing query wrote a
    // terminator into the buffer.
    char text[8] = "x";
    EXPECT_EQ(WinQueryWindow(bogus, QW_PARENT), NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(NULLHANDLE, 257), NULLHANDLE);
    EXPECT_EQ(WinSendMsg(bogus, WM_USER, nullptr, nullptr), nullptr);
    EXPECT_FALSE(WinPostMsg(bogus, WM_USER, nullptr, nullptr));
    EXPECT_FALSE(WinQueryWindowPos(bogus, &swp));
    EXPECT_EQ(WinQueryWindowText(bogus, sizeof text, text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(WinDestroyWindow(bogus));
}

TEST_F(WindowTest, AWindowWhoseCreateAnswersTrueIsNotCreated) {
    ASSERT_TRUE(WinRegisterClass(hab, "Refusing", refusingProc, 0, 0));
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "Refusing", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr,
                                nullptr);
    EXPECT_EQ(hwnd, NULLHANDLE);
    // A refused window must leave nothing behind in the desktop's list either, not just return a
    // null handle.
    EXPECT_TRUE(pm::driver::topLevelWindows().empty());
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1,
                              nullptr, nullptr),
              NULLHANDLE);
}

TEST_F(WindowTest, TextIsCopiedAndTruncatedToTheBuffer) {
    HWND hwnd = make(HWND_DESKTOP, 1);
    std::string text = "Quintelbarrow";
    ASSERT_TRUE(WinSetWindowText(hwnd, text.c_str()));
    // Changing the caller's string after the call would show up in the queries below if the window
    // had kept the pointer instead of a copy.
    text.assign("changed");
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 13);
    // Six bytes hold five characters and the terminator, so "Quintelbarrow" is cut to "Quint" and
    // the returned count, 5, leaves the terminator out.
    char small[6];
    EXPECT_EQ(WinQueryWindowText(hwnd, sizeof small, small), 5);
    EXPECT_STREQ(small, "Quint");
    EXPECT_EQ(pm::driver::windowText(hwnd), "Quintelbarrow");
    // A null text is accepted and clears the window's text.
    ASSERT_TRUE(WinSetWindowText(hwnd, nullptr));
    EXPECT_EQ(pm::driver::windowText(hwnd), "");
}

TEST_F(WindowTest, WindowWordsHoldWhatTheClassReserved) {
    HWND hwnd = make(HWND_DESKTOP, 1);
    int value = 0;
    EXPECT_TRUE(WinSetWindowPtr(hwnd, QWL_USER, &value));
    EXPECT_EQ(WinQueryWindowPtr(hwnd, QWL_USER), &value);
    EXPECT_TRUE(WinSetWindowULong(hwnd, 4, 0xCAFE));
    EXPECT_EQ(WinQueryWindowULong(hwnd, 4), 0xCAFEu);
    EXPECT_FALSE(WinSetWindowULong(hwnd, 8, 1));  // beyond the 8 bytes reserved
    EXPECT_TRUE(WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE);
}

TEST_F(WindowTest, PresentationParametersAreInheritedByChildrenUnlessAsked) {
    HWND parent = make(HWND_DESKTOP, 1);
    HWND child = make(parent, 2);
    static const char font[] = "10.Helv";
    // sizeof counts the terminator, so 8 bytes are stored for "10.Helv"; the inherited query must
    // return the same 8.
    ASSERT_TRUE(WinSetPresParam(parent, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font)));
    char buffer[32] = {};
    ULONG found = 0;
    EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, 0, &found, sizeof buffer, buffer, 0), sizeof font);
    EXPECT_STREQ(buffer, "10.Helv");
    EXPECT_EQ(found, PP_FONTNAMESIZE);
    // The child has no font of its own, and with QPF_NOINHERIT the parent isn't asked, so the
    // length is 0.
    EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, 0, &found, sizeof buffer, buffer, QPF_NOINHERIT), 0u);

    LONG red = RGB_RED;
    ASSERT_TRUE(WinSetPresParam(child, PP_FOREGROUNDCOLOR, sizeof red, &red));
    LONG color = 0;
    // Two ids are asked for in one call. The background colour is set nowhere, so the second id
    // answers, and found tells the caller which of the two it was.
    EXPECT_EQ(
        WinQueryPresParam(child, PP_BACKGROUNDCOLOR, PP_FOREGROUNDCOLOR, &found, sizeof color, &color, 0),
        sizeof color);
    EXPECT_EQ(found, PP_FOREGROUNDCOLOR);
    EXPECT_EQ(color, RGB_RED);
    // Inheritance goes from parent to child only: the colour set on the child stays unseen from
    // the parent. The id's out pointer may be null.
    EXPECT_EQ(WinQueryPresParam(parent, PP_FOREGROUNDCOLOR, 0, nullptr, sizeof color, &color, 0), 0u);
}

TEST_F(WindowTest, OnlyTheFlagsPassedTakeEffect) {
    HWND a = make(HWND_DESKTOP, 1);
    HWND b = make(HWND_DESKTOP, 2);  // in front of a
    struct Case {
        ULONG fl;
        LONG x, y, cx, cy;
        bool aInFront;
    };
    // Each row makes the same call with 5, 6, 30, 40 and HWND_TOP and differs only in the flag.
    // The window isn't reset between rows, so each row's expected values include what the earlier
    // ones changed: the third still has x 5, y 6 from the second. Reordering the rows would break
    // them.
    const Case cases[] = {
        {0, 0, 0, 10, 10, false},
        {SWP_MOVE, 5, 6, 10, 10, false},
        {SWP_SIZE, 5, 6, 30, 40, false},
        {SWP_ZORDER, 5, 6, 30, 40, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WinSetWindowPos(a, HWND_TOP, 5, 6, 30, 40, c.fl));
        SWP swp;
        ASSERT_TRUE(WinQueryWindowPos(a, &swp));
        EXPECT_EQ(swp.x, c.x) << c.fl;
        EXPECT_EQ(swp.y, c.y) << c.fl;
        EXPECT_EQ(swp.cx, c.cx) << c.fl;
        EXPECT_EQ(swp.cy, c.cy) << c.fl;
        EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP) == a, c.aInFront) << c.fl;
    }
    // The zeros for position and size are ignored, since only SWP_ZORDER is passed.
    ASSERT_TRUE(WinSetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), b);
    ASSERT_TRUE(WinSetWindowPos(a, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE));
    EXPECT_FALSE(WinIsWindowVisible(a));
    ASSERT_TRUE(WinShowWindow(a, TRUE));
    EXPECT_TRUE(WinIsWindowVisible(a));
}

TEST_F(WindowTest, MinimiseAndRestoreKeepThePosition) {
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Min", 0, NULLHANDLE, 0, nullptr);
    // Activated here so that the loss of activation through minimising can be seen below.
    ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 20, 30, 200, 100, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    // Minimising with an insert-behind window and no SWP_ZORDER changes neither
    // the order nor the position.
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_MINIMIZE));
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    // Still 20 and 200, not the zeros passed along with SWP_MINIMIZE.
    EXPECT_EQ(swp.x, 20);
    EXPECT_EQ(swp.cx, 200);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), frame);
    EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), frame);
    ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE));
    ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

TEST_F(WindowTest, ScreenSizeIsTheHeadlessDesktops) {
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
}

TEST_F(WindowTest, WindowFromPointFindsTheFrontmostVisibleWindowThere) {
    // A top level at (100,100) 200x100 with two overlapping children, the
    // later in front, and a grandchild inside the front one; a hidden child
    // over all of them is passed over.
    HWND top = WinCreateWindow(HWND_DESKTOP, "Plain", "", WS_VISIBLE, 100, 100, 200, 100, NULLHANDLE,
                               HWND_TOP, 1, nullptr, nullptr);
    // In top's coordinates, back covers x 0 to 119 and y 0 to 79, front x 60 to 159 and y 20 to
    // 79, and inner, shifted by front's origin, x 70 to 89 and y 30 to 49.
    HWND back = WinCreateWindow(top, "Plain", "", WS_VISIBLE, 0, 0, 120, 80, NULLHANDLE, HWND_TOP, 10,
                                nullptr, nullptr);
    HWND front = WinCreateWindow(top, "Plain", "", WS_VISIBLE, 60, 20, 100, 60, NULLHANDLE, HWND_TOP, 11,
                                 nullptr, nullptr);
    HWND inner = WinCreateWindow(front, "Plain", "", WS_VISIBLE, 10, 10, 20, 20, NULLHANDLE, HWND_TOP, 12,
                                 nullptr, nullptr);
    // Created last and as large as top, so it would win every lookup inside top if hidden windows
    // counted.
    WinCreateWindow(top, "Plain", "", 0, 0, 0, 200, 100, NULLHANDLE, HWND_TOP, 13, nullptr, nullptr);

    // Points are relative to the window searched. The right edge is exclusive, so x 200 misses a
    // window 200 wide. From the desktop, (175,135) less top's origin (100,100) is (75,35), inside
    // inner; with children FALSE the search stops at direct children and gives top. Where no child
    // matches, the searched window itself is the answer.
    struct Case {
        HWND in;
        POINTL at;
        BOOL children;
        HWND expected;
    } cases[] = {
        {top, {5, 5}, FALSE, back},
        {top, {70, 30}, FALSE, front},  // overlap: the front one
        {top, {75, 35}, FALSE, front},
        {top, {75, 35}, TRUE, inner},
        {top, {190, 90}, TRUE, top},
        {top, {200, 50}, TRUE, NULLHANDLE},
        {top, {-1, 50}, TRUE, NULLHANDLE},
        {HWND_DESKTOP, {175, 135}, TRUE, inner},
        {HWND_DESKTOP, {175, 135}, FALSE, top},
        {HWND_DESKTOP, {5, 5}, TRUE, HWND_DESKTOP},
    };
    for (Case& c : cases) {
        EXPECT_EQ(WinWindowFromPoint(c.in, &c.at, c.children), c.expected)
            << "at " << c.at.x << "," << c.at.y << " children " << c.children;
    }
    EXPECT_EQ(WinWindowFromPoint(top, nullptr, TRUE), NULLHANDLE);
    // Hiding front takes inner out of the search too, although inner's own style is still visible,
    // so the point falls through to back.
    ASSERT_TRUE(WinShowWindow(front, FALSE));
    POINTL p{75, 35};
    EXPECT_EQ(WinWindowFromPoint(top, &p, TRUE), back);
}

}  // namespace
