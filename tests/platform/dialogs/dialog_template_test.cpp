// From template to windows: the frame and its controls, positions in
// pixels, ids, presentation parameters, WM_INITDLG and the initial focus,
// and the calls that work a dialog's controls by id.
#include <cstring>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "msglog.h"

namespace {

using dlgtest::kButtonFont;
using dlgtest::kDialogFont;
using dlgtest::kTestModule;
using testsupport::kSent;

// The ids 920 to 922 keep clear of 900 and 901, which dialog_keys_test.cpp registers under the
// same module handle.
constexpr ULONG IDD_LAYOUT = 920;
constexpr ULONG IDD_HIDDEN = 921;
constexpr ULONG IDD_BROKEN = 922;
constexpr ULONG ID_FIRST = 602;
constexpr ULONG ID_SECOND = 603;

// A named object because the presentation parameter holds a pointer to its value. The 4 in the
// entry below is that value's size in bytes.
constexpr LONG kRed = RGB_RED;
constexpr PRESPARAMDEF kRedText[] = {{PP_FOREGROUNDCOLOR, 4, &kRed}};

// Only the label carries a colour and only Ok a font of its own, so the fields show what a control
// takes from the frame. Coordinates are dialog units, and both fields are tab stops, the first one
// listed first.
constexpr DLGITEMDEF kLayoutItems[] = {
    {WC_STATIC, DID_NONE, "Label:", 5, 21, 40, 8, WS_VISIBLE | SS_TEXT, kRedText, 1},
    {WC_ENTRYFIELD, ID_FIRST, "", 50, 21, 100, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN, nullptr, 0},
    {WC_ENTRYFIELD, ID_SECOND, "", 50, 40, 100, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN, nullptr, 0},
    {WC_BUTTON, DID_OK, "~Ok", 6, 4, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButtonFont, 1},
};
constexpr DLGTEMPLATEDEF kLayout{IDD_LAYOUT,
                                 "Layout",
                                 17,
                                 24,
                                 335,
                                 120,
                                 WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_SCREENALIGN,
                                 FCF_TITLEBAR | FCF_SYSMENU,
                                 kDialogFont,
                                 1,
                                 kLayoutItems,
                                 4};
// The same without WS_VISIBLE.
constexpr DLGTEMPLATEDEF kHidden{IDD_HIDDEN,   "Hidden",     17,      24, 335,          120,
                                 FS_DLGBORDER, FCF_TITLEBAR, nullptr, 0,  kLayoutItems, 4};
// Only the second item is bad. The frame and the button are valid by themselves, so a load that
// passed over the failure would leave a top-level window for the test to find.
constexpr DLGITEMDEF kBrokenItems[] = {
    {WC_BUTTON, DID_OK, "~Ok", 6, 4, 40, 14, WS_VISIBLE | BS_PUSHBUTTON, nullptr, 0},
    {"NoSuchClass", 700, "", 6, 20, 40, 14, WS_VISIBLE, nullptr, 0},
};
constexpr DLGTEMPLATEDEF kBroken{
    IDD_BROKEN, "Broken", 0, 0, 100, 50, WS_VISIBLE | FS_DLGBORDER, 0, nullptr, 0, kBrokenItems, 2};
// The entries point at the templates, which therefore need static storage. SetUp passes the number
// of entries as a literal 3, so a template added here must be counted there too.
constexpr PMRESOURCE kResources[] = {
    {RT_DIALOG, IDD_LAYOUT, &kLayout, 0},
    {RT_DIALOG, IDD_HIDDEN, &kHidden, 0},
    {RT_DIALOG, IDD_BROKEN, &kBroken, 0},
};

// What the dialog procedure saw at WM_INITDLG.
struct InitSeen {
    // Holds what reached the procedure, unless a test narrows it with only() before it loads the
    // dialog.
    testsupport::MessageLog log;
    bool childrenExisted = false;
    // Starts as true, the failing answer, so a WM_INITDLG that never arrives cannot pass for a
    // hidden dialog. childrenExisted starts as false for the same reason.
    bool wasVisible = true;
    HWND focusOffered = NULLHANDLE;
    PVOID createParams = nullptr;
    bool takeFocus = false;  // set the focus to the second field and answer TRUE
};
// Global because the dialog procedure is a plain function with no way to reach the fixture.
InitSeen gInit;

// Records each message before acting on it, then leaves it to the default processing, except for a
// WM_INITDLG where the test asked to take the focus.
MRESULT EXPENTRY layoutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    gInit.log.record(hwnd, msg, mp1, mp2);
    if (msg == WM_INITDLG) {
        // Looked up during the message itself: after the load the controls would be there whatever
        // the order had been.
        gInit.childrenExisted = WinWindowFromID(hwnd, ID_FIRST) != NULLHANDLE &&
                                WinWindowFromID(hwnd, ID_SECOND) != NULLHANDLE &&
                                WinWindowFromID(hwnd, DID_OK) != NULLHANDLE;
        gInit.wasVisible = WinIsWindowVisible(hwnd) != FALSE;
        gInit.focusOffered = HWNDFROMMP(mp1);
        gInit.createParams = mp2;
        if (gInit.takeFocus) {
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, ID_SECOND));
            // TRUE tells the platform that the procedure has set the focus, so it must not move it
            // to the control offered in mp1.
            return MRFROMSHORT(TRUE);
        }
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DialogTemplateTest : public dlgtest::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Static, so the templates are registered once per process and the result is kept. If it
        // failed, each later test stops at the assertion too.
        static const bool registered = PmRegisterResources(kTestModule, kResources, 3) != 0;
        ASSERT_TRUE(registered);
        gInit.log.clear();
        // Also puts takeFocus back to false, so a test has to set it after SetUp and before its
        // load.
        gInit = InitSeen{};
    }
    // Creates the dialog without running its modal loop, so a test can examine it at once. params
    // reaches the procedure as mp2 of WM_INITDLG.
    HWND load(ULONG id = IDD_LAYOUT, PVOID params = nullptr) {
        return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, layoutDlgProc, kTestModule, id, params);
    }
    // In pixels from the parent's lower left corner. For a control the parent is the frame, border
    // included, which is why the expected values below add the border.
    static SWP position(HWND hwnd) {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return swp;
    }
    // Flags of 0 let the query go up to the owner's parameters, so an inherited font is found as
    // well. With none found the result stays empty.
    static std::string font(HWND hwnd) {
        char name[32] = "";
        WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof name, name, 0);
        return name;
    }
};

