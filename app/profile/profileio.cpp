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
#include <cstring>

#include "entrylist.h"
#include "profilefile.h"

namespace {

const char PROFILE_HEADER[] = "HKL BEGIN PROFILE";
const char PROFILE_END[] = "HKL END PROFILE";

char* copyText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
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
    for (;;) {
        // Every read reuses the file's buffer, so each text is copied at once.
        char* fileName = copyText(file.readText(' '));
        char* directory = copyText(file.readText(' '));
        char* parameters = copyText(file.readText(' '));
        char* switchListText = copyText(file.readText(' '));
        char* listBoxText = copyText(file.readText(' '));
        USHORT switchListLength = static_cast<USHORT>(file.readInt(' '));
        USHORT sessionType = static_cast<USHORT>(file.readInt(' '));
        signed char hotKey = file.readChar(' ');
        add(fileName, directory, parameters, switchListText, switchListLength, listBoxText, 0, sessionType,
            hotKey);
        delete[] fileName;
        delete[] directory;
        delete[] parameters;
        delete[] switchListText;
        delete[] listBoxText;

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
    if (!includeFirst) {
        if (cursor->isLast()) {
            // Only the built-in entry is left, which is never saved: a profile
            // on the disk would bring deleted entries back at the next start.
            ProfileFile file(path, MODE_WRITE);
            return file.removeFile();
        }
        moveNext();
    }

    // The profile is written whole to a new file, which takes the old one's
    // place only once it is safely on the disk: a failed save keeps the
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
