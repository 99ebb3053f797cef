// The file services through the API, on real files: a replacement takes a
// file's place in one step, keeps its permissions and follows a symbolic
// link; one that fails leaves the former file and nothing beside it; and
// DosDelete answers with the platform's codes.
//
// The tests run as root too, where permission bits stop nothing: there a
// read-only file is made with the immutable attribute and a read-only folder
// with a read-only bind mount in a private mount namespace of a child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fsfaults.h"
#include "pm.h"

namespace {

namespace fs = std::filesystem;
using testsupport::inChild;
using testsupport::kCannotSetUp;
using testsupport::setImmutable;

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pmfile-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes, fs::perms perms = fs::perms(0644)) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::permissions(path, perms);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything below folder, sorted, as paths relative to it.
std::vector<std::string> contents(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        names.push_back(item.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// Runs the function with folder read-only: by its permission bits, or as root
// in a child with a read-only bind mount over it. The function's result, or
// kCannotSetUp.
int withReadOnlyFolder(const std::string& folder, const std::function<int()>& run) {
    if (geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        int result = run();
        fs::permissions(folder, fs::perms::owner_all);
        return result;
    }
    return inChild([&] {
        if (!testsupport::privateMounts() || !testsupport::readOnlyBindMount(folder)) {
            return kCannotSetUp;
        }
        return run();
    });
}

// Makes path read-only for this process until the end of the scope: by its
// permission bits, or as root by the immutable attribute. made() is false
// where neither can be done.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
        if (geteuid() != 0) {
            fs::permissions(path_, fs::perms::owner_read);
            made_ = true;
        } else {
            made_ = immutable_ = setImmutable(path_, true);
        }
    }
    ~ReadOnlyFile() {
        if (immutable_) {
            setImmutable(path_, false);
        } else if (made_) {
            fs::permissions(path_, fs::perms(0644));
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool made() const { return made_; }

  private:
    std::string path_;
    bool made_ = false;
    bool immutable_ = false;
};

struct Replacement {
    APIRET rc = NO_ERROR;
    FILE* stream = nullptr;
};

Replacement openReplacement(const std::string& target) {
    Replacement r;
    r.rc = PmOpenReplacement(target.c_str(), &r.stream);
    return r;
}

class Replace : public ::testing::Test {
  protected:
    std::string target() const { return dir / "HKL.DAT"; }

    TempDir dir;
};

TEST_F(Replace, CommitPutsTheNewContentsInPlaceInOneStepWithThePermissionsOfTheFormer) {
    writeFile(target(), "former", fs::perms(0640));
    ino_t formerInode = inodeOf(target());
    std::ifstream reader(target(), std::ios::binary);  // opened on the former file

    Replacement r = openReplacement(target());
    ASSERT_EQ(r.rc, NO_ERROR);
    ASSERT_NE(r.stream, nullptr);
    EXPECT_EQ(readFile(target()), "former") << "opening the replacement must not touch the file";

    ASSERT_GT(std::fputs("new contents", r.stream), 0);
    EXPECT_EQ(PmCommitReplacement(r.stream), NO_ERROR);

    EXPECT_EQ(readFile(target()), "new contents");
    EXPECT_EQ(modeOf(target()), 0640u);
    EXPECT_NE(inodeOf(target()), formerInode) << "the former file was written over instead of replaced";
    EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
    // Whoever had the former file open still reads it whole.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()),
              "former");
}

// Where the file system has unnamed files, the new contents have no name
// until the commit: a process killed while it writes leaves nothing.
TEST_F(Replace, TheNewContentsHaveNoNameUntilTheCommit) {
    int probe = open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) {
        GTEST_SKIP() << "this file system has no unnamed files";
    }
    close(probe);
    writeFile(target(), "former");
    int result = inChild([&] {
        Replacement r = openReplacement(target());
        if (r.rc != NO_ERROR) {
            return 1;
        }
        std::string bytes(100000, 'x');
        std::fwrite(bytes.data(), 1, bytes.size(), r.stream);
        std::fflush(r.stream);
        raise(SIGKILL);
        return 2;
    });
    EXPECT_EQ(result, 128 + SIGKILL);
    EXPECT_EQ(readFile(target()), "former");
    EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
}

TEST_F(Replace, AFileThatIsNotThereYetIsCreatedWithTheUsualPermissions) {
    mode_t mask = umask(022);
    Replacement r = openReplacement(target());
    umask(mask);
    ASSERT_EQ(r.rc, NO_ERROR);
    std::fputs("first", r.stream);
    ASSERT_EQ(PmCommitReplacement(r.stream), NO_ERROR);
    EXPECT_EQ(readFile(target()), "first");
    EXPECT_EQ(modeOf(target()), 0644u);
    EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
}

