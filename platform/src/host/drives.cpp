/*
 * Maps drive numbers, counted from 1 for A, to host folders. configured() starts from the default
 * map and lays the file and then the environment variable over it, through addEntries() and map().
 * Lookups go by number with root() or by path with driveContaining(), and an empty string in
 * roots_ marks an unmapped drive.
 */
#include "host/drives.h"

#include "host/config.h"
#include "host/dos_path.h"

namespace pm::host {

// Compares character ranges, so the locale plays no part; 0 stands for no drive.
ULONG driveNumberOf(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        return static_cast<ULONG>(letter - 'a') + 1;
    }
    if (letter >= 'A' && letter <= 'Z') {
        return static_cast<ULONG>(letter - 'A') + 1;
    }
    return 0;
}

DriveMap::DriveMap() {
    // Index 2 is drive 3, C: it holds the whole host tree unless an entry maps it elsewhere.
    roots_[2] = "/";
}

DriveMap DriveMap::configured() {
    DriveMap drives;
    if (auto text = readConfigFile("drives")) {
        drives.addEntries(*text, '\n');
    }
    // Read after the file, so for the same letter the variable replaces the file's entry.
    if (auto text = configVariable("DRIVES")) {
        drives.addEntries(*text, ';');
    }
    return drives;
}

void DriveMap::addEntries(std::string_view text, char separator) {
    while (!text.empty()) {
        size_t end = text.find(separator);
        std::string_view entry = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) {
            entry.remove_prefix(1);
        }
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t' || entry.back() == '\r')) {
            entry.remove_suffix(1);
        }
        // Entries such as D:/mnt/d and D:=/mnt/d pass; other text, comment lines among it, is
        // skipped without an error.
        if (entry.size() < 3 || entry[1] != ':') {
            continue;
        }
        ULONG drive = driveNumberOf(entry[0]);
        std::string_view path = entry.substr(2);
        if (!path.empty() && path.front() == '=') {
            path.remove_prefix(1);
        }
        while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) {
            path.remove_prefix(1);
        }
        // Relative folders are ignored, as roots must be absolute for isWithin() to compare them.
        if (drive != 0 && !path.empty() && path.front() == '/') {
            map(drive, path);
        }
    }
}

void DriveMap::map(ULONG drive, std::string_view root) {
    if (drive >= 1 && drive <= kDriveCount) {
        // Normalising gives at least /, so a mapped drive cannot end up with the empty string of
        // an unmapped one.
        roots_[drive - 1] = normalizeHostPath(root);
    }
}

// The pointer leads into this map, so it must not outlive the map.
const std::string* DriveMap::root(ULONG drive) const {
    if (drive < 1 || drive > kDriveCount || roots_[drive - 1].empty()) {
        return nullptr;
    }
    return &roots_[drive - 1];
}

ULONG DriveMap::mappedMask() const {
    ULONG mask = 0;
    for (ULONG i = 0; i < kDriveCount; ++i) {
        if (!roots_[i].empty()) {
            // Drive 1 is bit 0; with C alone mapped the mask is 4.
            mask |= 1u << i;
        }
    }
    return mask;
}

// The longest root wins: with C at / and D at /mnt/d, /mnt/d/x lies on drive 4. Of equal roots the
// lower number is kept.
ULONG DriveMap::driveContaining(std::string_view hostPath) const {
    ULONG best = 0;
    size_t bestLength = 0;
    for (ULONG i = 0; i < kDriveCount; ++i) {
        const std::string& root = roots_[i];
        if (!root.empty() && isWithin(hostPath, root) && (best == 0 || root.size() > bestLength)) {
            best = i + 1;
            bestLength = root.size();
        }
    }
    return best;
}

bool isWithin(std::string_view path, std::string_view root) {
    // Handled apart because / already ends in the separator that the test below looks for after
    // the root.
    if (root == "/") {
        return !path.empty() && path.front() == '/';
    }
    // The character after the root must be a slash, or /mnt/data would count as inside /mnt/d. The
    // equal prefix ensures that the index is in range.
    return path.substr(0, root.size()) == root && (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace pm::host
