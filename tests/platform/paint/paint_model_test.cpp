// The paint model: invalid regions become one WM_PAINT per window when the
// queue is otherwise empty, WinUpdateWindow paints at once, clipping keeps a
// window off what covers it, presentation parameters repaint, and windows
// that are not showing never paint.
#include <algorithm>
#include <vector>

#include "pmctl.h"
#include "testdesktop.h"

namespace {

// Tests when windows are asked to paint and what they then show. Two window procedures write the
// messages of interest to one shared log: one fills its window with a plain colour, the other
// notes the request and never begins a paint. A typical test creates windows, settles them so that
// the log is empty and nothing is pending, invalidates something, and runs the queue until it is
// idle. It then compares the log, the update rectangle or the window's pixels with what the paint
// model promises.
struct Event {
    HWND hwnd;
    ULONG msg;
    RECTL update{};  // WM_PAINT: what WinBeginPaint handed out
};
// Holds the messages of different windows in order of arrival; messagesOf picks out those of one
// window.
std::vector<Event> gEvents;
LONG gFill = 0x00FF0000;

// Logs what it receives; paints its invalid region in gFill.
MRESULT EXPENTRY paintedProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT: {
            RECTL update{};
            // Beginning and ending the paint is what makes the region valid again; without it the
            // window would still need painting.
            HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
            // Switches the space to RGB values, so the fill colours below are read as 0x00RRGGBB
            // and not as colour indexes.
            GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
            RECTL all;
            WinQueryWindowRect(hwnd, &all);
            // The window word holds the window's own colour. 0 counts as none given, so a child
            // created with colour 0 is filled with gFill, not with black.
            ULONG own = WinQueryWindowULong(hwnd, QWL_USER);
            // Fills the whole window even when only a part is invalid; the presentation space
            // keeps the drawing inside the update region.
            WinFillRect(hps, &all, own != 0 ? static_cast<LONG>(own) : gFill);
            WinEndPaint(hps);
            gEvents.push_back({hwnd, msg, update});
            return nullptr;
        }
        case WM_USER:
            gEvents.push_back({hwnd, msg});
            return nullptr;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Never calls WinBeginPaint.
MRESULT EXPENTRY lazyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        gEvents.push_back({hwnd, msg});
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PaintModelTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The log and the colour are globals that outlive a test, so both are reset here.
        gEvents.clear();
        gFill = 0x00FF0000;
        // The 4 bytes of window data make room for the colour at QWL_USER; Lazy windows store
        // nothing and ask for none.
        ASSERT_TRUE(WinRegisterClass(hab, "Painted", paintedProc, 0, 4));
        ASSERT_TRUE(WinRegisterClass(hab, "Lazy", lazyProc, 0, 0));
    }

    // Pass 0 as the style to get a window that is not showing.
    HWND top(ULONG style = WS_VISIBLE, LONG cx = 100, LONG cy = 80) {
        return WinCreateWindow(HWND_DESKTOP, "Painted", "", style, 10, 10, cx, cy, NULLHANDLE, HWND_TOP, 1,
                               nullptr, nullptr);
    }
    static HWND child(HWND parent, ULONG style, LONG x, LONG y, LONG cx, LONG cy, LONG colour) {
        HWND hwnd = WinCreateWindow(parent, "Painted", "", style, x, y, cx, cy, parent, HWND_TOP, 2, nullptr,
                                    nullptr);
        // Stored before the queue runs, so the window's first WM_PAINT already finds its colour.
        WinSetWindowULong(hwnd, QWL_USER, static_cast<ULONG>(colour));
        return hwnd;
    }
    static std::vector<ULONG> messagesOf(HWND hwnd) {
        std::vector<ULONG> out;
        for (const Event& e : gEvents) {
            if (e.hwnd == hwnd) {
                out.push_back(e.msg);
            }
        }
        return out;
    }
    // Lets the paints caused by creating the windows happen and then forgets them, so that what is
    // logged afterwards comes from the test's own steps.
    static void settle() {
        ASSERT_TRUE(pm::driver::runUntilIdle());
        gEvents.clear();
    }
};

