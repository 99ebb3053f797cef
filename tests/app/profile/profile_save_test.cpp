// What a save does to the file it finds: a profile of ours is replaced, and
// emptied when there is nothing left to write; a file that this run could not
// load is never emptied and is kept beside before it is replaced; a folder
// that takes no new file still lets a writable profile be saved; and a save
// killed half way leaves nothing that the next one does not clear away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "entrylist.h"
#include "fsfaults.h"
#include "profile_entries.h"
#include "profile_files.h"

namespace {

using namespace profiletest;
using testsupport::asUnprivilegedOwner;
using testsupport::inChild;
using testsupport::kCannotSetUp;

const USHORT kListBoxId = 257;
const int kSaveFailed = 0;
const int kSaveSucceeded = 1;

const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Files that begin with something other than the header line: a profile
// that an editor changed, and files that were never profiles.
struct NotAProfile {
    const char* what;
    std::string bytes;
};
const std::vector<NotAProfile> kNotProfiles = {
    {"a byte-order mark before the header", kByteOrderMark + kWorkedExample},
    {"the header in lower case", "hkl begin profile\r\nFilename: C:\\X.EXE\r\n"},
    {"the header with a trailing blank", "HKL BEGIN PROFILE \r\nFilename: C:\\X.EXE\r\n"},
    {"a letter", "Dear user,\nthis is not a profile.\n"},
    {"binary bytes", std::string("\x00\x01\x02\xff HKL BEGIN PROFILE\r\n", 24)},
};

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

class ProfileSave : public ::testing::Test {
  protected:
    ProfileSave() : list(0, 0, kListBoxId) { addFields(list, kBuiltIn); }

    std::string profile() const { return folder.file("HKL.DAT"); }
    std::string backup() const { return folder.file("HKL.DAT.bak"); }

    // The entries that the program would start with from the profile.
    std::vector<Fields> loaded() const { return loaded(profile()); }
    static std::vector<Fields> loaded(const std::string& path) {
        EntryList fresh(0, 0, kListBoxId);
        addFields(fresh, kBuiltIn);
        fresh.loadProfile(path.c_str());
        return entriesOf(fresh);
    }

    TempFolder folder;
    EntryList list;
};

// The program loads the profile, fails on it, and the user's New and Cancel
// then save a list that holds only the built-in entry.
TEST_F(ProfileSave, NothingToWriteLeavesAFileThatIsNotAProfileAsItIs) {
    for (const NotAProfile& c : kNotProfiles) {
        SCOPED_TRACE(c.what);
        writeBytes(profile(), c.bytes);
        EntryList started(0, 0, kListBoxId);
        addFields(started, kBuiltIn);
        ASSERT_EQ(started.loadProfile(profile().c_str()), 0);
        EXPECT_EQ(started.saveProfile(profile().c_str(), 0), 1);
        EXPECT_EQ(readBytes(profile()), c.bytes);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
    }
}

TEST_F(ProfileSave, NothingToWriteLeavesAFileThatCannotBeReadAsItIs) {
    writeBytes(profile(), kWorkedExample);
    std::filesystem::permissions(profile(), std::filesystem::perms::owner_write);
    int result = asUnprivilegedOwner(folder.path().string(), [&] {
        return list.saveProfile(profile().c_str(), 0) ? kSaveSucceeded : kSaveFailed;
    });
    ASSERT_NE(result, kCannotSetUp);
    EXPECT_EQ(result, kSaveSucceeded);
    std::filesystem::permissions(profile(), std::filesystem::perms::owner_all);
    EXPECT_EQ(readBytes(profile()), std::string(kWorkedExample));
}

// A profile reached through a symbolic link is emptied where it lies: the
// link stays, and the next start finds no entries through it.
TEST_F(ProfileSave, EmptyingAProfileThroughALinkKeepsTheLink) {
    std::filesystem::create_directory(folder.path() / "real");
    const std::string real = folder.file("real/HKL.DAT");
    writeBytes(real, kWorkedExample);
    std::filesystem::create_symlink("real/HKL.DAT", profile());

    ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(profile()));
    EXPECT_EQ(std::filesystem::read_symlink(profile()), "real/HKL.DAT");
    EXPECT_EQ(readBytes(real), "");
    EXPECT_EQ(loaded(), std::vector<Fields>{kBuiltIn});
}

TEST_F(ProfileSave, AFileThatIsNotAProfileIsKeptBesideBeforeItIsReplaced) {
    for (const NotAProfile& c : kNotProfiles) {
        SCOPED_TRACE(c.what);
        TempFolder here;
        const std::string path = here.file("HKL.DAT");
        writeBytes(path, c.bytes);
        EntryList started(0, 0, kListBoxId);
        addFields(started, kBuiltIn);
        ASSERT_EQ(started.loadProfile(path.c_str()), 0);
        addFields(started, kClock);
        addFields(started, kCommandWindow);

        ASSERT_EQ(started.saveProfile(path.c_str(), 0), 1);
        EXPECT_EQ(readBytes(path), std::string(kWorkedExample));
        EXPECT_EQ(readBytes(here.file("HKL.DAT.bak")), c.bytes);
        EXPECT_EQ(here.names(), (std::vector<std::string>{"HKL.DAT", "HKL.DAT.bak"}));

        // The next save replaces a profile of ours, and the kept file stays.
        started.deleteCurrent();
        ASSERT_EQ(started.saveProfile(path.c_str(), 0), 1);
        EXPECT_EQ(readBytes(here.file("HKL.DAT.bak")), c.bytes);
    }
}

