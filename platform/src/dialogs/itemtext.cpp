// Working a dialog's controls by id: messages, texts and numbers.
#include <cctype>
#include <cstdio>
#include <string>

#include "pmdlg.h"

// A missing item gives null, the same value a control may answer with, so null alone does not tell
// the two apart.
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item == NULLHANDLE ? nullptr : WinSendMsg(item, msg, mp1, mp2);
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item == NULLHANDLE ? FALSE : WinSetWindowText(item, pszText);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
    if (pchBuffer == nullptr || cchBufferMax <= 0) {
        return 0;
    }
    // Emptied before the item is looked up, so a caller that ignores the 0 for a missing item
    // still reads a terminated string.
    pchBuffer[0] = '\0';
    HWND item = WinWindowFromID(hwndDlg, idItem);
    if (item == NULLHANDLE) {
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(item, cchBufferMax, pchBuffer));
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
    // The longest text is "-32768": six characters and the terminator.
    char text[8];
    if (fSigned) {
        // The cast to SHORT brings the sign back: 65535 is written as "-1" here and as "65535" in
        // the unsigned branch.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<SHORT>(usValue)));
    } else {
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(usValue));
    }
    return WinSetDlgItemText(hwndDlg, idItem, text);
}

// The text must be a number and nothing else, blanks around it aside, and fit
// 16 bits: -32768 to 32767 when signed, 0 to 65535 when not. Otherwise the
// call fails and leaves the result alone.
BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned) {
    if (pResult == nullptr) {
        return FALSE;
    }
    char buffer[64];
    if (WinWindowFromID(hwndDlg, idItem) == NULLHANDLE) {
        return FALSE;
    }
    WinQueryDlgItemText(hwndDlg, idItem, sizeof buffer, buffer);
    std::string text = buffer;
    size_t pos = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (pos == std::string::npos) {
        return FALSE;
    }
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        // An unsigned query refuses any minus sign, even in "-0"; a plus sign is accepted either
        // way.
        if (negative && !fSigned) {
            return FALSE;
        }
        ++pos;
    }
    // A sign with nothing after it ends here.
    if (pos > end) {
        return FALSE;
    }
    long value = 0;
    for (; pos <= end; ++pos) {
        if (!std::isdigit(static_cast<unsigned char>(text[pos]))) {
            return FALSE;
        }
        value = value * 10 + (text[pos] - '0');
        // Checked after every digit, so value is at most 65535 * 10 + 9 before it is refused, and
        // a long row of digits cannot overflow it.
        if (value > 65535) {
            return FALSE;
        }
    }
    if (negative) {
        value = -value;
    }
    // The loop bounds only the size, so the signed range is settled here: "40000" passes unsigned
    // and fails signed, "-32768" passes signed. An unsigned result above 32767 is stored as the
    // SHORT with the same 16 bits, 65535 as -1.
    if (fSigned ? (value < -32768 || value > 32767) : value > 65535) {
        return FALSE;
    }
    *pResult = static_cast<SHORT>(value);
    return TRUE;
}
