// Launching the current entry: switch to its program when it already runs,
// otherwise open its desktop object or start it as a session of its own.
//
// A program counts as running when a switch-list item's title begins with
// the entry's switch-list text, compared over switchListLength characters.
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

HSWITCH EntryList::findRunningProgram() {
    EntryNode* entry = current();
    if (entry == NULL)
        return 0;

    USHORT count = (USHORT)WinQuerySwitchList(hab, NULL, 0);
    if (count == 0)
        return 0;

    ULONG size = count * SWITCH_ITEM_SIZE;
    PSWBLOCK block = (PSWBLOCK) new BYTE[size];
    ULONG filled = WinQuerySwitchList(hab, block, size);

    // The list may have changed between the two queries: never walk past
    // what the second one filled in.
    ULONG items = filled < count ? filled : count;
    if (block->cswentry < items)
        items = block->cswentry;

    HSWITCH found = 0;
    for (ULONG i = 0; i < items; i++) {
        SWENTRY* item = &block->aswentry[i];
        if (titleMatches(item->swctl.szSwtitle, entry->switchListText(), entry->switchListLength())) {
            found = item->hswitch;
            break;
        }
    }
    delete[](BYTE*) block;
    return found;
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
