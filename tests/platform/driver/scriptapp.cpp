// A small program made from the platform API alone, for the script tests: a
// frame with a menu, a list box and a pad, a dialog with an entry field, a
// notice box, a session start and an input hook, so that every command of
// the script language has something real to work on.
//
// File/Details... opens a dialog whose text, on Ok, becomes a new row (and
// which holds two radio buttons and a check box);
// File/Notice shows a box; File/Start starts PgmName $SCRIPTAPP_PROGRAM with
// the parameters one "two words"; File/Quit closes the window. Enter or a
// double click on a row retitles the frame "Script Test - row". A right
// click on the pad adds the row "right". Ctrl+Shift+letter anywhere is
// caught by the input hook and adds the row "hot letter" (or, when the hook
// cannot be set, the row "no hook" is there from the start). The program ends
// with $SCRIPTAPP_EXIT (default 0); with $SCRIPTAPP_KEEP_OPEN set, its window
// refuses to close.
#include <cstdlib>
#include <string>

#include "pm.h"

namespace {

// Runs one frame window whose list box collects rows from several sources. main registers the
// resources and window classes, creates the frame, installs the input hook and then dispatches
// messages. Menu commands reach clientProc, which opens the dialogs or starts the program. The pad
// and the hook leave the list box alone: they post UM_ADDROW to gClient, and clientProc turns that
// into a row through addRow, while the details dialog calls addRow directly.
constexpr ULONG kMenuId = 256;
constexpr ULONG kListBox = 257;
constexpr ULONG kPad = 259;
constexpr ULONG kDetailsDialog = 500;
constexpr ULONG kDetailsField = 501;
constexpr ULONG kNoticeDialog = 600;
constexpr ULONG kNoticeText = 601;
// mp1 carries 0 for a click on the pad, or the letter's code from the hook. Letters are 65 to 90,
// so 0 can't be mistaken for one.
constexpr ULONG UM_ADDROW = WM_USER + 1;

// The ids 11 to 14 are repeated as plain numbers in clientProc's WM_COMMAND switch, so change both
// together.
constexpr MENUITEMDEF kFileItems[] = {
    {"~Details...", 11, MIS_TEXT, 0, nullptr, 0},
    {"~Notice", 12, MIS_TEXT, 0, nullptr, 0},
    {"~Start", 13, MIS_TEXT, 0, nullptr, 0},
    {"~Quit", 14, MIS_TEXT, 0, nullptr, 0},
};
constexpr MENUITEMDEF kEditItems[] = {
    {"~Locked", 21, MIS_TEXT, MIA_DISABLED, nullptr, 0},
};
// The last number of each entry is the length of its submenu array and must grow with it.
constexpr MENUITEMDEF kBarItems[] = {
    {"~File", 10, MIS_TEXT | MIS_SUBMENU, 0, kFileItems, 4},
    {"~Edit", 20, MIS_TEXT | MIS_SUBMENU, 0, kEditItems, 1},
};
constexpr MENUTEMPLATEDEF kMenu{kMenuId, kBarItems, 2};

constexpr DLGITEMDEF kDetailsItems[] = {
    {WC_ENTRYFIELD, kDetailsField, "", 10, 40, 100, 8, WS_VISIBLE | WS_TABSTOP, nullptr, 0},
    {WC_BUTTON, DID_OK, "~Ok", 10, 10, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT, nullptr, 0},
    {WC_BUTTON, DID_CANCEL, "Cancel", 60, 10, 40, 14, WS_VISIBLE | WS_TABSTOP, nullptr, 0},
    {WC_BUTTON, 502, "~Red", 10, 27, 30, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, nullptr,
     0},
    {WC_BUTTON, 503, "Blue", 45, 27, 30, 10, WS_VISIBLE | BS_AUTORADIOBUTTON, nullptr, 0},
    {WC_BUTTON, 504, "Loud", 80, 27, 40, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, nullptr,
     0},
};
constexpr DLGTEMPLATEDEF kDetails{kDetailsDialog,
                                  "Details",
                                  20,
                                  20,
                                  130,
                                  70,
                                  WS_VISIBLE | FS_DLGBORDER,
                                  FCF_TITLEBAR | FCF_SYSMENU,
                                  nullptr,
                                  0,
                                  kDetailsItems,
                                  6};

constexpr DLGITEMDEF kNoticeItems[] = {
    {WC_STATIC, kNoticeText, "Something happened.", 10, 40, 100, 8, WS_VISIBLE | SS_TEXT, nullptr, 0},
    {WC_BUTTON, DID_OK, "~Ok", 10, 10, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT, nullptr, 0},
};
constexpr DLGTEMPLATEDEF kNotice{
    kNoticeDialog, "Notice", 20,           20, 130, 70, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
    nullptr,       0,        kNoticeItems, 2};

// WinDlgBox and WinCreateStdWindow find these entries by id, and main passes their number, 3.
constexpr PMRESOURCE kResources[] = {{RT_MENU, kMenuId, &kMenu, sizeof kMenu},
                                     {RT_DIALOG, kDetailsDialog, &kDetails, sizeof kDetails},
                                     {RT_DIALOG, kNoticeDialog, &kNotice, sizeof kNotice}};

// Filled by WinCreateStdWindow in main. The dialog, the pad and the hook need it because they
// receive no handle of the client.
HWND gClient = NULLHANDLE;
HWND gFrame = NULLHANDLE;

// The message is sent, not posted, so text outlives its use; a posted pointer could dangle.
void addRow(HWND client, const std::string& text) {
    WinSendMsg(WinWindowFromID(client, kListBox), LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str()));
}

