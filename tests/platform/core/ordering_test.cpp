// The ordering guarantees of the window manager, pinned down through the
// message log: creation and destruction, sends, posts, closing and resizing.
#include <thread>

#include "msglog.h"
#include "testdesktop.h"

namespace {

using testsupport::kDefault;
using testsupport::kPosted;
using testsupport::kSent;

testsupport::MessageLog* gLog = nullptr;

// Records first and then always goes on to default processing, so the log shows the order of
// arrival while the default effects, such as closing or passing keys to the owner, still take
// place.
MRESULT EXPENTRY loggingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (gLog != nullptr) {
        gLog->record(hwnd, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class OrderingTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // Set before any window exists, because WM_CREATE arrives while WinCreateWindow is still
        // running.
        gLog = &log;
        ASSERT_TRUE(WinRegisterClass(hab, "LogClass", loggingProc, 0, 0));
        log.only({WM_CREATE, WM_DESTROY, WM_SIZE, WM_CLOSE, WM_USER, WM_USER + 1, WM_USER + 2, WM_CHAR,
                  WM_COMMAND});
    }
    void TearDown() override {
        // The pointer stays set while the base class tears down, so messages handled then still
        // reach the log, which lives as long as the fixture.
        DesktopTest::TearDown();
        gLog = nullptr;
    }

    // The parent is passed as the owner too, which is what lets a child's unhandled keys travel to
    // it. With the default size of 0 by 0 creation brings no WM_SIZE.
    HWND make(HWND parent, ULONG id, LONG cx = 0, LONG cy = 0) {
        return WinCreateWindow(parent, "LogClass", "", WS_VISIBLE, 0, 0, cx, cy, parent, HWND_TOP, id,
                               nullptr, nullptr);
    }

    testsupport::MessageLog log;
};

TEST_F(OrderingTest, CreateIsDeliveredInsideCreationAndSizeFollowsForASizedWindow) {
    HWND plain = make(HWND_DESKTOP, 1);
    // The handle is known only after creation, when WM_CREATE is already recorded; binding the id
    // now still names that earlier entry.
    log.bind(1, plain);
    EXPECT_SEQUENCE(log, {WM_CREATE, kSent, 1});
    log.clear();

    HWND sized = make(HWND_DESKTOP, 2, 40, 30);
    log.bind(2, sized);
    EXPECT_SEQUENCE(log, {WM_CREATE, kSent, 2}, {WM_SIZE, kSent, 2, true, 0, MAKEULONG(40, 30)});
}

TEST_F(OrderingTest, DestroyReachesTheParentBeforeItsChildrenInsideTheCall) {
    HWND parent = make(HWND_DESKTOP, 1);
    HWND first = make(parent, 2);
    HWND second = make(parent, 3);
    // This one hangs under window 2, so its WM_DESTROY is expected after that of 2: the full order
    // is 1, 3, 2, 4.
    HWND grandchild = make(first, 4);
    log.bind(1, parent);
    log.bind(2, first);
    log.bind(3, second);
    log.bind(4, grandchild);
    log.clear();

    ASSERT_TRUE(WinDestroyWindow(parent));
    // Children are destroyed front to back: the newest, created on top, first.
    EXPECT_SEQUENCE(log, {WM_DESTROY, kSent, 1}, {WM_DESTROY, kSent, 3}, {WM_DESTROY, kSent, 2},
                    {WM_DESTROY, kSent, 4});
    EXPECT_FALSE(WinIsWindow(hab, parent));
    EXPECT_FALSE(WinIsWindow(hab, grandchild));
}

TEST_F(OrderingTest, SentMessagesAreHandledBeforeTheCallReturnsAndPostedOnesLaterInOrder) {
    HWND hwnd = make(HWND_DESKTOP, 1);
    log.bind(1, hwnd);
    log.clear();

    WinPostMsg(hwnd, WM_USER, MPFROMLONG(1), nullptr);
    WinPostMsg(hwnd, WM_USER + 1, MPFROMLONG(2), nullptr);
    WinSendMsg(hwnd, WM_USER + 2, MPFROMLONG(3), nullptr);
    // The send came last but is the only entry: the two posts wait in the queue until it is run.
    EXPECT_SEQUENCE(log, {WM_USER + 2, kSent, 1, true, 3, 0});
    log.clear();

    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_SEQUENCE(log, {WM_USER, kPosted, 1, true, 1, 0}, {WM_USER + 1, kPosted, 1, true, 2, 0});
}

TEST_F(OrderingTest, AnotherThreadMayPostButNotSend) {
    HWND hwnd = make(HWND_DESKTOP, 1);
    log.bind(1, hwnd);
    log.clear();
    // Starts as nonzero, so the null checked below must come from the refused send and not from
    // the initial value.
    MRESULT sent = reinterpret_cast<MRESULT>(1);
    BOOL posted = FALSE;
    std::thread other([&] {
        sent = WinSendMsg(hwnd, WM_USER + 2, nullptr, nullptr);
        posted = WinPostMsg(hwnd, WM_USER, MPFROMLONG(9), nullptr);
    });
    // The thread writes sent and posted through references, so they may be read only after the
    // join.
    other.join();
    EXPECT_EQ(sent, nullptr);
    EXPECT_TRUE(posted);
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // Only the post is logged; the refused WM_USER + 2 never reached the window procedure.
    EXPECT_SEQUENCE(log, {WM_USER, kPosted, 1, true, 9, 0});
}

TEST_F(OrderingTest, DefaultCloseEndsTheMessageLoop) {
    HWND hwnd = make(HWND_DESKTOP, 1);
    WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
    WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
    QMSG qmsg;
    int dispatched = 0;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
        // Bounds the loop: if WM_CLOSE did not end it and messages kept coming, the tenth dispatch
        // would fail the test.
        ASSERT_LT(++dispatched, 10);
    }
    // qmsg still holds the message that made WinGetMsg return FALSE. It was not dispatched, so the
    // count is 2: WM_USER and WM_CLOSE.
    EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_QUIT));
    EXPECT_EQ(dispatched, 2);
    EXPECT_FALSE(pm::driver::stalled());
}