TEST_F(DialogTemplateTest, PositionsAndSizesAreDialogUnitsOfTwoPixels) {
    HWND dlg = load();
    ASSERT_NE(dlg, NULLHANDLE);
    // The template's 335 x 120 units are the area inside the frame: the
    // dialog border (3 pixels) goes round it and the title bar (18) above.
    SWP frame = position(dlg);
    // The origin 17, 24 doubles to 34, 48 and is the frame's own corner, with no border added. The
    // size comes to 676 x 264.
    EXPECT_EQ((std::vector<LONG>{frame.x, frame.y, frame.cx, frame.cy}),
              (std::vector<LONG>{34, 48, 3 + 670 + 3, 3 + 240 + 18 + 3}));
    // The controls count from that area's lower left corner.
    SWP field = position(WinWindowFromID(dlg, ID_FIRST));
    // 50, 21 units are 100, 42 pixels, and the border moves them to 103, 45. The size 100 x 8 only
    // doubles.
    EXPECT_EQ((std::vector<LONG>{field.x, field.y, field.cx, field.cy}),
              (std::vector<LONG>{3 + 100, 3 + 42, 200, 16}));
    SWP ok = position(WinWindowFromID(dlg, DID_OK));
    EXPECT_EQ((std::vector<LONG>{ok.x, ok.y, ok.cx, ok.cy}), (std::vector<LONG>{3 + 12, 3 + 8, 80, 28}));
}

