/*
 * Finds entries by address alone, never reading through a stale pointer.
 */
#include "findentry.h"

#include "globals.h"

int findEntry(EntryNode* entry) {
    entryList->moveFirst();
    for (EntryNode* node = entryList->current(); node != nullptr; node = entryList->current()) {
        if (node == entry) {
            return 1;
        }
        if (node->isLast()) {
            // A miss leaves the cursor on this last entry.
            return 0;
        }
        entryList->moveNext();
    }
    return 0;
}
