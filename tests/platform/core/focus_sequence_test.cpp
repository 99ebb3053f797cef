// The messages of focus and activation as sequences: setting the focus,
// activating another window, hiding and destroying the focused window, a
// modal dialog opening and being dismissed, and choosing a menu item.
//
// Windows A and B are top-level windows of a logging class, each with a
// client (FID_CLIENT) that takes the focus when its window is activated;
// A's client has a second child, a2.
#include "msglog.h"
#include "testdesktop.h"

namespace {

using testsupport::ExpectedMsg;
using testsupport::kDefault;
using testsupport::kPosted;
using testsupport::kSent;

enum Tag { kA = 1, kAClient, kA2, kB, kBClient, kBox, kFrame };

testsupport::MessageLog* gLog = nullptr;

MRESULT EXPENTRY loggingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (gLog != nullptr) {
        gLog->record(hwnd, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// WM_SETFOCUS as the core sends it: mp1 the other window, mp2 gaining.
ExpectedMsg setFocus(int to, HWND other, bool gaining) {
    return {WM_SETFOCUS, kSent, to, true, static_cast<ULONG>(other), gaining ? 1u : 0u};
}
// WM_ACTIVATE: mp1 active or not, mp2 the window itself.
ExpectedMsg activate(int to, HWND self, bool active) {
    return {WM_ACTIVATE, kSent, to, true, active ? 1u : 0u, static_cast<ULONG>(self)};
}

class FocusSequenceTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        gLog = &log;
        ASSERT_TRUE(WinRegisterClass(hab, "Seq", loggingProc, 0, 0));
        a = make(HWND_DESKTOP, 1, 0, 400);
        aClient = make(a, FID_CLIENT);
        a2 = make(a, 2);
        b = make(HWND_DESKTOP, 3, 500, 400);
        bClient = make(b, FID_CLIENT);
        for (auto [tag, hwnd] :
             {std::pair{kA, a}, {kAClient, aClient}, {kA2, a2}, {kB, b}, {kBClient, bClient}}) {
            log.bind(tag, hwnd);
        }
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, aClient));
        log.only({WM_SETFOCUS, WM_ACTIVATE, WM_SHOW, WM_DESTROY, WM_ENABLE, WM_INITDLG, WM_COMMAND});
        log.clear();
    }
    void TearDown() override {
        gLog = nullptr;
        DesktopTest::TearDown();
    }

    HWND make(HWND parent, ULONG id, LONG x = 0, LONG y = 0) {
        return WinCreateWindow(parent, "Seq", "", WS_VISIBLE, x, y, 200, 150, parent, HWND_TOP, id, nullptr,
                               nullptr);
    }

    HWND a = NULLHANDLE, aClient = NULLHANDLE, a2 = NULLHANDLE, b = NULLHANDLE, bClient = NULLHANDLE;
    testsupport::MessageLog log;
};

TEST_F(FocusSequenceTest, FocusInsideOneWindowMovesWithoutActivation) {
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a2));
    EXPECT_SEQUENCE(log, setFocus(kAClient, a2, false), setFocus(kA2, aClient, true));

    log.clear();
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a2));
    EXPECT_SEQUENCE(log);  // already there: nothing
}

// Every way of moving to the other window gives the same order: the focus
// window loses first, then the activation moves, then the new focus gains.
TEST_F(FocusSequenceTest, MovingToAnotherWindowLosesFocusThenActivationMovesThenFocusArrives) {
    struct Way {
        const char* what;
        bool (*move)(HWND b, HWND bClient);
    };
    const Way ways[] = {
        {"WinSetFocus on its client", [](HWND, HWND c) { return WinSetFocus(HWND_DESKTOP, c) != 0; }},
        {"WinSetFocus on the window", [](HWND w, HWND) { return WinSetFocus(HWND_DESKTOP, w) != 0; }},
        {"WinSetActiveWindow", [](HWND w, HWND) { return WinSetActiveWindow(HWND_DESKTOP, w) != 0; }},
        {"WinSetWindowPos with SWP_ACTIVATE",
         [](HWND w, HWND) { return WinSetWindowPos(w, NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE) != 0; }},
        {"a click into it", [](HWND w, HWND) { return pm::driver::click(w, 5, 5); }},
    };
    for (const Way& way : ways) {
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, aClient)) << way.what;
        log.clear();
        ASSERT_TRUE(way.move(b, bClient)) << way.what;
        EXPECT_SEQUENCE(log, setFocus(kAClient, bClient, false), activate(kA, a, false),
                        activate(kB, b, true), setFocus(kBClient, aClient, true))
            << way.what;
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b) << way.what;
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), bClient) << way.what;
        ASSERT_TRUE(pm::driver::runUntilIdle());
    }
}

