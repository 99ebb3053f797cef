// A save that fails must say so and leave the former profile as it was: a
// folder that cannot be written, a read-only profile, and a disk that fills up
// during the save. Each failure is made real: permission bits where the tests
// do not run as root; as root, where permission bits stop nothing, a
// read-only bind mount or tmpfs in a private mount namespace of a child
// process, and the immutable attribute.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "entrylist.h"
#include "fsfaults.h"
#include "profile_entries.h"
#include "profile_files.h"

namespace {

using namespace profiletest;
using testsupport::inChild;
using testsupport::kCannotSetUp;
using testsupport::privateMounts;
using testsupport::readOnlyBindMount;
using testsupport::setImmutable;

const USHORT kListBoxId = 257;

// Exit codes of the child processes.
const int kSaveFailed = 0;
const int kSaveSucceeded = 1;
const int kFormerChanged = 2;
const int kLeftovers = 3;

class SaveFailure : public ::testing::Test {
  protected:
    SaveFailure() : list(0, 0, kListBoxId) {
        addFields(list, kBuiltIn);
        addFields(list, kClock);
        // Entries whose profile is larger than any limit below, so that the
        // save has to write a lot after the file was created.
        for (int i = 0; i < 50; ++i) {
            Fields f = kCommandWindow;
            f.parameters = Text(std::string(200, static_cast<char>('a' + i % 26)));
            addFields(list, f);
        }
        writeBytes(profile(), kWorkedExample);
    }

    std::string profile() const { return folder.file("HKL.DAT"); }
    int save() { return list.saveProfile(profile().c_str(), 0); }

    // The former profile is there byte for byte, and nothing beside it.
    void expectFormerProfileKept() {
        EXPECT_EQ(readBytes(profile()), std::string(kWorkedExample));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
    }

    // Runs the save with the profile's folder and the profile read-only (a
    // writable profile in a read-only folder is rewritten in place); the
    // save's result as kSaveFailed or kSaveSucceeded, or kCannotSetUp.
    int saveInReadOnlyFolder(const std::function<int()>& saving) {
        if (geteuid() != 0) {
            std::filesystem::permissions(profile(), std::filesystem::perms::owner_read);
            std::filesystem::permissions(
                folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            int result = saving() ? kSaveSucceeded : kSaveFailed;
            std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
            std::filesystem::permissions(
                profile(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            return result;
        }
        return inChild([&] {
            if (!privateMounts() || !readOnlyBindMount(folder.path().string())) {
                return kCannotSetUp;
            }
            return saving() ? kSaveSucceeded : kSaveFailed;
        });
    }

    TempFolder folder;
    EntryList list;
};

TEST_F(SaveFailure, FolderThatCannotBeWritten) {
    int result = saveInReadOnlyFolder([&] { return save(); });
    if (result == kCannotSetUp) {
        GTEST_SKIP() << "running as root without the right to mount: cannot make a folder read-only";
    }
    EXPECT_EQ(result, kSaveFailed);
    expectFormerProfileKept();
}

TEST_F(SaveFailure, ReadOnlyProfile) {
    if (geteuid() != 0) {
        std::filesystem::permissions(profile(), std::filesystem::perms::owner_read);
        EXPECT_EQ(save(), 0);
        std::filesystem::permissions(
            profile(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        expectFormerProfileKept();
        return;
    }
    // Root writes through permission bits, but not through the immutable
    // attribute.
    if (!setImmutable(profile(), true)) {
        GTEST_SKIP() << "running as root on a file system without the immutable attribute: "
                        "cannot make the profile read-only";
    }
    int result = save();
    setImmutable(profile(), false);
    EXPECT_EQ(result, 0);
    expectFormerProfileKept();
}

TEST_F(SaveFailure, FileSizeLimitReachedWhileWriting) {
    // The writes fail part way (EFBIG), as on a full disk: the file is created
    // and the first kilobyte is taken.
    int result = inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return kCannotSetUp;
        }
        return save() ? kSaveSucceeded : kSaveFailed;
    });
    ASSERT_NE(result, kCannotSetUp);
    EXPECT_EQ(result, kSaveFailed);
    expectFormerProfileKept();
}

TEST_F(SaveFailure, DiskFullWhileWriting) {
    // A small tmpfs over the folder, seen only by the child, filled up to the
    // last byte after the former profile was put on it.
    const std::string former(kWorkedExample);
    int result = inChild([&] {
        std::string at = folder.path().string();
        if (!privateMounts() || mount("tmpfs", at.c_str(), "tmpfs", 0, "size=128k") != 0) {
            return kCannotSetUp;
        }
        writeBytes(profile(), former);
        int fd = open(folder.file("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<char> block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        bool full = errno == ENOSPC;
        close(fd);
        if (!full) {
            return kCannotSetUp;
        }
        if (save()) {
            return kSaveSucceeded;
        }
        if (readBytes(profile()) != former) {
            return kFormerChanged;
        }
        if (folder.names() != std::vector<std::string>{"HKL.DAT", "filler"}) {
            return kLeftovers;
        }
        return kSaveFailed;
    });
    if (result == kCannotSetUp) {
        GTEST_SKIP() << "cannot mount a small tmpfs (needs root in a private mount namespace); "
                        "the file size limit test covers the same write error";
    }
    EXPECT_EQ(result, kSaveFailed) << "1: the save reported success, 2: the former profile changed, "
                                      "3: something was left beside it";
    expectFormerProfileKept();  // outside the child, the folder was never touched
}

TEST_F(SaveFailure, EmptyingAProfileThatCannotBeWritten) {
    EntryList builtInOnly(0, 0, kListBoxId);
    addFields(builtInOnly, kBuiltIn);
    int result = saveInReadOnlyFolder([&] { return builtInOnly.saveProfile(profile().c_str(), 0); });
    if (result == kCannotSetUp) {
        GTEST_SKIP() << "running as root without the right to mount: cannot make a folder read-only";
    }
    EXPECT_EQ(result, kSaveFailed);
    expectFormerProfileKept();
}

}  // namespace
