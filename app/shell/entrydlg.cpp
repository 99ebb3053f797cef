// The entry dialog's procedure: fills the fields when the dialog opens and
// writes them into the entry list at Ok. No input is checked.
//
// The dialog runs in a nested loop in which hot keys move the list's cursor,
// so it keeps its own copy of the mode and of the entry it was filled from.
#include "entrydlg.h"

#include <cstdio>
#include <cstring>

#include "findentry.h"
#include "globals.h"
#include "hkl.h"
#include "messagebox.h"

int entryDialogMode = ENTRY_DIALOG_NEW;

namespace {

const int FIELD_SIZE = 256;
const int HOT_KEY_SIZE = 3;
const USHORT LONG_TEXT_LIMIT = 255;
const USHORT DEFAULT_TEXT_LIMIT = 32;  // what an entry field takes unless limited
const USHORT DEFAULT_SWITCH_LENGTH = 10;

struct ProgramType {
    ULONG button;
    USHORT sessionType;
};

const ProgramType PROGRAM_TYPES[] = {
    {IDC_TYPE_WPS, SESSION_WPS_OBJECT},
    {IDC_TYPE_OS2_FULLSCREEN, SSF_TYPE_FULLSCREEN},
    {IDC_TYPE_OS2_WINDOW, SSF_TYPE_WINDOWABLEVIO},
    {IDC_TYPE_PM, SSF_TYPE_PM},
    {IDC_TYPE_DOS_FULLSCREEN, SSF_TYPE_VDM},
    {IDC_TYPE_DOS_WINDOW, SSF_TYPE_WINDOWEDVDM},
};

int dialogMode = ENTRY_DIALOG_NEW;
EntryNode* changedEntry = nullptr;       // change mode: the entry the fields came from
USHORT openedType = SESSION_WPS_OBJECT;  // its session type when the dialog opened

void setText(HWND hwnd, ULONG id, const char* text) {
    WinSetDlgItemText(hwnd, id, text != nullptr ? text : "");
}

void fillFields(HWND hwnd, EntryNode* entry) {
    for (const ProgramType& type : PROGRAM_TYPES) {
        if (type.sessionType == entry->sessionType()) {
            WinSendDlgItemMsg(hwnd, type.button, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        }
    }
    setText(hwnd, IDC_TITLE, entry->listBoxText());
    setText(hwnd, IDC_FILENAME, entry->fileName());
    setText(hwnd, IDC_DIRECTORY, entry->directory());
    setText(hwnd, IDC_PARAMETERS, entry->parameters());
    // A switch-list text from the profile may be longer than the field takes
    // by default; the field then takes all of it, so that Ok keeps it whole.
    const char* switchText = entry->switchListText();
    if (switchText != nullptr) {
        size_t length = std::strlen(switchText);
        if (length > DEFAULT_TEXT_LIMIT) {
            WinSendDlgItemMsg(hwnd, IDC_SWITCH_TEXT, EM_SETTEXTLIMIT, MPFROMSHORT(length), MPVOID);
        }
    }
    setText(hwnd, IDC_SWITCH_TEXT, switchText);
    char number[FIELD_SIZE];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(entry->switchListLength()));
    setText(hwnd, IDC_SWITCH_LENGTH, number);
    char hotKey[2] = {static_cast<char>(entry->hotKey()), '\0'};
    setText(hwnd, IDC_HOT_KEY, hotKey);
}

MRESULT initDialog(HWND hwnd) {
    centreDialog(hwnd);
    WinSendDlgItemMsg(hwnd, IDC_FILENAME, EM_SETTEXTLIMIT, MPFROMSHORT(LONG_TEXT_LIMIT), MPVOID);
    WinSendDlgItemMsg(hwnd, IDC_DIRECTORY, EM_SETTEXTLIMIT, MPFROMSHORT(LONG_TEXT_LIMIT), MPVOID);
    WinSendDlgItemMsg(hwnd, IDC_TITLE, EM_SETTEXTLIMIT, MPFROMSHORT(LONG_TEXT_LIMIT), MPVOID);
    WinSendDlgItemMsg(hwnd, IDC_PARAMETERS, EM_SETTEXTLIMIT, MPFROMSHORT(LONG_TEXT_LIMIT), MPVOID);
    WinSendDlgItemMsg(hwnd, IDC_HOT_KEY, EM_SETTEXTLIMIT, MPFROMSHORT(1), MPVOID);

    dialogMode = entryDialogMode;
    changedEntry = nullptr;
    openedType = SESSION_WPS_OBJECT;
    if (dialogMode == ENTRY_DIALOG_NEW) {
        WinSendDlgItemMsg(hwnd, IDC_TYPE_WPS, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        return MRFROMSHORT(FALSE);
    }
    changedEntry = entryList->current();
    if (changedEntry != nullptr) {
        openedType = changedEntry->sessionType();
        fillFields(hwnd, changedEntry);
    }
    return MRFROMSHORT(FALSE);  // the platform gives the initial focus
}

// A pasted text may bring line ends, which would break the profile's lines:
// they are taken out.
void removeLineEnds(char* text) {
    char* to = text;
    for (const char* from = text; *from != '\0'; ++from) {
        if (*from != '\r' && *from != '\n') {
            *to++ = *from;
        }
    }
    *to = '\0';
}

void readField(HWND hwnd, ULONG id, char* buffer, LONG size) {
    buffer[0] = '\0';
    WinQueryDlgItemText(hwnd, id, size, buffer);
    removeLineEnds(buffer);
}

// Blanks and tabs, an optional sign and decimal digits up to the first other
// character; the low 16 bits count, and 0 stands for the default.
USHORT switchLengthOf(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    int negative = 0;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    ULONG value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<ULONG>(*text - '0');
    }
    if (negative) {
        value = 0 - value;
    }
    USHORT length = static_cast<USHORT>(value & 0xFFFF);
    return length != 0 ? length : DEFAULT_SWITCH_LENGTH;
}

void writeEntry(HWND hwnd) {
    char title[FIELD_SIZE];
    char fileName[FIELD_SIZE];
    char directory[FIELD_SIZE];
    char parameters[FIELD_SIZE];
    char switchText[FIELD_SIZE];
    char switchLength[FIELD_SIZE];
    char hotKeyText[HOT_KEY_SIZE];
    readField(hwnd, IDC_TITLE, title, FIELD_SIZE);
    readField(hwnd, IDC_FILENAME, fileName, FIELD_SIZE);
    readField(hwnd, IDC_DIRECTORY, directory, FIELD_SIZE);
    readField(hwnd, IDC_PARAMETERS, parameters, FIELD_SIZE);
    readField(hwnd, IDC_SWITCH_TEXT, switchText, FIELD_SIZE);
    readField(hwnd, IDC_SWITCH_LENGTH, switchLength, FIELD_SIZE);
    readField(hwnd, IDC_HOT_KEY, hotKeyText, HOT_KEY_SIZE);
    signed char hotKey = static_cast<signed char>(hotKeyText[0]);

    // Without a set button (an entry whose type has none) the entry keeps
    // the type it had; the entry itself may be gone by now.
    USHORT sessionType = openedType;
    for (const ProgramType& type : PROGRAM_TYPES) {
        if (SHORT1FROMMR(WinSendDlgItemMsg(hwnd, type.button, BM_QUERYCHECK, MPVOID, MPVOID))) {
            sessionType = type.sessionType;
        }
    }
    USHORT length = switchLengthOf(switchLength);

    if (dialogMode == ENTRY_DIALOG_NEW) {
        entryList->add(fileName, directory, parameters, switchText, length, title, 0, sessionType, hotKey);
        return;
    }
    if (changedEntry == nullptr || !findEntry(changedEntry)) {
        return;
    }
    changedEntry->setFileName(fileName);
    changedEntry->setDirectory(directory);
    changedEntry->setParameters(parameters);
    changedEntry->setSwitchListText(switchText);
    changedEntry->setListBoxText(title);
    changedEntry->setSessionType(sessionType);
    changedEntry->setSwitchListLength(length);
    changedEntry->setHotKey(hotKey);
}

}  // namespace

MRESULT EXPENTRY EntryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            return initDialog(hwnd);
        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) == DID_OK) {
                writeEntry(hwnd);
                WinDismissDlg(hwnd, DID_OK);
                return MRFROMSHORT(0);
            }
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
