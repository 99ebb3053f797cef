// One program definition of the launcher, and the node that chains it into the
// entry list.
//
// An entry owns its five texts, each a private heap copy. A text of fewer than
// two characters is never stored: the setters keep such a field absent (null),
// so every present text has at least two characters.
#ifndef HKL_ENTRIES_ENTRY_H
#define HKL_ENTRIES_ENTRY_H

#include "pm.h"

// The session type that marks a Workplace Shell object: fileName holds the
// object id, which is opened instead of started.
#define SESSION_WPS_OBJECT 727

class Entry {
  public:
    Entry();
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    signed char hotKey() const { return hotKey_; }
    const char* listBoxText() const { return listBoxText_; }
    LONG listIndex() const { return listIndex_; }
    const char* switchListText() const { return switchListText_; }
    USHORT switchListLength() const { return switchListLength_; }
    const char* fileName() const { return fileName_; }
    const char* directory() const { return directory_; }
    const char* parameters() const { return parameters_; }
    USHORT sessionType() const { return sessionType_; }

    void setHotKey(signed char c) { hotKey_ = c; }
    void setListBoxText(const char* text) { replaceText(listBoxText_, text); }
    void setListIndex(LONG i) { listIndex_ = i; }
    void setSwitchListText(const char* text) { replaceText(switchListText_, text); }
    void setSwitchListLength(USHORT n) { switchListLength_ = n; }
    void setFileName(const char* text) { replaceText(fileName_, text); }
    void setDirectory(const char* text) { replaceText(directory_, text); }
    void setParameters(const char* text) { replaceText(parameters_, text); }
    void setSessionType(USHORT t) { sessionType_ = t; }

    // 1 when the key selects this entry: the key equals the hot key without
    // its top bit, or that value plus 0x20 (an upper-case letter also answers
    // to its lower-case form).
    int matchesHotKey(signed char key) const;

  private:
    static void replaceText(char*& field, const char* text);

    signed char hotKey_;
    char* listBoxText_;
    LONG listIndex_;
    char* switchListText_;
    USHORT switchListLength_;
    char* fileName_;
    char* directory_;
    char* parameters_;
    USHORT sessionType_;
};

// An entry with the two links of the doubly linked entry list. The node does
// not own its neighbours; linking and unlinking are the list's business.
class EntryNode : public Entry {
  public:
    EntryNode(EntryNode* nextNode, EntryNode* prevNode);
    ~EntryNode();
    EntryNode(const EntryNode&) = delete;
    EntryNode& operator=(const EntryNode&) = delete;

    EntryNode* next() const { return next_; }
    EntryNode* prev() const { return prev_; }
    void setNext(EntryNode* n) { next_ = n; }
    void setPrev(EntryNode* p) { prev_ = p; }
    int isLast() const { return next_ == nullptr ? 1 : 0; }
    int isFirst() const { return prev_ == nullptr ? 1 : 0; }

  private:
    EntryNode* next_;
    EntryNode* prev_;
};

#endif
