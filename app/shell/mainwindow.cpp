// The client window procedure of the main window.
//
// Every message box and dialog of the program runs a nested loop on this one
// thread, so each case here may run inside another one: a hot key pressed
// while a box is open is handled at once and moves the list's cursor.
#include "mainwindow.h"

#include <cstdio>
#include <cstring>

#include "commands.h"
#include "globals.h"
#include "hkl.h"
#include "messagebox.h"
#include "options.h"

namespace {

const char NOT_DEFINED_TEXT[] = "The key combination you pressed is not defined.";
const char NOTICE_TITLE[] = "Quintelbarrow - Notice";
const char LIST_FONT[] = "10.Helv";

const ULONG LIST_BOX_STYLE = WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL | LS_NOADJUSTPOS;

// The undefined hot key whose notice is open, if one is. Holding a key down
// reports every repeat, and each report would open one more notice inside
// the loop of the last one.
int noticeOpen = 0;
signed char noticeKey = 0;

MRESULT createClient(HWND hwnd) {
    WinCreateWindow(hwnd, WC_LISTBOX, nullptr, LIST_BOX_STYLE, 0, 0, 0, 0, hwnd, HWND_TOP, IDC_ENTRY_LISTBOX,
                    nullptr, nullptr);
    WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof LIST_FONT, const_cast<char*>(LIST_FONT));

    screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

    entryList = new EntryList(WinQueryAnchorBlock(hwnd), hwnd, IDC_ENTRY_LISTBOX);
    entryList->setAgainMode(againMode);
    // The program's own entry: always row 0, never launched from the list,
    // changed, deleted or saved; its hot key brings the program to the front.
    entryList->add(nullptr, nullptr, nullptr, HKL_TITLE, 10, HKL_TITLE, 0, 0, 'K');
    // A profile that holds more than its entries' block (a second block
    // written by hand) loads only that block. Its user learns here why the
    // rest is missing, and the next save keeps the file beside.
    if (entryList->loadProfile(profilePath) && entryList->profileReadInPart()) {
        std::fprintf(stderr,
                     "HKL: only the first part of the profile %s was read; the next save keeps the whole "
                     "file as %s.bak\n",
                     profilePath, profilePath);
    }

    listFilled = FALSE;
    WinSendMsg(hwnd, UM_REFRESH_LIST, MPVOID, MPVOID);
    return MRFROMSHORT(0);
}

void installHook(HWND hwnd) {
    pfnSetHwnd(HWND_DESKTOP, hwnd);
    if (WinSetHook(hab, NULLHANDLE, HK_INPUT, pfnHook, hmodHook)) {
        return;
    }
    messageBox(hwnd, "Hooking the system input queue failed - exiting...", "Fatal Error!", MB_OK);
    WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
}

void hotKey(MPARAM mp1, MPARAM mp2) {
    UCHAR c = CHAR1FROMMP(mp2);
    UCHAR h = CHAR2FROMMP(mp2);
    // A control code 0x01 to 0x1A with a scan code becomes its letter.
    signed char key = static_cast<signed char>(h == 0 ? c : (c | 0x40));
    if (entryList->findByHotKey(key)) {
        // A repeat of a held key switches again but starts nothing: a program
        // slow to show its window would otherwise start once per repeat.
        if (SHORT1FROMMP(mp1) & KC_PREVDOWN) {
            entryList->switchToCurrent();
            return;
        }
        entryList->launchCurrent();
        return;
    }
    // A repeat of the key whose notice is still open adds no second notice.
    if ((SHORT1FROMMP(mp1) & KC_PREVDOWN) && noticeOpen && noticeKey == key) {
        return;
    }
    int outerOpen = noticeOpen;
    signed char outerKey = noticeKey;
    noticeOpen = 1;
    noticeKey = key;
    messageBox(NULLHANDLE, NOT_DEFINED_TEXT, NOTICE_TITLE, MB_OK);
    noticeOpen = outerOpen;
    noticeKey = outerKey;
}

// In KEYS_ENTRIES the hook is offered only the keys of the entries there are
// (the program's own K among them); every change of the entries refreshes
// the list, and with it the keys, so a new key is taken and an old one given
// back at once.
void updateHookKeys() {
    if (keysMode != KEYS_ENTRIES) {
        WinSetHookKeys(hab, HOOKKEYS_ALL, nullptr);
        return;
    }
    char keys[256];
    int count = 0;
    // Walked by the links, so that the cursor stays where the refill left it.
    EntryNode* first = entryList->current();
    while (first != nullptr && first->prev() != nullptr) {
        first = first->prev();
    }
    for (EntryNode* entry = first; entry != nullptr; entry = entry->next()) {
        char key = static_cast<char>(entry->hotKey());
        if (key != 0 && std::memchr(keys, key, count) == nullptr && count < 255) {
            keys[count++] = key;
        }
    }
    keys[count] = '\0';
    WinSetHookKeys(hab, HOOKKEYS_LISTED, keys);
}

void refreshList() {
    if (listFilled) {
        entryList->clearListBox();
    }
    entryList->fillListBox();
    listFilled = TRUE;
    updateHookKeys();
}

void launchSelected() {
    if (entryList->selectedIndex() != 0) {
        entryList->launchCurrent();
    }
}

void fitListBox(HWND hwnd) {
    // Without SWP_MOVE the list box stays at 0, 0 and takes the client's size.
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    WinSetWindowPos(WinWindowFromID(hwnd, IDC_ENTRY_LISTBOX), HWND_TOP, swp.x, swp.y, swp.cx, swp.cy,
                    SWP_SIZE | SWP_SHOW);
}

void destroyClient(HWND hwnd) {
    WinStoreWindowPos("HKL", "WinSwp", WinQueryWindow(hwnd, QW_PARENT));
    if (!WinReleaseHook(hab, NULLHANDLE, HK_INPUT, pfnHook, hmodHook)) {
        messageBox(hwnd, "Unhooking the system input queue failed, System ShutDown suggested - exiting...",
                   "FATAL ERROR!", MB_OK);
    }
    delete entryList;
    entryList = nullptr;
    DosFreeModule(hmodHook);
}

}  // namespace

MRESULT EXPENTRY MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            return createClient(hwnd);
        case UM_INSTALL_HOOK:
            installHook(hwnd);
            return MRFROMSHORT(0);
        case UM_HOTKEY:
            hotKey(mp1, mp2);
            return MRFROMSHORT(0);
        case UM_REFRESH_LIST:
            refreshList();
            return MRFROMSHORT(0);
        case WM_COMMAND:
            handleCommand(hwnd, SHORT1FROMMP(mp1));
            return MRFROMSHORT(0);
        case WM_CONTROL:
            if (SHORT2FROMMP(mp1) == LN_ENTER) {
                launchSelected();
            }
            return MRFROMSHORT(0);
        case WM_BUTTON1DBLCLK:
            launchSelected();
            return MRFROMSHORT(0);
        case WM_BUTTON2DOWN:
            // As if Change Entry had been chosen from the menu.
            WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(IDM_CHANGE_ENTRY, 0), MPVOID);
            return MRFROMSHORT(0);
        case WM_SIZE:
            fitListBox(hwnd);
            return MRFROMSHORT(0);
        case UM_PING:
            return MRFROMSHORT(1);
        case WM_DESTROY:
            destroyClient(hwnd);
            return MRFROMSHORT(0);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