TEST_F(FocusSequenceTest, ActivationGivesTheFocusBackToTheWindowThatHadItLast) {
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a2));
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, b));
    log.clear();
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, a));
    EXPECT_SEQUENCE(log, setFocus(kBClient, a2, false), activate(kB, b, false), activate(kA, a, true),
                    setFocus(kA2, bClient, true));
}

TEST_F(FocusSequenceTest, HidingTheFocusWindowHandsTheFocusToItsParent) {
    ASSERT_TRUE(WinShowWindow(aClient, FALSE));
    EXPECT_SEQUENCE(log, {WM_SHOW, kSent, kAClient, true, 0, 0}, setFocus(kAClient, a, false),
                    setFocus(kA, aClient, true));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
}

TEST_F(FocusSequenceTest, HidingTheActiveWindowActivatesTheNextOne) {
    ASSERT_TRUE(WinShowWindow(a, FALSE));
    EXPECT_SEQUENCE(log, {WM_SHOW, kSent, kA, true, 0, 0}, setFocus(kAClient, bClient, false),
                    activate(kA, a, false), activate(kB, b, true), setFocus(kBClient, aClient, true));
}

TEST_F(FocusSequenceTest, DestroyingTheFocusWindowHandsTheFocusToItsParentFirst) {
    ASSERT_TRUE(WinDestroyWindow(aClient));
    EXPECT_SEQUENCE(log, setFocus(kAClient, a, false), setFocus(kA, aClient, true),
                    {WM_DESTROY, kSent, kAClient});
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
}

TEST_F(FocusSequenceTest, DestroyingTheActiveWindowMovesFocusAndActivationBeforeItsDestruction) {
    ASSERT_TRUE(WinDestroyWindow(a));
    // A window being destroyed hears that it loses the focus, but is not
    // told of its deactivation any more.
    EXPECT_SEQUENCE(log, setFocus(kAClient, bClient, false), activate(kB, b, true),
                    setFocus(kBClient, aClient, true), {WM_DESTROY, kSent, kA}, {WM_DESTROY, kSent, kA2},
                    {WM_DESTROY, kSent, kAClient});
}

TEST_F(FocusSequenceTest, WhenTheLastWindowGoesNoWindowKeepsFocusOrActivation) {
    ASSERT_TRUE(WinDestroyWindow(b));
    log.clear();
    ASSERT_TRUE(WinShowWindow(a, FALSE));
    EXPECT_SEQUENCE(log, {WM_SHOW, kSent, kA, true, 0, 0}, setFocus(kAClient, NULLHANDLE, false),
                    activate(kA, a, false));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(FocusSequenceTest, TheWindowWithTheCaptureGetsTheMouseWhereverItIs) {
    log.only({WM_BUTTON1DOWN, WM_BUTTON1UP});
    ASSERT_TRUE(pm::driver::clickScreen(510, 410));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_SEQUENCE(log, {WM_BUTTON1DOWN, kPosted, kBClient, true, MAKEULONG(10, 10), 0},
                    {WM_BUTTON1UP, kPosted, kBClient, true, MAKEULONG(10, 10), 0});
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, aClient));
    log.clear();

    // In its own coordinates, even outside it.
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, aClient));
    ASSERT_TRUE(pm::driver::clickScreen(510, 410));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    EXPECT_SEQUENCE(log, {WM_BUTTON1DOWN, kPosted, kAClient, true, MAKEULONG(510, 10), 0},
                    {WM_BUTTON1UP, kPosted, kAClient, true, MAKEULONG(510, 10), 0});
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);

    log.clear();
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, NULLHANDLE));
    ASSERT_TRUE(pm::driver::clickScreen(510, 410));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].hwnd, bClient);
}

// --- a modal dialog ---------------------------------------------------------------

constexpr HMODULE kModule = 0x5EC00001;
constexpr ULONG kDialogId = 600;
constexpr ULONG kMenuId = 601;
constexpr DLGITEMDEF kDialogItems[] = {
    {WC_BUTTON, DID_OK, "~Ok", 10, 10, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, nullptr,
     0},
};
constexpr DLGTEMPLATEDEF kDialog{kDialogId,    "Box",   300, 200,          120, 60, WS_VISIBLE | FS_DLGBORDER,
                                 FCF_TITLEBAR, nullptr, 0,   kDialogItems, 1};
