// The program's entries: one doubly linked chain of EntryNodes in insertion
// order, with a cursor that marks the current entry, bound to the main
// window's list box.
//
// The list keeps no head or tail pointer. The cursor is its only link into the
// chain; it is null exactly when the list is empty, and operations that need an
// end of the chain walk there from the cursor. Nearly every operation leaves
// the cursor on its result, and the next operation works on that entry.
#ifndef HKL_ENTRIES_ENTRYLIST_H
#define HKL_ENTRIES_ENTRYLIST_H

#include "entry.h"
#include "pm.h"

// What a launch does when the entry's window is already the active one.
#define AGAIN_STAY 0      // nothing more (a second match is never reached)
#define AGAIN_NEXT 1      // on to the next matching window, cycling
#define AGAIN_MINIMISE 2  // minimise it; the next press brings it back

class EntryList {
  public:
    // The list box must already exist as the child listBoxId of the client,
    // and the client must be the client window of its frame.
    EntryList(HAB anchor, HWND client, USHORT listBoxChildId);
    ~EntryList();
    EntryList(const EntryList&) = delete;
    EntryList& operator=(const EntryList&) = delete;

    EntryNode* current() const { return cursor; }
    void moveNext();
    void movePrev();
    void moveFirst();
    void moveLast();

    // Appends a new entry behind the last one and makes it current. Texts of
    // fewer than two characters end up absent. Always 1.
    int add(const char* fileName, const char* directory, const char* parameters, const char* switchListText,
            USHORT switchListLength, const char* listBoxText, LONG listIndex, USHORT sessionType,
            signed char hotKey);
    // Removes the current entry; the cursor moves to its predecessor, else to
    // its successor, else to none. The list box keeps the row until the next
    // refill.
    void deleteCurrent();
    // Leaves the cursor on the first entry that answers to the key and returns
    // 1; on no match the cursor rests on the last entry and the result is 0.
    int findByHotKey(signed char key);

    // List-box binding.
    // The row index of the selected entry, with the cursor on it; 0 when no
    // entry is selected (the cursor then rests on the last entry) and also
    // when row 0 is, which callers take as no selection.
    LONG selectedIndex();
    int isCurrentSelected();
    void insertCurrentRow();
    void clearListBox();
    void fillListBox();

    // The profile (app/profile).
    int loadProfile(const char* path);
    int saveProfile(const char* path, int includeFirst);
    // 1 when the last loadProfile left part of its file unread: more than
    // blanks after the end line, or a file past the reading's limit.
    int profileReadInPart() const { return profilePartlyRead; }

    // Launching the current entry (app/launch).
    HSWITCH findRunningProgram();
    void launchCurrent();
    // A repeat of a held hot key: switches to the running program but
    // starts nothing, and never moves on or minimises.
    void switchToCurrent();
    void changeToStartupDirectory();
    void setAgainMode(int mode) { againMode = mode; }

  private:
    HAB hab;
    HWND hwndClient;
    HWND hwndListBox;
    HWND hwndFrame;
    USHORT listBoxId;
    EntryNode* cursor;
    int againMode;
    int profilePartlyRead;
};

#endif
