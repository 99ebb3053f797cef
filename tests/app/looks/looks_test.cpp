// The program's windows as a user sees them, compared with their golden
// images (tests/golden): the main window with entries and a selection, its
// File menu open, the entry dialog in new and change mode, both message
// boxes, the product information and the manual. Each is made from the
// program's own templates and resources.
#include <string>

#include "golden.h"
#include "hkl.h"
#include "messagebox.h"
#include "testdesktop.h"

namespace {

// Until the program's own main window procedure is here: a client that
// makes the list box as the program does and keeps it the client's size.
MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            WinCreateWindow(hwnd, WC_LISTBOX, nullptr,
                            WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL | LS_NOADJUSTPOS, 0, 0, 0, 0, hwnd,
                            HWND_TOP, IDC_ENTRY_LISTBOX, nullptr, nullptr);
            char font[] = "10.Helv";
            WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof font, font);
            return nullptr;
        }
        case WM_SIZE: {
            SWP swp;
            WinQueryWindowPos(hwnd, &swp);
            WinSetWindowPos(WinWindowFromID(hwnd, IDC_ENTRY_LISTBOX), HWND_TOP, swp.x, swp.y, swp.cx, swp.cy,
                            SWP_SIZE | SWP_SHOW);
            return nullptr;
        }
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class LooksTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    }

    HWND mainWindow() {
        WinRegisterClass(hab, "TRV_HKL", clientProc, CS_SIZEREDRAW, 0);
        ULONG flags =
            FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_TASKLIST | FCF_ICON;
        HWND client = NULLHANDLE;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TRV_HKL", "Quintelbarrow", 0,
                                        NULLHANDLE, ID_MAIN_WINDOW, &client);
        WinSetWindowPos(frame, HWND_TOP, 256, 256, 300, 189, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        HWND list = WinWindowFromID(client, IDC_ENTRY_LISTBOX);
        for (PCSZ row : {"Quintelbarrow", "Text Editor", "Terminal", "Mail and News", "File Manager"}) {
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row));
        }
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
        WinSetFocus(HWND_DESKTOP, list);
        return frame;
    }

    // A message box as it shows while it waits for the user.
    pm::driver::Image messageBoxImage(PCSZ text, PCSZ title, USHORT style) {
        pm::driver::Image image;
        pm::driver::whenIdle([&] {
            image = pm::driver::windowImage(pm::driver::findWindow(title));
            pm::driver::pressVirtualKey(VK_ESC);
        });
        messageBox(HWND_DESKTOP, text, title, style);
        return image;
    }
};

TEST_F(LooksTest, TheMainWindowWithEntriesAndASelection) {
    HWND frame = mainWindow();
    EXPECT_TRUE(testsupport::matchesGolden(pm::driver::windowImage(frame), "main_window"));
}

TEST_F(LooksTest, TheMainWindowWithItsFileMenuOpen) {
    HWND frame = mainWindow();
    HWND bar = WinWindowFromID(frame, FID_MENU);
    RECTL item{};
    ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_FILE, FALSE), MPFROMP(&item)));
    ASSERT_TRUE(pm::driver::click(bar, (item.xLeft + item.xRight) / 2, (item.yBottom + item.yTop) / 2));
    ASSERT_TRUE(pm::driver::runUntilIdle());
    ASSERT_NE(pm::driver::openMenu(frame), NULLHANDLE);
    // The frame and the pop-up over it, as they stand on the screen.
    pm::driver::Image screen = pm::driver::screenImage();
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    pm::driver::Image shown =
        testsupport::crop(screen, swp.x, screen.height - (swp.y + swp.cy), swp.cx, swp.cy);
    EXPECT_TRUE(testsupport::matchesGolden(shown, "main_window_file_menu"));
}

TEST_F(LooksTest, TheNoticeBox) {
    EXPECT_TRUE(testsupport::matchesGolden(
        messageBoxImage("The key combination you pressed is not defined.", "Quintelbarrow - Notice", 0),
        "notice_box"));
}

TEST_F(LooksTest, TheQuestionWithThreeButtons) {
    EXPECT_TRUE(
        testsupport::matchesGolden(messageBoxImage("Are you sure you want to delete the 'Terminal' entry ?",
                                                   "Quintelbarrow - Warning", MB_YESNOCANCEL),
                                   "query_box"));
}

TEST_F(LooksTest, TheProductInformation) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, SimpleDlgProc, NULLHANDLE, IDD_PRODUCT_INFO, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(testsupport::matchesGolden(pm::driver::windowImage(dlg), "product_information"));
}

TEST_F(LooksTest, TheManualWithText) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, IDD_MANUAL, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    WinSetDlgItemText(
        dlg, IDC_MANUAL_TEXT,
        "Quintelbarrow starts your programs with a key.\n\n"
        "Press Ctrl+Shift and the letter of an entry anywhere on the desktop: when the entry's "
        "program runs, its window comes to the front; otherwise the program is started.\n\n"
        "New Entry... in the File menu adds an entry; Change Entry... and Delete Entry... in the "
        "Edit menu work on the entry selected in the list.\n");
    EXPECT_TRUE(testsupport::matchesGolden(pm::driver::windowImage(dlg), "manual"));
}

// The entry dialog as the program opens it: in new mode every field is empty
// and WPS Object is set; in change mode the fields show the entry.
TEST_F(LooksTest, TheEntryDialogInNewMode) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, IDD_ENTRY, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    WinSendDlgItemMsg(dlg, IDC_TYPE_WPS, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    EXPECT_TRUE(testsupport::matchesGolden(pm::driver::windowImage(dlg), "entry_dialog_new"));
}

TEST_F(LooksTest, TheEntryDialogInChangeMode) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, IDD_ENTRY, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    for (USHORT id : {IDC_TITLE, IDC_FILENAME, IDC_DIRECTORY, IDC_PARAMETERS}) {
        WinSendDlgItemMsg(dlg, id, EM_SETTEXTLIMIT, MPFROMSHORT(255), nullptr);
    }
    WinSendDlgItemMsg(dlg, IDC_HOT_KEY, EM_SETTEXTLIMIT, MPFROMSHORT(1), nullptr);
    WinSetDlgItemText(dlg, IDC_TITLE, "Terminal");
    WinSetDlgItemText(dlg, IDC_FILENAME, "/usr/bin/xterm");
    WinSetDlgItemText(dlg, IDC_DIRECTORY, "C:\\HOME");
    WinSetDlgItemText(dlg, IDC_PARAMETERS, "-geometry 80x25");
    WinSetDlgItemText(dlg, IDC_SWITCH_TEXT, "xterm");
    WinSetDlgItemText(dlg, IDC_SWITCH_LENGTH, "5");
    WinSetDlgItemText(dlg, IDC_HOT_KEY, "T");
    WinSendDlgItemMsg(dlg, IDC_TYPE_PM, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    EXPECT_TRUE(testsupport::matchesGolden(pm::driver::windowImage(dlg), "entry_dialog_change"));
}

}  // namespace
