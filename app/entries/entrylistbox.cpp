// The binding of the entry list to the main window's list box. The list box is
// unsorted and every row is appended at its end, so after a fill row i shows
// the i-th entry of the chain, and that entry's listIndex is i.
#include "entrylist.h"

int EntryList::isCurrentSelected() {
    if (cursor == nullptr) {
        return 0;
    }
    // The list box sign-extends its reply, so no selection reads as LIT_NONE
    // (-1), which equals no row index.
    MRESULT reply = WinSendMsg(hwndListBox, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID);
    return static_cast<LONG>(LONGFROMMR(reply)) == cursor->listIndex() ? 1 : 0;
}

LONG EntryList::selectedIndex() {
    if (cursor == nullptr) {
        return 0;
    }
    moveFirst();
    for (;;) {
        if (isCurrentSelected()) {
            return cursor->listIndex();
        }
        if (cursor->isLast()) {
            return 0;
        }
        moveNext();
    }
}

void EntryList::insertCurrentRow() {
    if (cursor == nullptr) {
        return;
    }
    // An absent title goes to the list box as a null text; it shows an empty
    // row. A failed insertion leaves the error reply as the index, which then
    // never matches a selected row.
    MRESULT reply = WinSendMsg(hwndListBox, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                               MPFROMP(const_cast<char*>(cursor->listBoxText())));
    cursor->setListIndex(static_cast<LONG>(LONGFROMMR(reply)));
}

void EntryList::clearListBox() {
    if (cursor == nullptr) {
        return;
    }
    moveFirst();
    WinSendMsg(hwndListBox, LM_DELETEALL, MPVOID, MPVOID);
    for (;;) {
        cursor->setListIndex(0);
        if (cursor->isLast()) {
            return;
        }
        moveNext();
    }
}

void EntryList::fillListBox() {
    if (cursor == nullptr) {
        return;
    }
    moveFirst();
    for (;;) {
        insertCurrentRow();
        if (cursor->isLast()) {
            return;
        }
        moveNext();
    }
}
