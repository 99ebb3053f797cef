// Loading and saving the profile, the text file of labelled lines that keeps
// the user's entries from one run to the next:
//
//   HKL BEGIN PROFILE
//   eight lines per entry (Filename, Directory, Parameters, Switch_List_Text,
//   List_Box_Text, Switch_List_Length, Session_Type, Hot_Key), each entry
//   followed by an empty line, the last one by
//   HKL END PROFILE
//
// The reader goes by position alone and never compares labels, so a
// hand-edited file is never rejected: a missing or extra line shifts the fields
// that follow it, and the load goes on.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "entrylist.h"
#include "profilefile.h"

namespace {

const char PROFILE_HEADER[] = "HKL BEGIN PROFILE";
const char PROFILE_END[] = "HKL END PROFILE";

// A copy of a text that the next read would overwrite; its room is reused
// from one entry to the next.
class KeptText {
  public:
    KeptText() : text_(nullptr), capacity_(0) {}
    ~KeptText() { delete[] text_; }
    KeptText(const KeptText&) = delete;
    KeptText& operator=(const KeptText&) = delete;

    // The copy, or null for no text.
    const char* keep(const char* text) {
        if (text == nullptr) {
            return nullptr;
        }
        size_t length = std::strlen(text);
        if (length + 1 > capacity_) {
            delete[] text_;
            capacity_ = length + 1 > 64 ? length + 1 : 64;
            text_ = new char[capacity_];
        }
        std::memcpy(text_, text, length + 1);
        return text_;
    }

  private:
    char* text_;
    size_t capacity_;
};

// A profile is the user's list of programs, some hundreds of bytes an entry;
// a file larger than this is read this far and counts as read in part.
const size_t PROFILE_LIMIT = 64 * 1024 * 1024;

// How much of a file a reading of it took in.
enum ProfileRead {
    READ_WHOLE,  // everything up to the end line, and only blanks after it
    READ_PART,   // more after the end line, a read error, or the limit met
};

// A read error leaves the end-of-file indicator clear; it ends the reading
// just the same, and so does the limit.
int atEndOfFile(ProfileFile& file) {
    return std::feof(file.stream()) || std::ferror(file.stream()) || file.isCutShort();
}

int isHeader(const char* line) {
    return line != nullptr && std::strcmp(line, PROFILE_HEADER) == 0;
}

// The texts of an entry, copied at once because every read reuses the
// file's buffer; their room is reused from one entry to the next.
struct KeptTexts {
    KeptText fileName;
    KeptText directory;
    KeptText parameters;
    KeptText switchListText;
    KeptText listBoxText;
};

// Reads the eight lines of an entry and appends it to the list.
void readEntry(ProfileFile& file, EntryList& list, KeptTexts& kept) {
    const char* fileName = kept.fileName.keep(file.readText(' '));
    const char* directory = kept.directory.keep(file.readText(' '));
    const char* parameters = kept.parameters.keep(file.readText(' '));
    const char* switchListText = kept.switchListText.keep(file.readText(' '));
    const char* listBoxText = kept.listBoxText.keep(file.readText(' '));
    USHORT switchListLength = static_cast<USHORT>(file.readInt(' '));
    USHORT sessionType = static_cast<USHORT>(file.readInt(' '));
    signed char hotKey = file.readChar(' ');
    list.add(fileName, directory, parameters, switchListText, switchListLength, listBoxText, 0, sessionType,
             hotKey);
}

// Reads the entries that follow the header line in file order and appends
// them to list; without a list, only finds where they end.
int readEntries(ProfileFile& file, EntryList* list) {
    KeptTexts kept;
    for (;;) {
        if (list == nullptr) {
            // Only where the entries end matters: their eight lines are
            // passed over as the labelled reads would take them.
            for (int field = 0; field < 8; ++field) {
                file.skipLine();
            }
        } else {
            readEntry(file, *list, kept);
        }

        // The line after an entry is either the end line or a separator that
        // may hold anything else. What follows the end line is never read as
        // entries; a file that holds more there (a second block written by
        // hand) has not been read whole.
        const char* line = file.readLine();
        if (std::strcmp(line, PROFILE_END) == 0) {
            return file.restIsBlank() ? READ_WHOLE : READ_PART;
        }
        if (atEndOfFile(file)) {
            return std::ferror(file.stream()) || file.isCutShort() ? READ_PART : READ_WHOLE;
        }
    }
}

// What lies at the profile's path before a save.
enum FormerFile {
    FORMER_NONE,        // nothing
    FORMER_PROFILE,     // a profile read whole
    FORMER_EMPTY,       // an empty file, as a save of no entries leaves it
    FORMER_OTHER,       // a file of any other contents, or a profile read in part
    FORMER_UNREADABLE,  // a file that cannot be read, or no plain file
};

int formerFile(const char* path) {
    ProfileFile file(path, MODE_READ);
    file.setReadLimit(PROFILE_LIMIT);
    if (!file.open()) {
        return file.isMissing() ? FORMER_NONE : FORMER_UNREADABLE;
    }
    const char* line = file.readLine();
    if (std::ferror(file.stream())) {
        return FORMER_UNREADABLE;
    }
    if (!isHeader(line)) {
        return line[0] == '\0' && std::feof(file.stream()) ? FORMER_EMPTY : FORMER_OTHER;
    }
    int read = readEntries(file, nullptr);
    if (std::ferror(file.stream())) {
        return FORMER_UNREADABLE;
    }
    return read == READ_WHOLE ? FORMER_PROFILE : FORMER_OTHER;
}

// Keeps the file at path, byte for byte, as path.bak beside it. 1 when the
// copy is safely on the disk. Only a plain file is copied, and only the bytes
// it held when it was opened.
int keepBackup(const char* path) {
    FILE* from = nullptr;
    if (PmOpenPlainFile(path, &from) != NO_ERROR) {
        return 0;
    }
    size_t length = std::strlen(path);
    char* backupPath = new char[length + sizeof ".bak"];
    std::memcpy(backupPath, path, length);
    std::memcpy(backupPath + length, ".bak", sizeof ".bak");
    FILE* backup = nullptr;
    APIRET rc = PmOpenReplacement(backupPath, &backup);
    delete[] backupPath;
    if (rc != NO_ERROR) {
        std::fclose(from);
        return 0;
    }
    int copied = 1;
    long size = std::fseek(from, 0, SEEK_END) == 0 ? std::ftell(from) : -1;
    if (size < 0 || std::fseek(from, 0, SEEK_SET) != 0) {
        copied = 0;
    }
    char block[16384];
    for (long left = size; copied && left > 0;) {
        size_t want = left < static_cast<long>(sizeof block) ? static_cast<size_t>(left) : sizeof block;
        size_t got = std::fread(block, 1, want, from);
        if (got == 0 || std::fwrite(block, 1, got, backup) != got) {
            copied = 0;
        }
        left -= static_cast<long>(got);
    }
    std::fclose(from);
    if (!copied) {
        PmDiscardReplacement(backup);
        return 0;
    }
    return PmCommitReplacement(backup) == NO_ERROR ? 1 : 0;
}

}  // namespace