// What follows the end line decides whether the file was read whole: blanks
// and line ends are nothing, anything else (a second block written by hand,
// a stray word) is part of the file that the load did not take in. Such a
// file is kept beside before the first save replaces it, and left as it is
// by a save with nothing to write.
TEST_F(ProfileSave, AProfileWithMoreAfterItsEndLineIsKeptBesideBeforeItIsReplaced) {
    const std::string block = kWorkedExample;
    struct Case {
        const char* what;
        std::string after;
        bool partly;
    };
    const Case cases[] = {
        {"nothing", "", false},
        {"blanks, tabs and line ends", " \t\r\n\r\n\f", false},
        {"a final Ctrl-Z", "\r\n\x1a", false},
        {"a second block", "\r\n" + block, true},
        {"a word", "\r\nnotes", true},
        {"a zero byte", std::string("\r\n\0", 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder here;
        const std::string path = here.file("HKL.DAT");
        const std::string former = block + c.after;
        writeBytes(path, former);
        EntryList started(0, 0, kListBoxId);
        addFields(started, kBuiltIn);
        ASSERT_EQ(started.loadProfile(path.c_str()), 1);
        EXPECT_EQ(entriesOf(started), (std::vector<Fields>{kBuiltIn, kClock, kCommandWindow}));
        EXPECT_EQ(started.profileReadInPart(), c.partly ? 1 : 0);

        // Nothing to write: a file read in part is not ours to empty.
        EntryList builtInOnly(0, 0, kListBoxId);
        addFields(builtInOnly, kBuiltIn);
        ASSERT_EQ(builtInOnly.saveProfile(path.c_str(), 0), 1);
        EXPECT_EQ(readBytes(path), c.partly ? former : "");
        writeBytes(path, former);

        started.deleteCurrent();
        ASSERT_EQ(started.saveProfile(path.c_str(), 0), 1);
        EXPECT_EQ(loaded(path), (std::vector<Fields>{kBuiltIn, kClock}));
        if (c.partly) {
            EXPECT_EQ(readBytes(here.file("HKL.DAT.bak")), former);
        } else {
            EXPECT_EQ(here.names(), std::vector<std::string>{"HKL.DAT"});
        }
    }
}

TEST_F(ProfileSave, AProfileOrAnEmptyFileIsReplacedWithoutKeepingIt) {
    const std::string formers[] = {kWorkedExample, ""};
    for (const std::string& former : formers) {
        writeBytes(profile(), former);
        addFields(list, kClock);
        ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
    }
}

TEST_F(ProfileSave, AFileThatIsNotAProfileAndCannotBeReadIsNotReplaced) {
    const std::string former = kByteOrderMark + kWorkedExample;
    writeBytes(profile(), former);
    std::filesystem::permissions(profile(), std::filesystem::perms::owner_write);
    addFields(list, kClock);
    int result = asUnprivilegedOwner(folder.path().string(), [&] {
        return list.saveProfile(profile().c_str(), 0) ? kSaveSucceeded : kSaveFailed;
    });
    ASSERT_NE(result, kCannotSetUp);
    EXPECT_EQ(result, kSaveFailed);
    std::filesystem::permissions(profile(), std::filesystem::perms::owner_all);
    EXPECT_EQ(readBytes(profile()), former);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
}

// A shared install: the user may write the profile but not its folder. The
// profile is rewritten in place, as the same file with its mode.
TEST_F(ProfileSave, AWritableProfileInAFolderThatTakesNoNewFileIsSavedInPlace) {
    writeBytes(profile(), kWorkedExample);
    std::filesystem::permissions(profile(), std::filesystem::perms(0640));
    const ino_t inode = inodeOf(profile());
    addFields(list, kClock);
    int result = asUnprivilegedOwner(folder.path().string(), [&] {
        std::filesystem::permissions(folder.path(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        return list.saveProfile(profile().c_str(), 0) ? kSaveSucceeded : kSaveFailed;
    });
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    ASSERT_NE(result, kCannotSetUp);
    EXPECT_EQ(result, kSaveSucceeded);
    EXPECT_EQ(loaded(), (std::vector<Fields>{kBuiltIn, kClock}));
    EXPECT_EQ(inodeOf(profile()), inode);
    EXPECT_EQ(std::filesystem::status(profile()).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
}

// Saves of a large profile killed at moments spread over the save: each
// leaves the former profile or the new one, and after the next save nothing
// but the profile is left in the folder.
TEST_F(ProfileSave, ASaveKilledHalfWayLeavesNothingAfterTheNextSave) {
    const size_t entries = 20000;
    for (size_t i = 0; i < entries; ++i) {
        addFields(list, kCommandWindow);
    }
    writeBytes(profile(), kWorkedExample);
    for (int round = 0; round < 6; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                list.saveProfile(profile().c_str(), 0);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        const std::vector<Fields> found = loaded();
        EXPECT_TRUE(found.size() == 3 || found.size() == entries + 1) << found.size() << " entries";
    }
    EntryList small(0, 0, kListBoxId);
    addFields(small, kBuiltIn);
    addFields(small, kClock);
    ASSERT_EQ(small.saveProfile(profile().c_str(), 0), 1);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
    EXPECT_EQ(loaded(), (std::vector<Fields>{kBuiltIn, kClock}));
}

}  // namespace
