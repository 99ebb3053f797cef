// Launching the current entry: switch to its program when it already runs,
// otherwise open its desktop object or start it as a session of its own.
//
// A program counts as running when a switch-list item's title begins with
// the entry's switch-list text, compared over switchListLength characters.
// Pressed again while one of its windows is active, the entry's againMode
// decides: nothing more, the next matching window, or minimise and restore.
#include <string.h>

#include <string>

#include "entrylist.h"
#include "messagebox.h"

static const char LAUNCH_ERROR_TITLE[] = "Quintelbarrow - Error";

// A WinQuerySwitchList buffer holds the count and then the items; one item's
// worth is the size of a one-item SWBLOCK.
static const ULONG SWITCH_ITEM_SIZE = sizeof(SWBLOCK);

static void launchError(const char* text) {
    messageBox(NULLHANDLE, text, LAUNCH_ERROR_TITLE, MB_OK);
}

// Whether a switch-list title belongs to the entry. An entry without a
// switch-list text answers to no title unless it compares nothing at all.
static int titleMatches(const char* title, const char* switchListText, USHORT switchListLength) {
    if (switchListLength == 0)
        return 1;
    if (switchListText == NULL)
        return 0;
    return strncmp(title, switchListText, switchListLength) == 0 ? 1 : 0;
}

// A fresh copy of the switch list, with the number of items it holds; the
// caller frees it with delete[].
static PSWBLOCK takeSnapshot(HAB hab, ULONG* items) {
    *items = 0;
    USHORT count = (USHORT)WinQuerySwitchList(hab, NULL, 0);
    if (count == 0)
        return NULL;

    ULONG size = count * SWITCH_ITEM_SIZE;
    PSWBLOCK block = (PSWBLOCK) new BYTE[size];
    ULONG filled = WinQuerySwitchList(hab, block, size);

    // The list may have changed between the two queries: never walk past
    // what the second one filled in.
    ULONG n = filled < count ? filled : count;
    if (block->cswentry < n)
        n = block->cswentry;
    *items = n;
    return block;
}

static int itemMatches(const SWENTRY* item, EntryNode* entry) {
    return titleMatches(item->swctl.szSwtitle, entry->switchListText(), entry->switchListLength());
}

static int isMinimised(HWND hwnd) {
    return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) != 0 ? 1 : 0;
}

// The index of the matching item whose window is the active one, or -1.
static LONG activeMatch(PSWBLOCK block, ULONG items, EntryNode* entry) {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (active == NULLHANDLE)
        return -1;
    for (ULONG i = 0; i < items; i++) {
        if (block->aswentry[i].swctl.hwnd == active && itemMatches(&block->aswentry[i], entry))
            return (LONG)i;
    }
    return -1;
}

// The first matching item at or after index from, wrapping around; -1 when
// none matches.
static LONG nextMatch(PSWBLOCK block, ULONG items, EntryNode* entry, ULONG from) {
    for (ULONG n = 0; n < items; n++) {
        ULONG i = (from + n) % items;
        if (itemMatches(&block->aswentry[i], entry))
            return (LONG)i;
    }
    return -1;
}

// The first matching item whose window is minimised, or -1.
static LONG minimisedMatch(PSWBLOCK block, ULONG items, EntryNode* entry) {
    for (ULONG i = 0; i < items; i++) {
        if (itemMatches(&block->aswentry[i], entry) && isMinimised(block->aswentry[i].swctl.hwnd))
            return (LONG)i;
    }
    return -1;
}

// A press on an entry whose program already runs, in the modes beside
// AGAIN_STAY: with one of its windows active, move on to the next matching
// window or minimise the active one; with one of them minimised by an
// earlier press, bring that one back. 1 when it acted, 0 when the launch
// goes on as usual.
static int pressedAgain(HAB hab, EntryNode* entry, int mode) {
    if (mode == AGAIN_STAY)
        return 0;
    ULONG items = 0;
    PSWBLOCK block = takeSnapshot(hab, &items);
    if (block == NULL)
        return 0;

    int acted = 0;
    HSWITCH target = 0;
    LONG active = activeMatch(block, items, entry);
    if (active >= 0 && mode == AGAIN_NEXT) {
        // With a single match the search comes back to the active one.
        LONG next = nextMatch(block, items, entry, (ULONG)active + 1);
        if (next != active)
            target = block->aswentry[next].hswitch;
        acted = 1;
    } else if (active >= 0 && mode == AGAIN_MINIMISE) {
        WinSetWindowPos(block->aswentry[active].swctl.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_MINIMIZE);
        acted = 1;
    } else if (mode == AGAIN_MINIMISE) {
        LONG minimised = minimisedMatch(block, items, entry);
        if (minimised >= 0) {
            target = block->aswentry[minimised].hswitch;
            acted = 1;
        }
    }
    delete[](BYTE*) block;
    if (target != 0)
        WinSwitchToProgram(target);
    return acted;
}

