#include "entry.h"

#include <cstring>

Entry::Entry()
    : hotKey_(0),
      listBoxText_(nullptr),
      listIndex_(0),
      switchListText_(nullptr),
      switchListLength_(10),
      fileName_(nullptr),
      directory_(nullptr),
      parameters_(nullptr),
      sessionType_(0) {}

Entry::~Entry() {
    delete[] listBoxText_;
    delete[] switchListText_;
    delete[] fileName_;
    delete[] directory_;
    delete[] parameters_;
}

void Entry::replaceText(char*& field, const char* text) {
    // Copy before releasing, so that handing a field its own text is harmless.
    char* copy = nullptr;
    if (text != nullptr) {
        size_t length = std::strlen(text);
        if (length >= 2) {
            copy = new char[length + 1];
            std::memcpy(copy, text, length + 1);
        }
    }
    delete[] field;
    field = copy;
}

int Entry::matchesHotKey(signed char key) const {
    int h = hotKey_ & 0x7F;
    if (static_cast<unsigned char>(key) == h) {
        return 1;
    }
    // A signed key never exceeds 0x7F, so a lower-case hot key (whose value
    // plus 0x20 lies above it) answers only to itself.
    if (key == h + 0x20) {
        return 1;
    }
    return 0;
}

EntryNode::EntryNode(EntryNode* nextNode, EntryNode* prevNode) : next_(nextNode), prev_(prevNode) {}

EntryNode::~EntryNode() {
    next_ = nullptr;
    prev_ = nullptr;
}