TEST_F(PaintModelTest, InvalidatingMakesOneWmPaintPerWindowAfterThePostedMessages) {
    HWND a = top();
    HWND b = top();
    settle();
    RECTL r1{0, 0, 10, 10};
    RECTL r2{30, 20, 40, 30};
    WinInvalidateRect(a, &r1, FALSE);
    WinInvalidateRect(a, &r2, FALSE);
    WinInvalidateRect(b, nullptr, FALSE);
    // Posted after the invalidations but expected first in the log, because WM_PAINT waits until
    // no posted message is left.
    WinPostMsg(a, WM_USER, nullptr, nullptr);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(messagesOf(a), (std::vector<ULONG>{WM_USER, WM_PAINT}));
    EXPECT_EQ(messagesOf(b), (std::vector<ULONG>{WM_PAINT}));
    // The one WM_PAINT covers both rectangles.
    for (const Event& e : gEvents) {
        // The update rectangle is the bounding box: (0, 0) to (10, 10) and (30, 20) to (40, 30)
        // together give (0, 0) to (40, 30).
        if (e.hwnd == a && e.msg == WM_PAINT) {
            EXPECT_EQ(e.update.xLeft, 0);
            EXPECT_EQ(e.update.yBottom, 0);
            EXPECT_EQ(e.update.xRight, 40);
            EXPECT_EQ(e.update.yTop, 30);
        }
    }
    // Painted means valid: nothing more comes.
    gEvents.clear();
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(PaintModelTest, WinUpdateWindowPaintsAtOnceWithItsChildren) {
    HWND parent = top();
    HWND inner = child(parent, WS_VISIBLE, 10, 10, 20, 20, 0x000000FF);
    settle();
    // TRUE makes the children invalid as well, which is why the inner window has to paint too.
    WinInvalidateRect(parent, nullptr, TRUE);
    EXPECT_TRUE(gEvents.empty());
    // The queue is not run before the checks, so the paints in the log can only come from this
    // call.
    ASSERT_TRUE(WinUpdateWindow(parent));
    EXPECT_EQ(messagesOf(parent), (std::vector<ULONG>{WM_PAINT}));
    EXPECT_EQ(messagesOf(inner), (std::vector<ULONG>{WM_PAINT}));
    QMSG q;
    // A WM_PAINT still waiting here would mean that a window is painted a second time.
    EXPECT_FALSE(WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_NOREMOVE));
}

TEST_F(PaintModelTest, AWindowIsNotPaintedWhereASiblingInFrontCoversIt) {
    HWND parent = top(WS_VISIBLE | WS_CLIPCHILDREN);
    WinSetWindowULong(parent, QWL_USER, 0x0000FF00);
    // Spans 0 to 60 both ways, while the front window spans x 30 to 90 and y 30 to 70, so they
    // overlap from 30 to 60. WS_CLIPSIBLINGS keeps this window's fill out of that part.
    HWND back = child(parent, WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 60, 60, 0x00FF0000);
    HWND front = child(parent, WS_VISIBLE, 30, 30, 60, 40, 0x000000FF);
    settle();
    WinInvalidateRect(back, nullptr, FALSE);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(messagesOf(back), (std::vector<ULONG>{WM_PAINT}));
    EXPECT_TRUE(messagesOf(front).empty());
    // Of the points checked, (10, 10) is in the back window only, (40, 40) in both children, and
    // (70, 10) in neither: right of the back window and below the front one.
    pm::driver::Image image = pm::driver::windowImage(parent);
    // Rows count from the top of the 80-pixel window.
    EXPECT_EQ(image.at(10, 79 - 10), 0x00FF0000u);  // the back window's own part
    EXPECT_EQ(image.at(40, 79 - 40), 0x000000FFu);  // under the front window: still the front one
    EXPECT_EQ(image.at(70, 79 - 10), 0x0000FF00u);  // the parent, beside both
}

TEST_F(PaintModelTest, APresentationParameterPaintsTheWindowAndWhatInheritsIt) {
    HWND parent = top();
    HWND text = WinCreateWindow(parent, WC_STATIC, "Hello", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP, 0, 0,
                                100, 20, parent, HWND_TOP, 3, nullptr, nullptr);
    settle();
    // Lists each colour but the background grey once, in the order found. A single entry therefore
    // also shows that the text has no in-between shades.
    auto inkOf = [&] {
        pm::driver::Image image = pm::driver::windowImage(text);
        std::vector<std::uint32_t> colours;
        for (std::uint32_t p : image.pixels) {
            if (p != 0x00CCCCCC && std::find(colours.begin(), colours.end(), p) == colours.end()) {
                colours.push_back(p);
            }
        }
        return colours;
    };
    EXPECT_EQ(inkOf(), std::vector<std::uint32_t>{0x00000000});  // black text on the dialog's grey
    LONG green = 0x0000FF00;
    // Set on the parent only; the static has no colour of its own, so it must both take this one
    // and repaint.
    ASSERT_TRUE(WinSetPresParam(parent, PP_FOREGROUNDCOLOR, sizeof green, &green));
    EXPECT_EQ(messagesOf(parent), std::vector<ULONG>{});  // not yet: when the queue is idle
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(messagesOf(parent), (std::vector<ULONG>{WM_PAINT}));
    EXPECT_EQ(inkOf(), std::vector<std::uint32_t>{0x0000FF00});  // the static inherits the colour
}

