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

// What lies at the profile's path before a save.
enum FormerFile {
    FORMER_NONE,        // nothing
    FORMER_PROFILE,     // a file that begins with the header line
    FORMER_EMPTY,       // an empty file, as a save of no entries leaves it
    FORMER_OTHER,       // a file of any other contents
    FORMER_UNREADABLE,  // a file that cannot be read
};

int formerFile(const char* path) {
    ProfileFile file(path, MODE_READ);
    if (!file.open()) {
        return errno == ENOENT ? FORMER_NONE : FORMER_UNREADABLE;
    }
    const char* line = file.readLine();
    if (std::ferror(file.stream())) {
        return FORMER_UNREADABLE;
    }
    if (std::strcmp(line, PROFILE_HEADER) == 0) {
        return FORMER_PROFILE;
    }
    return line[0] == '\0' && std::feof(file.stream()) ? FORMER_EMPTY : FORMER_OTHER;
}

// Keeps the file at path, byte for byte, as path.bak beside it. 1 when the
// copy is safely on the disk.
int keepBackup(const char* path) {
    size_t length = std::strlen(path);
    char* backupPath = new char[length + sizeof ".bak"];
    std::memcpy(backupPath, path, length);
    std::memcpy(backupPath + length, ".bak", sizeof ".bak");
    FILE* backup = nullptr;
    APIRET rc = PmOpenReplacement(backupPath, &backup);
    delete[] backupPath;
    if (rc != NO_ERROR) {
        return 0;
    }
    FILE* from = std::fopen(path, "rb");
    if (from == nullptr) {
        PmDiscardReplacement(backup);
        return 0;
    }
    char block[16384];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, from)) > 0) {
        std::fwrite(block, 1, got, backup);
    }
    int readFailed = std::ferror(from);
    std::fclose(from);
    if (readFailed) {
        PmDiscardReplacement(backup);
        return 0;
    }
    return PmCommitReplacement(backup) == NO_ERROR ? 1 : 0;
}

// A read error leaves the end-of-file indicator clear; it ends the load just
// the same.
int atEndOfFile(ProfileFile& file) {
    return std::feof(file.stream()) || std::ferror(file.stream());
}

}  // namespace

int EntryList::loadProfile(const char* path) {
    ProfileFile file(path, MODE_READ);
    if (!file.open()) {
        return 0;
    }
    const char* line = file.readLine();
    if (line == nullptr || std::strcmp(line, PROFILE_HEADER) != 0) {
        return 0;
    }
    KeptText keptFileName;
    KeptText keptDirectory;
    KeptText keptParameters;
    KeptText keptSwitchListText;
    KeptText keptListBoxText;
    for (;;) {
        // Every read reuses the file's buffer, so each text is copied at once.
        const char* fileName = keptFileName.keep(file.readText(' '));
        const char* directory = keptDirectory.keep(file.readText(' '));
        const char* parameters = keptParameters.keep(file.readText(' '));
        const char* switchListText = keptSwitchListText.keep(file.readText(' '));
        const char* listBoxText = keptListBoxText.keep(file.readText(' '));
        USHORT switchListLength = static_cast<USHORT>(file.readInt(' '));
        USHORT sessionType = static_cast<USHORT>(file.readInt(' '));
        signed char hotKey = file.readChar(' ');
        add(fileName, directory, parameters, switchListText, switchListLength, listBoxText, 0, sessionType,
            hotKey);

        // The line after an entry is either the end line or a separator that
        // may hold anything else.
        line = file.readLine();
        if (std::strcmp(line, PROFILE_END) == 0 || atEndOfFile(file)) {
            return 1;
        }
    }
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
    // A file that is not a profile is one this run could not load: it is
    // kept beside before it is replaced, and one that cannot be read, and so
    // not kept, is not replaced either.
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