TEST_F(DialogTemplateTest, TheAreaInsideTheFrameIsTheTemplatesSizeForEveryBorderAndFrameControl) {
    const struct {
        const char* what;
        ULONG style;
        ULONG flags;
        LONG border;
        LONG top;  // above the area, under the top border
    } cases[] = {
        {"a dialog border and a title bar", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 3, 18},
        {"only a system menu", FS_DLGBORDER, FCF_SYSMENU, 3, 18},
        {"a size border, no frame controls", FS_SIZEBORDER, 0, 4, 0},
        {"a thin border", FS_BORDER, FCF_TITLEBAR, 1, 18},
        {"no border at all", 0, 0, 0, 0},
    };
    // In a 100 x 50 area the button starts at 0, 0 and the text ends at 90 + 10, 40 + 10, so
    // together they touch opposite corners.
    constexpr DLGITEMDEF kCorners[] = {
        {WC_BUTTON, DID_OK, "~Ok", 0, 0, 10, 10, WS_VISIBLE | BS_PUSHBUTTON, nullptr, 0},
        {WC_STATIC, ID_FIRST, "top right", 90, 40, 10, 10, WS_VISIBLE | SS_TEXT, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Passed directly to WinCreateDlg rather than registered, since style and flags change
        // with each case.
        const DLGTEMPLATEDEF t{IDD_LAYOUT, "Corners", 10,      10, 100,      50,
                               c.style,    c.flags,   nullptr, 0,  kCorners, 2};
        HWND dlg = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, &t, nullptr);
        ASSERT_NE(dlg, NULLHANDLE);
        SWP frame = position(dlg);
        // The first case gives 200 + 6 = 206 wide and 100 + 6 + 18 = 124 high.
        EXPECT_EQ((std::vector<LONG>{frame.cx, frame.cy}),
                  (std::vector<LONG>{200 + 2 * c.border, 100 + 2 * c.border + c.top}));
        SWP low = position(WinWindowFromID(dlg, DID_OK));
        EXPECT_EQ((std::vector<LONG>{low.x, low.y}), (std::vector<LONG>{c.border, c.border}));
        // The top right control ends where the title bar (or the border) begins.
        SWP high = position(WinWindowFromID(dlg, ID_FIRST));
        // In the first case the text ends at 3 + 180 + 20 = 203 and 3 + 80 + 20 = 103, which is
        // 206 - 3 and 124 - 3 - 18.
        EXPECT_EQ((std::vector<LONG>{high.x + high.cx, high.y + high.cy}),
                  (std::vector<LONG>{frame.cx - c.border, frame.cy - c.border - c.top}));
        // Cases without FCF_TITLEBAR have no such window and skip this check.
        if (HWND title = WinWindowFromID(dlg, FID_TITLEBAR)) {
            EXPECT_EQ(position(title).y, high.y + high.cy);
        }
        WinDestroyWindow(dlg);
    }
}

TEST_F(DialogTemplateTest, TheFrameCarriesTheTitleAndTheFrameControlsAndOwnsItsControls) {
    HWND dlg = load();
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(pm::driver::className(dlg), std::string(WC_FRAME));
    EXPECT_EQ(pm::driver::windowText(dlg), "Layout");
    HWND title = WinWindowFromID(dlg, FID_TITLEBAR);
    ASSERT_NE(title, NULLHANDLE);
    EXPECT_EQ(pm::driver::windowText(title), "Layout");
    EXPECT_EQ(WinQueryWindowUShort(dlg, QWS_ID), IDD_LAYOUT);
    // The cast gives the braced list a single element type, without which the loop does not
    // compile.
    for (ULONG id : {ID_FIRST, ID_SECOND, static_cast<ULONG>(DID_OK)}) {
        HWND item = WinWindowFromID(dlg, id);
        ASSERT_NE(item, NULLHANDLE) << id;
        EXPECT_EQ(WinQueryWindow(item, QW_PARENT), dlg) << id;
        // The owner matters apart from the parent: controls send their notifications to it.
        EXPECT_EQ(WinQueryWindow(item, QW_OWNER), dlg) << id;
    }
    // The title bar stays in front of the controls.
    EXPECT_EQ(pm::driver::children(dlg).front(), title);
}

