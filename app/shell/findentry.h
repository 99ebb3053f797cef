// Finding an entry again after a nested loop, in which it may have been
// deleted.
#ifndef HKL_SHELL_FINDENTRY_H
#define HKL_SHELL_FINDENTRY_H

#include "entry.h"

// Walks entryList from its first entry and leaves the cursor on entry: 1.
// 0 when the entry is no longer in the list.
int findEntry(EntryNode* entry);

#endif