// Only Ok is handled here. Cancel and the rest go to WinDefDlgProc, which closes the dialog
// without adding a row.
MRESULT EXPENTRY detailsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) {
        char text[64] = "";
        // Read while the dialog still exists. The buffer holds 63 characters and the ending null;
        // an empty field still adds an empty row.
        WinQueryWindowText(WinWindowFromID(hwnd, kDetailsField), sizeof text, text);
        addRow(gClient, text);
        WinDismissDlg(hwnd, DID_OK);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void startProgram() {
    const char* program = std::getenv("SCRIPTAPP_PROGRAM");
    // An array, not a literal, because PgmInputs takes a pointer to writable bytes.
    static char inputs[] = "one \"two words\"";
    STARTDATA sd{};
    // Length tells DosStartSession how far the structure is filled in; fields not set below stay
    // zero.
    sd.Length = STARTDATA_LENGTH_THROUGH_INITYSIZE;
    sd.Related = SSF_RELATED_INDEPENDENT;
    sd.FgBg = SSF_FGBG_BACK;
    sd.PgmName = const_cast<PSZ>(program != nullptr ? program : "/bin/true");
    sd.PgmInputs = reinterpret_cast<PBYTE>(inputs);
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    sd.SessionType = SSF_TYPE_DEFAULT;
    ULONG session = 0;
    PID pid = 0;
    DosStartSession(&sd, &session, &pid);
}

MRESULT EXPENTRY padProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_BUTTON2DOWN) {
        WinPostMsg(gClient, UM_ADDROW, MPFROMLONG(0), nullptr);
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            // Created without a size, since WM_SIZE lays out both children. Coordinates start at
            // the bottom left, so y = 40 leaves room for the pad below.
            HWND list = WinCreateWindow(hwnd, WC_LISTBOX, nullptr, WS_VISIBLE, 0, 40, 0, 0, hwnd, HWND_TOP,
                                        kListBox, nullptr, nullptr);
            for (PCSZ row : {"alpha", "beta", "gamma"}) {
                WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row));
            }
            WinCreateWindow(hwnd, "ScriptPad", nullptr, WS_VISIBLE, 0, 0, 0, 40, hwnd, HWND_TOP, kPad,
                            nullptr, nullptr);
            return nullptr;
        }
        case WM_SIZE: {
            // A client of 380 by 240 gives a list of 380 by 200 above a pad of 380 by 40.
            SHORT cx = SHORT1FROMMP(mp2);
            SHORT cy = SHORT2FROMMP(mp2);
            WinSetWindowPos(WinWindowFromID(hwnd, kListBox), NULLHANDLE, 0, 40, cx, cy - 40,
                            SWP_MOVE | SWP_SIZE);
            WinSetWindowPos(WinWindowFromID(hwnd, kPad), NULLHANDLE, 0, 0, cx, 40, SWP_MOVE | SWP_SIZE);
            return nullptr;
        }
        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case 11:
                    WinDlgBox(HWND_DESKTOP, hwnd, detailsProc, NULLHANDLE, kDetailsDialog, nullptr);
                    break;
                case 12:
                    WinDlgBox(HWND_DESKTOP, hwnd, WinDefDlgProc, NULLHANDLE, kNoticeDialog, nullptr);
                    // WinDlgBox returns only after the box is dismissed, so this row shows that it
                    // has closed, whichever way that was done.
                    addRow(hwnd, "noticed");
                    break;
                case 13:
                    startProgram();
                    break;
                case 14:
                    // Quit goes through WM_CLOSE, so SCRIPTAPP_KEEP_OPEN holds it back too.
                    WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
                    break;
            }
            return nullptr;
        case WM_CONTROL:
            // For WM_CONTROL the low half of mp1 is the control's id and the high half its
            // notification code.
            if (SHORT1FROMMP(mp1) == kListBox && SHORT2FROMMP(mp1) == LN_ENTER) {
                HWND list = WinWindowFromID(hwnd, kListBox);
                LONG row = LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
                char text[64] = "";
                // The low half is the row index, the high half the buffer size including the
                // ending null.
                WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(row, sizeof text), MPFROMP(text));
                WinSetWindowText(gFrame, ("Script Test - " + std::string(text)).c_str());
            }
            return nullptr;
        case WM_CLOSE:
            // Being set is enough, even to an empty value. Otherwise the default handling posts
            // WM_QUIT, which ends the loop in main.
            if (std::getenv("SCRIPTAPP_KEEP_OPEN") != nullptr) {
                return nullptr;
            }
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        case UM_ADDROW: {
            LONG letter = LONGFROMMP(mp1);
            addRow(hwnd,
                   letter == 0 ? std::string("right") : "hot " + std::string(1, static_cast<char>(letter)));
            return nullptr;
        }
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Every Ctrl+Shift+letter key press on the desktop.
BOOL EXPENTRY hotKeyHook(HAB, PQMSG q) {
    if (q->msg != WM_CHAR) {
        return FALSE;
    }
    USHORT flags = SHORT1FROMMP(q->mp1);
    USHORT ch = SHORT1FROMMP(q->mp2);
    // Comparing with the whole mask demands both keys; a plain test for nonzero would accept
    // either one.
    bool ctrlShift = (flags & (KC_CTRL | KC_SHIFT)) == (KC_CTRL | KC_SHIFT);
    // Key releases are skipped so that one press adds one row. Only capitals pass, so 'a' (97) is
    // ignored.
    if (!ctrlShift || (flags & KC_KEYUP) || !(flags & KC_CHAR) || ch < 'A' || ch > 'Z') {
        return FALSE;
    }
    // Posted so that the hook returns at once; 'H' (72) later becomes the row "hot H".
    WinPostMsg(gClient, UM_ADDROW, MPFROMLONG(ch), nullptr);
    // TRUE swallows the key, so the window with the focus doesn't get it as well.
    return TRUE;
}

}  // namespace

int main() {
    PmRegisterResources(NULLHANDLE, kResources, 3);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "ScriptTest", clientProc, 0, 0);
    WinRegisterClass(hab, "ScriptPad", padProc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_TASKLIST;
    gFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "ScriptTest", "Script Test", 0, NULLHANDLE, kMenuId,
                                &gClient);
    WinSetWindowPos(gFrame, NULLHANDLE, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(gClient, kListBox));
    if (!WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hotKeyHook), NULLHANDLE)) {
        addRow(gClient, "no hook");
    }

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hotKeyHook), NULLHANDLE);
    WinDestroyWindow(gFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    const char* status = std::getenv("SCRIPTAPP_EXIT");
    return status != nullptr ? std::atoi(status) : 0;
}