TEST_F(OrderingTest, UnhandledKeysTravelToTheOwnerFromDefaultProcessing) {
    HWND owner = make(HWND_DESKTOP, 1);
    HWND child = make(owner, 2);
    log.bind(1, owner);
    log.bind(2, child);
    log.clear();
    WinSendMsg(child, WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0x1E), MPFROM2SHORT('a', 0));
    // The child gets the key first. Its default processing then sends it on to the owner, which
    // kDefault marks in the second entry.
    EXPECT_SEQUENCE(log, {WM_CHAR, kSent, 2}, {WM_CHAR, kSent | kDefault, 1});
}

TEST_F(OrderingTest, ResizingAFrameResizesItsClient) {
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "LogClass", "Sizing", 0, NULLHANDLE, 0, &client);
    ASSERT_NE(client, NULLHANDLE);
    log.bind(1, client);
    log.clear();

    // Width 200 less 4 on each side is 192; height 100 less 4 at top and bottom and 18 for the
    // title is 74.
    ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 0, 0, 200, 100, SWP_SIZE));
    // The client is the frame less a 4-pixel border and an 18-pixel title bar.
    EXPECT_SEQUENCE(log, {WM_SIZE, kSent, 1, true, 0, MAKEULONG(192, 74)});
    log.clear();

    // The position does change, from 0, 0 to 10, 10, but the client keeps its 192 by 74, so no
    // WM_SIZE is due.
    ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 10, 10, 200, 100, SWP_SIZE | SWP_MOVE));
    EXPECT_SEQUENCE(log);  // the same size again: nothing to tell
}

}  // namespace
