// The menu commands: new, change and delete entries, save, quit, and the two
// help dialogs.
//
// A box or dialog opened here runs a nested loop in which hot keys go on
// moving the list's cursor, so a command holds on to the entry it started
// with and finds it again by walking the list before it acts on it.
#include "commands.h"

#include <cstdio>

#include "entrydlg.h"
#include "findentry.h"
#include "globals.h"
#include "hkl.h"
#include "manualdlg.h"
#include "messagebox.h"

namespace {

const char NOTICE_TITLE[] = "Quintelbarrow - Notice";
const char SAVE_ERROR_TITLE[] = "Quintelbarrow - ERROR";
const char NOT_SAVED_TEXT[] = "Profile NOT Saved!";

// The question has room for 255 characters. Its fixed words take 46, which
// leaves 209 for the title; a longer title is cut there, so that the
// question always ends in its own words.
const int QUESTION_SIZE = 256;
const int TITLE_SIZE = 256;
#define QUESTION_FORMAT "Are you sure you want to delete the '%.209s' entry ?"

// The save after New Entry and Change Entry reports only a failure.
void saveAfterDialog(HWND hwndClient) {
    if (!entryList->saveProfile(profilePath, 0)) {
        messageBox(hwndClient, NOT_SAVED_TEXT, SAVE_ERROR_TITLE, MB_OK);
    }
}

void newEntry(HWND hwndClient) {
    entryDialogMode = ENTRY_DIALOG_NEW;
    if (WinDlgBox(HWND_DESKTOP, hwndClient, EntryDlgProc, NULLHANDLE, IDD_ENTRY, nullptr) == DID_OK) {
        WinSendMsg(hwndClient, UM_REFRESH_LIST, MPVOID, MPVOID);
    }
    saveAfterDialog(hwndClient);
}

void changeEntry(HWND hwndClient) {
    entryDialogMode = ENTRY_DIALOG_CHANGE;
    if (entryList->selectedIndex() == 0) {
        return;
    }
    if (WinDlgBox(HWND_DESKTOP, hwndClient, EntryDlgProc, NULLHANDLE, IDD_ENTRY, nullptr) == DID_OK) {
        WinSendMsg(hwndClient, UM_REFRESH_LIST, MPVOID, MPVOID);
    }
    saveAfterDialog(hwndClient);
}

void save(HWND hwndClient) {
    if (entryList->saveProfile(profilePath, 0)) {
        messageBox(hwndClient, "Profile Saved!", NOTICE_TITLE, MB_OK);
    } else {
        messageBox(hwndClient, NOT_SAVED_TEXT, SAVE_ERROR_TITLE, MB_OK);
    }
}

void deleteEntry(HWND hwndClient) {
    if (entryList->selectedIndex() == 0) {
        messageBox(hwndClient, "No entries were selected.", NOTICE_TITLE, MB_OK);
        return;
    }
    EntryNode* entry = entryList->current();
    // An absent title shows as an empty pair of quotes.
    char title[TITLE_SIZE] = "";
    if (entry->listBoxText() != nullptr) {
        std::snprintf(title, sizeof title, "%s", entry->listBoxText());
    }
    char question[QUESTION_SIZE];
    std::snprintf(question, sizeof question, QUESTION_FORMAT, title);
    if (messageBox(hwndClient, question, "Quintelbarrow - Warning", MB_YESNOCANCEL) != DID_OK) {
        return;
    }
    if (findEntry(entry)) {
        entryList->deleteCurrent();
    }
    WinSendMsg(hwndClient, UM_REFRESH_LIST, MPVOID, MPVOID);
}

}  // namespace

void handleCommand(HWND hwndClient, USHORT commandId) {
    switch (commandId) {
        case IDM_NEW_ENTRY:
            newEntry(hwndClient);
            break;
        case IDM_QUIT:
            // No question and no save.
            WinPostMsg(hwndClient, WM_CLOSE, MPVOID, MPVOID);
            break;
        case IDM_SAVE:
            save(hwndClient);
            break;
        case IDM_DELETE_ENTRY:
            deleteEntry(hwndClient);
            break;
        case IDM_CHANGE_ENTRY:
            changeEntry(hwndClient);
            break;
        case IDM_USERS_MANUAL:
            // Owned by the desktop: the main window stays usable meanwhile.
            WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ManualDlgProc, NULLHANDLE, IDD_MANUAL, nullptr);
            break;
        case IDM_PRODUCT_INFO:
            WinDlgBox(HWND_DESKTOP, hwndClient, SimpleDlgProc, NULLHANDLE, IDD_PRODUCT_INFO, nullptr);
            break;
        default:
            break;
    }
}