HSWITCH EntryList::findRunningProgram() {
    EntryNode* entry = current();
    if (entry == NULL)
        return 0;

    ULONG items = 0;
    PSWBLOCK block = takeSnapshot(hab, &items);
    if (block == NULL)
        return 0;

    HSWITCH found = 0;
    for (ULONG i = 0; i < items; i++) {
        if (itemMatches(&block->aswentry[i], entry)) {
            found = block->aswentry[i].hswitch;
            break;
        }
    }
    delete[](BYTE*) block;
    return found;
}

void EntryList::switchToCurrent() {
    EntryNode* entry = current();
    if (entry == NULL)
        return;
    if (againMode != AGAIN_STAY) {
        // The first press moved on or minimised; its repeats leave that be.
        ULONG items = 0;
        PSWBLOCK block = takeSnapshot(hab, &items);
        int settled =
            block != NULL && (activeMatch(block, items, entry) >= 0 ||
                              (againMode == AGAIN_MINIMISE && minimisedMatch(block, items, entry) >= 0));
        delete[](BYTE*) block;
        if (settled)
            return;
    }
    HSWITCH running = findRunningProgram();
    if (running != 0)
        WinSwitchToProgram(running);
}

void EntryList::changeToStartupDirectory() {
    EntryNode* entry = current();
    if (entry == NULL || entry->directory() == NULL)
        return;
    const char* directory = entry->directory();

    if (strlen(directory) >= 2 && directory[1] == ':') {
        char drive = directory[0];
        if (drive >= 'A' && drive <= 'Z')
            drive = (char)(drive - 'A' + 'a');
        // Anything but a letter gives a number outside 1 to 26, which the
        // platform refuses.
        ULONG driveNumber = (ULONG)(LONG)(drive - 'a' + 1);
        if (DosSetDefaultDisk(driveNumber) != NO_ERROR) {
            launchError("Invalid startup drive!");
            return;
        }
    }
    if (DosSetCurrentDir(directory) != NO_ERROR)
        launchError("Directory does not exist!");
}

void EntryList::launchCurrent() {
    EntryNode* entry = current();
    if (entry == NULL)
        return;

    if (pressedAgain(hab, entry, againMode))
        return;
    HSWITCH running = findRunningProgram();
    if (running != 0) {
        WinSwitchToProgram(running);
        return;
    }

    if (entry->sessionType() == SESSION_WPS_OBJECT) {
        HOBJECT object = entry->fileName() != NULL ? WinQueryObject(entry->fileName()) : NULLHANDLE;
        if (object == NULLHANDLE) {
            launchError("Invalid WPS Object ID.");
            return;
        }
        WinSetObjectData(object, "OPEN=DEFAULT");
        DosSleep(500);
        WinSwitchToProgram(findRunningProgram());
        return;
    }

    // The record gets copies of the entry's texts: a message box shown while
    // the directory is changed runs a nested message loop, in which the entry
    // may be changed or deleted, and the start still goes on with the entry
    // as it began.
    std::string title = entry->listBoxText() != NULL ? entry->listBoxText() : "";
    std::string program = entry->fileName() != NULL ? entry->fileName() : "";
    std::string inputs = entry->parameters() != NULL ? entry->parameters() : "";

    STARTDATA startData;
    memset(&startData, 0, sizeof startData);
    startData.Length = STARTDATA_LENGTH_THROUGH_INITYSIZE;
    startData.Related = SSF_RELATED_INDEPENDENT;
    startData.FgBg = SSF_FGBG_FORE;
    startData.TraceOpt = SSF_TRACEOPT_NONE;
    startData.PgmTitle = entry->listBoxText() != NULL ? title.data() : NULL;
    startData.PgmName = entry->fileName() != NULL ? program.data() : NULL;
    startData.PgmInputs = entry->parameters() != NULL ? (PBYTE)inputs.data() : NULL;
    startData.TermQ = NULL;
    startData.Environment = NULL;
    startData.InheritOpt = SSF_INHERTOPT_PARENT;
    startData.SessionType = entry->sessionType();
    startData.IconFile = NULL;
    startData.PgmHandle = 0;
    startData.PgmControl = SSF_CONTROL_VISIBLE;

    // The new program inherits the current drive and directory, so change
    // to the entry's before the start; a failure is reported and the start
    // goes on.
    if (entry->directory() != NULL)
        changeToStartupDirectory();

    WinSetFocus(HWND_DESKTOP, hwndFrame);

    ULONG sessionId = 0;
    PID processId = 0;
    APIRET rc = DosStartSession(&startData, &sessionId, &processId);
    if (rc != NO_ERROR && rc != ERROR_SMG_START_IN_BACKGROUND)
        launchError("Unable to start the requested program.");
}