TEST_F(DialogTemplateTest, AControlWithoutAnIdGets65535) {
    HWND dlg = load();
    ASSERT_NE(dlg, NULLHANDLE);
    // The template's DID_NONE is kept in a 16-bit window word, so the label is found under 0xFFFF.
    HWND label = WinWindowFromID(dlg, 0xFFFF);
    ASSERT_NE(label, NULLHANDLE);
    EXPECT_EQ(pm::driver::windowText(label), "Label:");
    EXPECT_EQ(WinQueryWindowUShort(label, QWS_ID), 65535);
}

TEST_F(DialogTemplateTest, PresentationParametersOfTheTemplateApplyAndAreInherited) {
    HWND dlg = load();
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(font(dlg), "8.Helv");
    EXPECT_EQ(font(WinWindowFromID(dlg, DID_OK)), "10.Helv");
    EXPECT_EQ(font(WinWindowFromID(dlg, ID_FIRST)), "8.Helv");  // from the frame
    LONG color = 0;
    // QPF_NOINHERIT limits the query to the label itself, so a colour from the frame could not
    // satisfy it. The result is the number of bytes found.
    ULONG found = WinQueryPresParam(WinWindowFromID(dlg, 0xFFFF), PP_FOREGROUNDCOLOR, 0, nullptr,
                                    sizeof color, &color, QPF_NOINHERIT);
    EXPECT_EQ(found, sizeof color);
    EXPECT_EQ(color, RGB_RED);
}

TEST_F(DialogTemplateTest, InitDialogComesAfterTheControlsAndBeforeTheDialogShows) {
    // Set before the load because both messages arrive during it. The handle is known only
    // afterwards, so bind gives it the number 1 used in the expected sequence later.
    gInit.log.only({WM_INITDLG, WM_SHOW});
    int params = 0;
    HWND dlg = load(IDD_LAYOUT, &params);
    ASSERT_NE(dlg, NULLHANDLE);
    gInit.log.bind(1, dlg);
    EXPECT_SEQUENCE(gInit.log, {WM_INITDLG, kSent, 1}, {WM_SHOW, kSent, 1});
    EXPECT_TRUE(gInit.childrenExisted);
    EXPECT_FALSE(gInit.wasVisible);
    EXPECT_EQ(gInit.createParams, &params);
    // Offered the first tab stop, and given it, since the procedure left the
    // focus to the platform.
    EXPECT_EQ(gInit.focusOffered, WinWindowFromID(dlg, ID_FIRST));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, ID_FIRST));
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);
}

TEST_F(DialogTemplateTest, AProcedureThatSetsTheFocusItselfKeepsIt) {
    gInit.takeFocus = true;
    HWND dlg = load();
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, ID_SECOND));
}

TEST_F(DialogTemplateTest, AHiddenTemplateShowsWhenItRunsWithItsInitialFocus) {
    HWND dlg = load(IDD_HIDDEN);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    HWND focusWhileRunning = NULLHANDLE;
    bool visibleWhileRunning = false;
    // Queued first because WinProcessDlg returns only when the dialog has ended. The Esc ends it;
    // without that the loop would stall and TearDown would fail the test.
    pm::driver::whenIdle([&] {
        focusWhileRunning = WinQueryFocus(HWND_DESKTOP);
        visibleWhileRunning = WinIsWindowVisible(dlg) != FALSE;
        pm::driver::pressVirtualKey(VK_ESC);
    });
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL));
    EXPECT_TRUE(visibleWhileRunning);
    EXPECT_EQ(focusWhileRunning, WinWindowFromID(dlg, ID_FIRST));
}