constexpr MENUITEMDEF kFileItems[] = {{"~Open", 31, MIS_TEXT, 0, nullptr, 0}};
constexpr MENUITEMDEF kBarItems[] = {{"~File", 30, MIS_TEXT | MIS_SUBMENU, 0, kFileItems, 1}};
constexpr MENUTEMPLATEDEF kMenu{kMenuId, kBarItems, 1};
constexpr PMRESOURCE kResources[] = {{RT_DIALOG, kDialogId, &kDialog, sizeof kDialog},
                                     {RT_MENU, kMenuId, &kMenu, sizeof kMenu}};

HWND gDialog = NULLHANDLE;

MRESULT EXPENTRY dialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        gDialog = hwnd;
        gLog->bind(kBox, hwnd);
    }
    if (gLog != nullptr) {
        gLog->record(hwnd, msg, mp1, mp2);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(FocusSequenceTest, AModalDialogDisablesItsOwnerAndGivesTheFocusBackWhereItWas) {
    static const bool registered = PmRegisterResources(kModule, kResources, 2) != 0;
    ASSERT_TRUE(registered);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a2));
    log.clear();
    gDialog = NULLHANDLE;
    HWND ok = NULLHANDLE;
    pm::driver::whenIdle([&] {
        ok = WinWindowFromID(gDialog, DID_OK);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ok);
        // While the dialog runs, its owner takes no input.
        EXPECT_FALSE(WinIsWindowEnabled(a));
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), gDialog);
        pm::driver::pressVirtualKey(VK_ESC);
    });
    ULONG result = WinDlgBox(HWND_DESKTOP, aClient, dialogProc, kModule, kDialogId, nullptr);
    EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
    ASSERT_NE(gDialog, NULLHANDLE);
    // The dialog comes up active with the focus on its first tab stop (a
    // button, not in the log); then the loop disables the owner. Esc posts
    // the cancel command; the dismissal enables the owner first, so that it
    // can take the activation back, hides the dialog, and the focus returns
    // to a2 before the dialog is destroyed.
    ASSERT_NE(ok, NULLHANDLE);
    EXPECT_SEQUENCE(log, {WM_INITDLG, kSent, kBox}, {WM_SHOW, kSent, kBox, true, 1, 0},
                    setFocus(kA2, ok, false), activate(kA, a, false), activate(kBox, gDialog, true),
                    {WM_ENABLE, kSent, kA, true, 0, 0}, {WM_COMMAND, kPosted, kBox},
                    {WM_ENABLE, kSent, kA, true, 1, 0}, {WM_SHOW, kSent, kBox, true, 0, 0},
                    activate(kBox, gDialog, false), activate(kA, a, true), setFocus(kA2, ok, true),
                    {WM_DESTROY, kSent, kBox});
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a2);
    EXPECT_TRUE(WinIsWindowEnabled(a));
}

// --- a menu --------------------------------------------------------------------------

TEST_F(FocusSequenceTest, ChoosingAMenuItemPostsItsCommandAndLeavesTheFocusWhereItWas) {
    static const bool registered = PmRegisterResources(kModule, kResources, 2) != 0;
    ASSERT_TRUE(registered);
    HWND client = NULLHANDLE;
    ULONG flags = FCF_TITLEBAR | FCF_MENU;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Seq", "Menus", 0, kModule, kMenuId, &client);
    ASSERT_NE(frame, NULLHANDLE);
    ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 100, 100, 300, 200,
                                SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE));
    log.bind(kFrame, client);
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    log.clear();
    ASSERT_TRUE(pm::driver::chooseMenuItem(frame, "File/Open"));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    // The pop-up takes the focus while it is open and gives it back; the
    // command comes once the menu has closed, posted to the frame, which
    // hands it to its client, saying that the pointer chose it.
    EXPECT_SEQUENCE(log, {WM_SETFOCUS, kSent, kFrame}, {WM_SETFOCUS, kSent, kFrame},
                    {WM_COMMAND, kSent, kFrame, true, 31, MAKEULONG(CMDSRC_MENU, TRUE)});
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].mp2, 0u) << "the client loses the focus to the pop-up";
    EXPECT_EQ(log.entries()[1].mp2, 1u) << "and gains it back";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

}  // namespace