int EntryList::loadProfile(const char* path) {
    profilePartlyRead = 0;
    ProfileFile file(path, MODE_READ);
    file.setReadLimit(PROFILE_LIMIT);
    if (!file.open()) {
        return 0;
    }
    if (!isHeader(file.readLine())) {
        return 0;
    }
    profilePartlyRead = readEntries(file, this) == READ_PART;
    return 1;
}

int EntryList::saveProfile(const char* path, int includeFirst) {
    if (cursor == nullptr) {
        return 0;
    }
    moveFirst();
    int former = formerFile(path);
    if (!includeFirst) {
        if (cursor->isLast()) {
            // Only the built-in entry is left, which is never saved. A profile
            // of ours still holds the entries the user deleted, which would
            // come back at the next start: it is emptied, and an empty file
            // loads as no profile. Any other file is not ours to empty (this
            // run could not load it), and stays as it is.
            if (former != FORMER_PROFILE) {
                return 1;
            }
            ProfileFile file(path, MODE_WRITE);
            return file.openReplacement() && file.commitReplacement() ? 1 : 0;
        }
        moveNext();
    }
    // A file that is not a profile, or not one read whole, is one this run
    // could not load: it is kept beside before it is replaced, and one that
    // cannot be read, and so not kept, is not replaced either.
    if (former == FORMER_UNREADABLE || (former == FORMER_OTHER && !keepBackup(path))) {
        return 0;
    }

    // The profile is written whole as new contents, which take the old ones'
    // place only once they are safely on the disk: a failed save keeps the
    // former profile.
    ProfileFile file(path, MODE_WRITE);
    if (!file.openReplacement()) {
        return 0;
    }
    file.writeLine(PROFILE_HEADER);
    for (;;) {
        file.writeText("Filename: ", cursor->fileName());
        file.writeText("Directory: ", cursor->directory());
        file.writeText("Parameters: ", cursor->parameters());
        file.writeText("Switch_List_Text: ", cursor->switchListText());
        file.writeText("List_Box_Text: ", cursor->listBoxText());
        file.writeInt("Switch_List_Length: ", static_cast<SHORT>(cursor->switchListLength()));
        file.writeInt("Session_Type: ", static_cast<SHORT>(cursor->sessionType()));
        file.writeChar("Hot_Key: ", static_cast<char>(cursor->hotKey()));
        if (cursor->isLast()) {
            file.writeLine(PROFILE_END);
            break;
        }
        file.writeLine("");
        moveNext();
    }
    return file.commitReplacement();
}
