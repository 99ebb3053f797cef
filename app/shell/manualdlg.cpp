// The manual viewer's procedure. The file is read afresh at every opening,
// line by line, into a text of at most MANUAL_LIMIT characters.
#include "manualdlg.h"

#include <cstdio>
#include <cstring>

#include "globals.h"
#include "hkl.h"
#include "messagebox.h"
#include "profilefile.h"

namespace {

const size_t MANUAL_LIMIT = 12000;
const char MANUAL_ENDING[] = ".DOC";

// The manual's path: the profile's, with the ending after its last dot
// replaced.
char* manualPath() {
    size_t length = std::strlen(profilePath);
    char* path = new char[length + sizeof MANUAL_ENDING];
    std::memcpy(path, profilePath, length + 1);
    char* dot = std::strrchr(path, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    std::strcat(path, MANUAL_ENDING);
    return path;
}

// Appends as much of piece as still fits; the text stops at the limit.
void append(char* text, size_t& length, const char* piece) {
    for (; *piece != '\0' && length < MANUAL_LIMIT; ++piece) {
        text[length++] = *piece;
    }
    text[length] = '\0';
}

void showManual(HWND hwnd, ProfileFile& file) {
    char* text = new char[MANUAL_LIMIT + 1];
    text[0] = '\0';
    size_t length = 0;
    // The end-of-file indicator is set only by the read that runs into the
    // end, so a last line with its line end brings one more, empty, line. A
    // read error ends the loop too, and so does a full text.
    do {
        const char* line = file.readLine();
        append(text, length, line != nullptr ? line : "");
        append(text, length, "\n");
    } while (!std::feof(file.stream()) && !std::ferror(file.stream()) && length < MANUAL_LIMIT);
    WinSetDlgItemText(hwnd, IDC_MANUAL_TEXT, text);
    delete[] text;
}

MRESULT initDialog(HWND hwnd) {
    centreDialog(hwnd);
    char* path = manualPath();
    ProfileFile* file = new ProfileFile(path, MODE_READ);
    delete[] path;  // the file keeps its own copy
    if (file->open()) {
        showManual(hwnd, *file);
    }
    delete file;
    return MRFROMSHORT(FALSE);  // the platform gives the initial focus
}

}  // namespace

MRESULT EXPENTRY ManualDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            return initDialog(hwnd);
        case WM_COMMAND:
            WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
            return MRFROMSHORT(0);
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