TEST_F(DialogTemplateTest, WhatCannotBeMadeIsNotMade) {
    // No template is registered under 4711. Loading reports that as a null handle, while the modal
    // call reports DID_ERROR.
    EXPECT_EQ(load(4711), NULLHANDLE);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, layoutDlgProc, kTestModule, 4711, nullptr),
              static_cast<ULONG>(DID_ERROR));
    // A control of an unknown class: no dialog, and nothing left behind.
    EXPECT_EQ(load(IDD_BROKEN), NULLHANDLE);
    EXPECT_TRUE(pm::driver::topLevelWindows().empty());
}

TEST_F(DialogTemplateTest, ItemTextsAreSetAndReadById) {
    HWND dlg = load();
    ASSERT_NE(dlg, NULLHANDLE);
    ASSERT_TRUE(WinSetDlgItemText(dlg, ID_FIRST, "abcdef"));
    char buffer[4];
    // Filled with x so that the terminator in the result has to come from the call.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(WinQueryDlgItemText(dlg, ID_FIRST, sizeof buffer, buffer), 3u);  // cut to the buffer
    EXPECT_STREQ(buffer, "abc");
    char whole[16];
    EXPECT_EQ(WinQueryDlgItemText(dlg, ID_FIRST, sizeof whole, whole), 6u);
    EXPECT_STREQ(whole, "abcdef");
    // The buffer still holds "abcdef" here, so the empty string afterwards shows that a missing
    // control clears it.
    EXPECT_EQ(WinQueryDlgItemText(dlg, 4711, sizeof whole, whole), 0u);
    EXPECT_STREQ(whole, "");
    EXPECT_FALSE(WinSetDlgItemText(dlg, 4711, "x"));
    EXPECT_EQ(WinSendDlgItemMsg(dlg, 4711, EM_QUERYSEL, nullptr, nullptr), nullptr);
}

TEST_F(DialogTemplateTest, ItemNumbersAreSetAndReadById) {
    HWND dlg = load();
    ASSERT_NE(dlg, NULLHANDLE);
    struct Case {
        const char* text;
        BOOL fSigned;
        BOOL ok;
        // Read only where ok is TRUE. Unsigned "65535" gives -1, because the same 16 bits are
        // returned through a SHORT.
        SHORT value;
    };
    const Case cases[] = {
        {"25", FALSE, TRUE, 25},      {" 7 ", FALSE, TRUE, 7},    {"-1", TRUE, TRUE, -1},
        {"-1", FALSE, FALSE, 0},      {"65535", FALSE, TRUE, -1}, {"65536", FALSE, FALSE, 0},
        {"32767", TRUE, TRUE, 32767}, {"32768", TRUE, FALSE, 0},  {"-32768", TRUE, TRUE, -32768},
        {"12abc", FALSE, FALSE, 0},   {"", FALSE, FALSE, 0},      {"+3", TRUE, TRUE, 3},
        {"-", TRUE, FALSE, 0},
    };
    for (const Case& c : cases) {
        WinSetDlgItemText(dlg, ID_FIRST, c.text);
        // No row expects 99, so finding it after a failed conversion shows that the output was
        // left untouched.
        SHORT value = 99;
        EXPECT_EQ(WinQueryDlgItemShort(dlg, ID_FIRST, &value, c.fSigned), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 99) << '"' << c.text << '"';
    }
    // The last argument decides how the 16 bits are written out: 0xFFFF is -1 when signed and
    // 65535 when not.
    ASSERT_TRUE(WinSetDlgItemShort(dlg, ID_FIRST, 65535, TRUE));
    EXPECT_EQ(pm::driver::windowText(WinWindowFromID(dlg, ID_FIRST)), "-1");
    ASSERT_TRUE(WinSetDlgItemShort(dlg, ID_FIRST, 65535, FALSE));
    EXPECT_EQ(pm::driver::windowText(WinWindowFromID(dlg, ID_FIRST)), "65535");
}

}  // namespace
