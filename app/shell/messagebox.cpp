#include "messagebox.h"

#include "hkl.h"

LONG screenWidth = 0;
LONG screenHeight = 0;

void centreDialog(HWND hwnd) {
    SWP swp;
    if (!WinQueryWindowPos(hwnd, &swp)) {
        return;
    }
    // Integer division truncates toward zero, also for a negative difference.
    WinSetWindowPos(hwnd, NULLHANDLE, (screenWidth - swp.cx) / 2, (screenHeight - swp.cy) / 2, 0, 0,
                    SWP_MOVE);
}

MRESULT EXPENTRY SimpleDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            centreDialog(hwnd);
            return MRFROMSHORT(FALSE);  // the platform gives the initial focus
        case WM_COMMAND:
            WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
            return MRFROMSHORT(0);
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

ULONG messageBox(HWND owner, PCSZ text, PCSZ title, USHORT style) {
    HWND boxOwner = owner != NULLHANDLE ? owner : HWND_DESKTOP;
    ULONG dialog = style == MB_YESNOCANCEL ? IDD_QUERY_BOX : IDD_NOTICE_BOX;
    // Loading centres the box (WM_INITDLG); a box that could not be made
    // runs as nothing and answers an error, never 1.
    HWND box = WinLoadDlg(HWND_DESKTOP, boxOwner, SimpleDlgProc, NULLHANDLE, dialog, nullptr);
    WinSetWindowText(box, title);
    WinSetDlgItemText(box, IDC_MESSAGE_TEXT, text);
    ULONG result = WinProcessDlg(box);
    WinDestroyWindow(box);
    return result;
}