TEST_F(Replace, TheStreamIsCloseOnExecAndADiscardLeavesTheFormerFile) {
    writeFile(target(), "former");
    Replacement r = openReplacement(target());
    ASSERT_EQ(r.rc, NO_ERROR);
    int flags = fcntl(fileno(r.stream), F_GETFD);
    ASSERT_NE(flags, -1);
    EXPECT_NE(flags & FD_CLOEXEC, 0) << "a started program would inherit the stream";
    std::fputs("never committed", r.stream);

    EXPECT_EQ(PmDiscardReplacement(r.stream), NO_ERROR);
    EXPECT_EQ(readFile(target()), "former");
    EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
    EXPECT_EQ(PmDiscardReplacement(nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Replace, ASymbolicLinkIsFollowedToWhereTheFileLiesAndKept) {
    fs::create_directory(dir / "real");
    writeFile(dir / "real/HKL.DAT", "former", fs::perms(0600));
    fs::create_symlink("real/HKL.DAT", target());  // relative, as users make them

    Replacement r = openReplacement(target());
    ASSERT_EQ(r.rc, NO_ERROR);
    std::fputs("through the link", r.stream);
    ASSERT_EQ(PmCommitReplacement(r.stream), NO_ERROR);

    EXPECT_TRUE(fs::is_symlink(target()));
    EXPECT_EQ(fs::read_symlink(target()), "real/HKL.DAT");
    EXPECT_EQ(readFile(dir / "real/HKL.DAT"), "through the link");
    EXPECT_EQ(modeOf(dir / "real/HKL.DAT"), 0600u);
    EXPECT_EQ(contents(dir.path()), (std::vector<std::string>{"HKL.DAT", "real", "real/HKL.DAT"}));
}

TEST_F(Replace, ReplacementsAtTheSameTimeDoNotMeet) {
    writeFile(target(), "former");
    Replacement first = openReplacement(target());
    Replacement second = openReplacement(target());
    ASSERT_EQ(first.rc, NO_ERROR);
    ASSERT_EQ(second.rc, NO_ERROR);
    std::fputs("first", first.stream);
    std::fputs("second", second.stream);
    ASSERT_EQ(PmCommitReplacement(second.stream), NO_ERROR);
    ASSERT_EQ(PmCommitReplacement(first.stream), NO_ERROR);
    EXPECT_EQ(readFile(target()), "first");
    EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
}

TEST_F(Replace, WhatCannotBeReplacedIsRefusedAndNothingIsCreated) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> setUp;
        std::string name;
        APIRET rc;
    };
    const std::vector<Case> cases = {
        {"a folder named like the file", [](const TempDir& d) { fs::create_directory(d / "HKL.DAT"); },
         "HKL.DAT", ERROR_ACCESS_DENIED},
        {"a folder on the way that is a file", [](const TempDir& d) { writeFile(d / "plain", "plain"); },
         "plain/HKL.DAT", ERROR_PATH_NOT_FOUND},
        {"a missing folder", [](const TempDir&) {}, "missing/HKL.DAT", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        c.setUp(d);
        std::vector<std::string> before = contents(d.path());
        Replacement r = openReplacement(d / c.name);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.stream, nullptr);
        EXPECT_EQ(contents(d.path()), before);
    }
    FILE* stream = nullptr;
    EXPECT_EQ(PmOpenReplacement("", &stream), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(PmOpenReplacement(nullptr, &stream), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PmOpenReplacement(target().c_str(), nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(stream, nullptr);
    EXPECT_TRUE(contents(dir.path()).empty());
}

TEST_F(Replace, AReadOnlyFileIsNotReplaced) {
    writeFile(target(), "former");
    ReadOnlyFile readOnly(target());
    if (!readOnly.made()) {
        GTEST_SKIP() << "running as root on a file system without the immutable attribute";
    }
    Replacement r = openReplacement(target());
    EXPECT_EQ(r.rc, ERROR_ACCESS_DENIED);
    EXPECT_EQ(r.stream, nullptr);
    EXPECT_EQ(readFile(target()), "former");
    EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
}

// Exit codes of the children below that are not APIRET values.
const int kOpenFailed = 70;
const int kCommitSucceeded = 71;
const int kFileDamaged = 72;

TEST_F(Replace, AWriteThatDoesNotReachTheDiskLeavesTheFormerFileAndNothingBeside) {
    // The file size limit makes writes fail part way (EFBIG) as on a full
    // disk: in the writes themselves, or only in the flush of the commit.
    struct Case {
        const char* what;
        size_t bytes;
    };
    const Case cases[] = {{"in the writes", 256 * 1024}, {"in the flush", 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(target(), "former");
        int result = inChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {1024, 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return kCannotSetUp;
            }
            Replacement r = openReplacement(target());
            if (r.rc != NO_ERROR) {
                return kOpenFailed;
            }
            // A buffer larger than the smaller case, so that its bytes are
            // written only by the flush.
            setvbuf(r.stream, nullptr, _IOFBF, 8192);
            std::string bytes(c.bytes, 'x');
            std::fwrite(bytes.data(), 1, bytes.size(), r.stream);
            APIRET rc = PmCommitReplacement(r.stream);
            return rc == NO_ERROR ? kCommitSucceeded : static_cast<int>(rc);
        });
        ASSERT_NE(result, kCannotSetUp);
        EXPECT_TRUE(result == ERROR_DISK_FULL || result == ERROR_WRITE_FAULT)
            << "child ended with " << result;
        EXPECT_EQ(readFile(target()), "former");
        EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
    }
}

TEST_F(Replace, ARenameThatFailsLeavesNoNewFile) {
    writeFile(target(), "former");
    Replacement r = openReplacement(target());
    ASSERT_EQ(r.rc, NO_ERROR);
    std::fputs("new contents", r.stream);
    // Meanwhile a folder that is not empty took the file's place: no rename
    // can replace it.
    fs::remove(target());
    fs::create_directory(target());
    writeFile(dir / "HKL.DAT/inside", "kept");

    EXPECT_EQ(PmCommitReplacement(r.stream), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readFile(dir / "HKL.DAT/inside"), "kept");
    EXPECT_EQ(contents(dir.path()), (std::vector<std::string>{"HKL.DAT", "HKL.DAT/inside"}));
}

TEST_F(Replace, AReadOnlyFolderAndFileLetNoReplacementBeMade) {
    writeFile(target(), "former");
    int result = withReadOnlyFolder(dir.path(), [&] {
        // Below root the file is made read-only as well: a writable one
        // would be rewritten in place.
        if (geteuid() != 0) {
            fs::permissions(target(), fs::perms::owner_read);
        }
        Replacement r = openReplacement(target());
        return r.stream == nullptr ? static_cast<int>(r.rc) : kCommitSucceeded;
    });
    if (result == kCannotSetUp) {
        GTEST_SKIP() << "running as root without the right to mount: cannot make a folder read-only";
    }
    EXPECT_EQ(result, ERROR_ACCESS_DENIED);
    EXPECT_EQ(readFile(target()), "former");
    EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
}

// A folder that takes no new file (a shared install) with a file that its
// user may write, and a file with other hard links, which a rename would
// split: both are rewritten in place, as the same file.
TEST_F(Replace, AFileThatCannotBeReplacedByARenameIsRewrittenInPlace) {
    struct Case {
        const char* what;
        bool readOnlyFolder;
        bool hardLink;
    };
    const Case cases[] = {{"a folder that takes no new file", true, false},
                          {"a second hard link", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string file = d / "HKL.DAT";
        writeFile(file, "former contents, longer than the new", fs::perms(0640));
        if (c.hardLink) {
            fs::create_hard_link(file, d / "other-name");
        }
        const ino_t inode = inodeOf(file);
        int result = testsupport::asUnprivilegedOwner(d.path(), [&] {
            if (c.readOnlyFolder) {
                fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
            }
            Replacement r = openReplacement(file);
            if (r.rc != NO_ERROR) {
                return kOpenFailed;
            }
            std::fputs("new contents", r.stream);
            APIRET rc = PmCommitReplacement(r.stream);
            return rc == NO_ERROR ? kCommitSucceeded : static_cast<int>(rc);
        });
        fs::permissions(d.path(), fs::perms::owner_all);
        ASSERT_NE(result, kCannotSetUp);
        EXPECT_EQ(result, kCommitSucceeded);
        EXPECT_EQ(readFile(file), "new contents");
        EXPECT_EQ(inodeOf(file), inode);
        EXPECT_EQ(modeOf(file), 0640u);
        if (c.hardLink) {
            EXPECT_EQ(readFile(d / "other-name"), "new contents");
        }
        EXPECT_EQ(contents(d.path()).size(), c.hardLink ? 2u : 1u) << "something was left beside";
    }
}

// A rewrite in place on a disk with no room left: contents that need more
// room than the former file holds are refused before anything of the file is
// written over; contents that fit in its room are written.
TEST_F(Replace, AnInPlaceRewriteOnAFullDiskTakesItsRoomBeforeItWrites) {
    const std::string former(64 * 1024, 'o');
    struct Case {
        const char* what;
        size_t bytes;
        int expected;
    };
    const Case cases[] = {{"longer than the former", 3 * 64 * 1024, ERROR_DISK_FULL},
                          {"shorter than the former", 1000, kCommitSucceeded}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string file = d / "HKL.DAT";
        int result = inChild([&] {
            if (!testsupport::privateMounts() ||
                mount("tmpfs", d.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
                return kCannotSetUp;
            }
            writeFile(file, former);
            int fd = open((d / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            std::vector<char> block(4096, 'f');
            while (write(fd, block.data(), block.size()) > 0) {
            }
            while (write(fd, block.data(), 1) > 0) {
            }
            close(fd);
            int rc = testsupport::asUnprivilegedOwner(d.path(), [&] {
                fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
                Replacement r = openReplacement(file);
                if (r.rc != NO_ERROR) {
                    return kOpenFailed;
                }
                std::string bytes(c.bytes, 'n');
                std::fwrite(bytes.data(), 1, bytes.size(), r.stream);
                APIRET commit = PmCommitReplacement(r.stream);
                return commit == NO_ERROR ? kCommitSucceeded : static_cast<int>(commit);
            });
            if (rc == kCannotSetUp) {
                return rc;
            }
            // A failed rewrite leaves the former contents, a done one the new.
            const std::string now = readFile(file);
            const bool whole = now == (rc == kCommitSucceeded ? std::string(c.bytes, 'n') : former);
            return whole ? rc : kFileDamaged;
        });
        if (result == kCannotSetUp) {
            GTEST_SKIP() << "cannot mount a small tmpfs (needs root in a private mount namespace)";
        }
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(Replace, TheOwnerIsKeptWhereTheProcessMayGiveTheFileAway) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    writeFile(target(), "former", fs::perms(0640));
    ASSERT_EQ(chown(target().c_str(), 65534, 65534), 0);
    Replacement r = openReplacement(target());
    ASSERT_EQ(r.rc, NO_ERROR);
    std::fputs("new contents", r.stream);
    ASSERT_EQ(PmCommitReplacement(r.stream), NO_ERROR);
    struct stat st {};
    ASSERT_EQ(stat(target().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A process that died between naming its new file and the rename left it
// behind: the next replacement in that folder removes it, and only what has
// exactly that form.
TEST_F(Replace, NewFilesOfProcessesThatAreGoneAreRemovedByTheNextReplacement) {
    writeFile(target(), "former");
    pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string gone = std::to_string(dead);
    // Also one named after this process that it does not hold open: a
    // process of an earlier start that had the same id.
    const std::vector<std::string> leftovers = {"HKL.DAT." + gone + "-0.new", "HKL.DAT." + gone + "-17.new",
                                                "HKL.DAT." + std::to_string(getpid()) + "-50.new"};
    for (const std::string& name : leftovers) {
        writeFile(dir / name, "half a profile");
    }
    // Of a process that is alive, of another file, or of another form.
    std::vector<std::string> kept = {"HKL.DAT.1-0.new",
                                     "OTHER.DAT." + gone + "-0.new",
                                     "HKL.DAT." + gone + ".new",
                                     "HKL.DAT." + gone + "-x.new",
                                     "HKL.DAT." + gone + "-0.old",
                                     "xHKL.DAT." + gone + "-0.new"};
    for (const std::string& name : kept) {
        writeFile(dir / name, "someone's");
    }
    fs::create_directory(dir / ("HKL.DAT." + gone + "-1.new"));
    fs::create_symlink("HKL.DAT", dir / ("HKL.DAT." + gone + "-2.new"));
    kept.push_back("HKL.DAT." + gone + "-1.new");
    kept.push_back("HKL.DAT." + gone + "-2.new");

    Replacement r = openReplacement(target());
    ASSERT_EQ(r.rc, NO_ERROR);
    std::fputs("new contents", r.stream);
    ASSERT_EQ(PmCommitReplacement(r.stream), NO_ERROR);

    std::vector<std::string> expected = kept;
    expected.push_back("HKL.DAT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents(dir.path()), expected);
    EXPECT_EQ(readFile(target()), "new contents");
}

TEST_F(Replace, AStreamThatIsNoReplacementIsRefusedAndLeftOpen) {
    writeFile(target(), "former");
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(PmCommitReplacement(stream), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PmDiscardReplacement(stream), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(std::fclose(stream), 0) << "a refused call must leave the stream open";
    EXPECT_EQ(PmCommitReplacement(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(readFile(target()), "former");
    EXPECT_EQ(contents(dir.path()), std::vector<std::string>{"HKL.DAT"});
}

TEST(DosDelete, AnswersWithThePlatformsCodes) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> setUp;
        std::string name;
        APIRET rc;
        std::vector<std::string> after;
    };
    auto plainFile = [](const TempDir& d) { writeFile(d / "file", "text"); };
    const std::vector<Case> cases = {
        {"a plain file", plainFile, "file", NO_ERROR, {}},
        {"a file that is not there", plainFile, "other", ERROR_FILE_NOT_FOUND, {"file"}},
        {"in a missing folder", plainFile, "missing/file", ERROR_FILE_NOT_FOUND, {"file"}},
        {"below a file", plainFile, "file/inner", ERROR_PATH_NOT_FOUND, {"file"}},
        {"a folder",
         [](const TempDir& d) { fs::create_directory(d / "sub"); },
         "sub",
         ERROR_ACCESS_DENIED,
         {"sub"}},
        {"a symbolic link: the link goes, the file stays",
         [](const TempDir& d) {
             writeFile(d / "file", "text");
             fs::create_symlink("file", d / "link");
         },
         "link",
         NO_ERROR,
         {"file"}},
        {"a link that leads nowhere",
         [](const TempDir& d) { fs::create_symlink("gone", d / "link"); },
         "link",
         ERROR_ACCESS_DENIED,
         {"link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        c.setUp(d);
        EXPECT_EQ(DosDelete((d / c.name).c_str()), c.rc);
        EXPECT_EQ(contents(d.path()), c.after);
    }
    EXPECT_EQ(DosDelete(nullptr), ERROR_INVALID_PARAMETER);
}

TEST(DosDelete, KeepsAReadOnlyFileAndALinkToOne) {
    TempDir d;
    writeFile(d / "file", "text");
    fs::create_symlink("file", d / "link");
    ReadOnlyFile readOnly(d / "file");
    if (!readOnly.made()) {
        GTEST_SKIP() << "running as root on a file system without the immutable attribute";
    }
    EXPECT_EQ(DosDelete((d / "file").c_str()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete((d / "link").c_str()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(contents(d.path()), (std::vector<std::string>{"file", "link"}));
    EXPECT_EQ(readFile(d / "file"), "text");
}

TEST(DosDelete, AFileInAReadOnlyFolderStays) {
    TempDir d;
    writeFile(d / "file", "text");
    int result =
        withReadOnlyFolder(d.path(), [&] { return static_cast<int>(DosDelete((d / "file").c_str())); });
    if (result == kCannotSetUp) {
        GTEST_SKIP() << "running as root without the right to mount: cannot make a folder read-only";
    }
    EXPECT_EQ(result, ERROR_ACCESS_DENIED);
    EXPECT_EQ(readFile(d / "file"), "text");
}

}  // namespace

namespace {

// What a user's machine may hold in a file's place: only a plain file is
// opened, and a FIFO with no writer, a device or a folder is refused at once
// instead of blocking the open or never ending the read.
TEST(PmOpenPlainFile, OpensOnlyAPlainFileAndNeverWaits) {
    TempDir d;
    writeFile(d / "plain", "contents");
    fs::create_symlink(d / "plain", d / "link");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", d / "zero");
    fs::create_directory(d / "folder");
    struct Case {
        const char* name;
        APIRET expected;
    };
    const Case cases[] = {{"plain", NO_ERROR},
                          {"link", NO_ERROR},
                          {"missing", ERROR_FILE_NOT_FOUND},
                          {"plain/below", ERROR_PATH_NOT_FOUND},
                          {"fifo", ERROR_ACCESS_DENIED},
                          {"zero", ERROR_ACCESS_DENIED},
                          {"folder", ERROR_ACCESS_DENIED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* stream = reinterpret_cast<FILE*>(1);
        EXPECT_EQ(PmOpenPlainFile((d / c.name).c_str(), &stream), c.expected);
        if (c.expected != NO_ERROR) {
            EXPECT_EQ(stream, nullptr);
            continue;
        }
        ASSERT_NE(stream, nullptr);
        char text[16] = {};
        EXPECT_EQ(std::fread(text, 1, sizeof text, stream), 8u);
        EXPECT_STREQ(text, "contents");
        EXPECT_TRUE(fcntl(fileno(stream), F_GETFD) & FD_CLOEXEC);
        std::fclose(stream);
    }
}

}  // namespace
