/*
 * Resolves caller-written paths purely as text, without touching the file system. translatePath()
 * tells the forms apart by their first characters, chooses a starting directory and a floor for
 * "..", and leaves the joining to appendLexically(). It reads the drives and directories from the
 * context it is given and changes none of them.
 */
#include "host/dos_path.h"

#include "pmdos.h"

namespace pm::host {

// Needs a non-empty base that begins with floor, since the climb is limited by comparing lengths
// alone. From /mnt/d/a with the floor /mnt/d, ..\..\b goes to /mnt/d, stays there for the second
// "..", and ends as /mnt/d/b.
std::string appendLexically(std::string base, std::string_view rel, bool backslashSeparates,
                            std::string_view floor) {
    auto isSeparator = [&](char c) { return c == '/' || (backslashSeparates && c == '\\'); };
    size_t i = 0;
    while (i < rel.size()) {
        while (i < rel.size() && isSeparator(rel[i])) {
            ++i;
        }
        size_t start = i;
        while (i < rel.size() && !isSeparator(rel[i])) {
            ++i;
        }
        std::string_view part = rel.substr(start, i - start);
        // The part is empty after a trailing separator, which is how the trailing slash
        // disappears.
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (base.size() > floor.size()) {
                size_t slash = base.rfind('/');
                // Going up from /a finds the slash at 0, and one character is kept so that the
                // result is / and not empty.
                base.resize(slash == 0 ? 1 : slash);
            }
            continue;
        }
        // Of the normalised paths, / alone already ends in a slash.
        if (base.back() != '/') {
            base += '/';
        }
        base += part;
    }
    return base;
}

std::string normalizeHostPath(std::string_view absolute) {
    return appendLexically("/", absolute, false, "/");
}

namespace {

// The directory that relative paths of a drive start from: its current one,
// unless that no longer lies within the drive's folder.
std::string startOfDrive(const PathContext& context, ULONG drive, const std::string& root) {
    const std::string& dir = context.driveDirectories[drive - 1];
    return !dir.empty() && isWithin(dir, root) ? dir : root;
}

}  // namespace

HostPath translatePath(std::string_view text, const PathContext& context) {
    HostPath result;
    if (text.empty()) {
        result.rc = ERROR_PATH_NOT_FOUND;
        return result;
    }
    const std::string* currentRoot = context.drives.root(context.currentDrive);

    // A colon in second place decides for this form, whatever precedes it: 1:x has drive number 0,
    // finds no root and fails as an invalid drive.
    if (text.size() >= 2 && text[1] == ':') {
        ULONG drive = driveNumberOf(text[0]);
        const std::string* root = context.drives.root(drive);
        if (root == nullptr) {
            result.rc = ERROR_INVALID_DRIVE;
            return result;
        }
        std::string_view rest = text.substr(2);
        // D:\x starts at the root of the drive, D:x at the directory kept for it.
        bool fromRoot = !rest.empty() && (rest.front() == '\\' || rest.front() == '/');
        std::string base = fromRoot ? *root : startOfDrive(context, drive, *root);
        result.path = appendLexically(std::move(base), rest, true, *root);
        result.drive = drive;
        return result;
    }
    if (text.front() == '\\') {
        // Without a mapped current drive the host root stands in, and the drive is then found from
        // the result.
        std::string root = currentRoot != nullptr ? *currentRoot : "/";
        result.path = appendLexically(root, text, true, root);
        result.drive =
            currentRoot != nullptr ? context.currentDrive : context.drives.driveContaining(result.path);
        return result;
    }
    if (text.front() == '/') {
        result.path = normalizeHostPath(text);
        result.drive = context.drives.driveContaining(result.path);
        return result;
    }
    // The drive's root may serve as the floor just when the current directory lies below it;
    // elsewhere the climb may go up to /.
    bool onCurrentDrive = currentRoot != nullptr && isWithin(context.currentDirectory, *currentRoot);
    std::string floor = onCurrentDrive ? *currentRoot : "/";
    result.path = appendLexically(context.currentDirectory, text, true, floor);
    result.drive = onCurrentDrive ? context.currentDrive : context.drives.driveContaining(result.path);
    return result;
}

}  // namespace pm::host