TEST_F(PaintModelTest, AWindowThatIsNotShowingNeverPaints) {
    HWND hidden = top(0);
    HWND parent = top();
    HWND inner = child(parent, WS_VISIBLE, 0, 0, 10, 10, 0);
    settle();
    WinInvalidateRect(hidden, nullptr, FALSE);
    // The inner window keeps its own WS_VISIBLE style, but with its parent hidden it does not
    // show, so invalidating it must not lead to a paint.
    WinShowWindow(parent, FALSE);
    WinInvalidateRect(inner, nullptr, FALSE);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_TRUE(gEvents.empty());
    // Showing it again paints it, children included.
    WinShowWindow(parent, TRUE);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_EQ(messagesOf(parent), (std::vector<ULONG>{WM_PAINT}));
    EXPECT_EQ(messagesOf(inner), (std::vector<ULONG>{WM_PAINT}));
    // A minimised frame paints nothing either.
    ULONG flags = FCF_TITLEBAR | FCF_MINBUTTON;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Painted", "Frame", 0, NULLHANDLE, 0, nullptr);
    // The frame is created without a shell position, so it is given its size here; otherwise there
    // would be no client area to paint.
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 200, 100, SWP_SIZE | SWP_SHOW);
    settle();
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    WinInvalidateRect(client, nullptr, FALSE);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // Only the client is checked, because it is the window whose procedure writes to the log.
    EXPECT_TRUE(messagesOf(client).empty());
}

TEST_F(PaintModelTest, AWindowThatDoesNotPaintIsAskedOnceNotForever) {
    HWND lazy = WinCreateWindow(HWND_DESKTOP, "Lazy", "", WS_VISIBLE, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1,
                                nullptr, nullptr);
    // The region is still invalid after the request, as the procedure never begins a paint, yet
    // the queue has to come to rest.
    ASSERT_TRUE(pm::driver::runUntilIdle(100));
    EXPECT_EQ(messagesOf(lazy), (std::vector<ULONG>{WM_PAINT}));
    // Asked again for new pixels only.
    WinInvalidateRect(lazy, nullptr, FALSE);
    ASSERT_TRUE(pm::driver::runUntilIdle(100));
    EXPECT_EQ(messagesOf(lazy), (std::vector<ULONG>{WM_PAINT, WM_PAINT}));
}

TEST_F(PaintModelTest, SelectingAListBoxRowMakesOnlyTheRowsThatChangedInvalid) {
    HWND parent = top(WS_VISIBLE, 200, 200);
    HWND list = WinCreateWindow(parent, WC_LISTBOX, nullptr, WS_VISIBLE, 0, 0, 200, 200, parent, HWND_TOP, 4,
                                nullptr, nullptr);
    for (PCSZ row : {"zero", "one", "two", "three", "four"}) {
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row));
    }
    // Selected before settling, so that the later selection changes two rows: row 1 loses its
    // highlight and row 3 gains it.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    settle();
    RECTL update{};
    EXPECT_FALSE(WinQueryUpdateRect(list, &update));
    // The queue is not run after this, so the invalid region is still there to be queried.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE));
    ASSERT_TRUE(WinQueryUpdateRect(list, &update));
    // Rows 1 to 3 at most, from the top down: never the rows above or below.
    FONTMETRICS fm{};
    HPS hps = WinGetPS(list);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    LONG rowHeight = fm.lMaxBaselineExt;
    LONG top = 200 - 2;  // inside the border
    // Rows count from 0 at the top, so row 1 begins one row height down and row 3 ends four down.
    // With a height of 12, the region must lie between 198 - 12 = 186 and 198 - 48 = 150, at most
    // 36 high.
    EXPECT_LE(update.yTop, top - rowHeight);
    EXPECT_GE(update.yBottom, top - 4 * rowHeight);
    EXPECT_LE(update.yTop - update.yBottom, 3 * rowHeight);
}

}  // namespace
