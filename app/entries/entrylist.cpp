#include "entrylist.h"

EntryList::EntryList(HAB anchor, HWND client, USHORT listBoxChildId)
    : hab(anchor),
      hwndClient(client),
      hwndListBox(WinWindowFromID(client, listBoxChildId)),
      hwndFrame(WinQueryWindow(client, QW_PARENT)),
      listBoxId(listBoxChildId),
      cursor(nullptr),
      againMode(AGAIN_STAY),
      profilePartlyRead(0) {}

EntryList::~EntryList() {
    while (cursor != nullptr) {
        deleteCurrent();
    }
}

// At the last entry the cursor stays put without any signal, so a walking loop must test isLast()
// first or it would never end.
void EntryList::moveNext() {
    if (cursor != nullptr && cursor->next() != nullptr) {
        cursor = cursor->next();
    }
}

void EntryList::movePrev() {
    if (cursor != nullptr && cursor->prev() != nullptr) {
        cursor = cursor->prev();
    }
}

void EntryList::moveFirst() {
    if (cursor == nullptr) {
        return;
    }
    while (!cursor->isFirst()) {
        cursor = cursor->prev();
    }
}

void EntryList::moveLast() {
    if (cursor == nullptr) {
        return;
    }
    while (!cursor->isLast()) {
        cursor = cursor->next();
    }
}

int EntryList::add(const char* fileName, const char* directory, const char* parameters,
                   const char* switchListText, USHORT switchListLength, const char* listBoxText,
                   LONG listIndex, USHORT sessionType, signed char hotKey) {
    // Must come before the node is built: linking behind a middle entry would overwrite its next
    // link and lose the entries after it.
    moveLast();
    EntryNode* node = new EntryNode(nullptr, cursor);
    if (fileName != nullptr) {
        node->setFileName(fileName);
    }
    if (directory != nullptr) {
        node->setDirectory(directory);
    }
    if (parameters != nullptr) {
        node->setParameters(parameters);
    }
    if (switchListText != nullptr) {
        node->setSwitchListText(switchListText);
    }
    if (listBoxText != nullptr) {
        node->setListBoxText(listBoxText);
    }
    node->setSwitchListLength(switchListLength);
    node->setListIndex(listIndex);
    node->setSessionType(sessionType);
    node->setHotKey(hotKey);
    if (cursor != nullptr) {
        cursor->setNext(node);
        node->setPrev(cursor);
    }
    cursor = node;
    return 1;
}

void EntryList::deleteCurrent() {
    // No caller deletes from an empty list; doing nothing is the safe answer.
    if (cursor == nullptr) {
        return;
    }
    EntryNode* node = cursor;
    EntryNode* before = node->prev();
    EntryNode* after = node->next();
    if (before != nullptr) {
        before->setNext(after);
    }
    if (after != nullptr) {
        after->setPrev(before);
    }
    // With A, B, C and the cursor on B, this gives A; deleting again gives C, then null.
    cursor = before != nullptr ? before : after;
    delete node;
}

int EntryList::findByHotKey(signed char key) {
    if (cursor == nullptr) {
        return 0;
    }
    // Starting at the front makes the earliest entry win when several share a hot key.
    moveFirst();
    for (;;) {
        if (cursor->matchesHotKey(key)) {
            return 1;
        }
        if (cursor->isLast()) {
            return 0;
        }
        moveNext();
    }
}
