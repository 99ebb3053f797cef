// Files that a user's machine can hold in the places of the program's own:
// a symbolic link to a device, FIFOs, an endless or huge window-position
// file, a profile of several blocks written by hand, and a full disk under a
// profile that is rewritten in place. The real program is started on each,
// as a user starts it; it must neither hang nor end abnormally, and must lose
// no entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fsfaults.h"
#include "programfolder.h"

namespace {

namespace fs = std::filesystem;
using systemtest::ProgramFolder;
using testsupport::readFile;
using testsupport::RunResult;

const std::string kClock =
    "Filename: /opt/apps/clock\r\nDirectory: /opt/apps\r\nParameters: NULL\r\n"
    "Switch_List_Text: Clock\r\nList_Box_Text: Clock\r\nSwitch_List_Length: 5\r\n"
    "Session_Type: 3\r\nHot_Key: C\r\n";
const std::string kShell =
    "Filename: /bin/sh\r\nDirectory: /tmp\r\nParameters: -i\r\n"
    "Switch_List_Text: OS/2 Window\r\nList_Box_Text: Command Window\r\nSwitch_List_Length: 11\r\n"
    "Session_Type: 2\r\nHot_Key: W\r\n";

void makeFifo(const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

bool isFifo(const fs::path& path) {
    return fs::is_fifo(fs::symlink_status(path));
}

// Each file that the program reads, as a FIFO: with nobody writing to it,
// an open that waits would never return. The program goes on as without the
// file: no profile, no manual text, no stored position.
TEST(HostileFiles, AFifoInTheProfilesManualsOrPositionsPlaceIsTakenForAMissingFile) {
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"HKL.DAT", R"(
            expect rows "Quintelbarrow"
            choose "File/Save"
            expect message "Quintelbarrow - Notice" "Profile Saved!"
            answer "Ok"
        )"},
        {"HKL.DOC", R"(
            choose "Help/User's Manual..."
            expect window "Quintelbarrow - Help" active
            expect text 601 ""
            answer "Ok"
            expect window "Quintelbarrow - Help" gone
        )"},
        {"windowpos", R"(
            expect window "Quintelbarrow" active
            expect rows "Quintelbarrow"
        )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder program;
        fs::path fifo =
            std::string(c.what) == "windowpos" ? program.config() / c.what : program.folder() / c.what;
        makeFifo(fifo);
        RunResult result = program.run(c.script);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(isFifo(fifo)) << "the FIFO was replaced";
    }
}

// A profile that leads to a device: reading /dev/zero never ends, and a
// copy of it would fill the disk. It is no profile, and no save replaces it.
TEST(HostileFiles, AProfileLinkedToADeviceIsNeitherReadNorCopiedNorReplaced) {
    ProgramFolder program;
    fs::create_symlink("/dev/zero", program.profile());
    RunResult result = program.run(R"(
        expect rows "Quintelbarrow"
        choose "File/New Entry..."
        type "Clock"
        answer "Ok"
        expect message "Quintelbarrow - ERROR" "Profile NOT Saved!"
        answer "Ok"
        choose "File/Save"
        expect message "Quintelbarrow - ERROR" "Profile NOT Saved!"
        answer "Ok"
    )");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fs::read_symlink(program.profile()), "/dev/zero");
    EXPECT_FALSE(fs::exists(fs::symlink_status(program.folder() / "HKL.DAT.bak")));
}

// Window positions that never end (/dev/zero), or run to many megabytes:
// only the first few kilobytes are read, and a record there still counts.
TEST(HostileFiles, AnEndlessOrHugePositionFileIsReadOnlyAsFarAsItsLimit) {
    {
        SCOPED_TRACE("/dev/zero");
        ProgramFolder program;
        fs::create_symlink("/dev/zero", program.config() / "windowpos");
        RunResult result = program.run("expect window \"Quintelbarrow\" active\n");
        EXPECT_EQ(result.status, 0) << result.err;
    }
    {
        SCOPED_TRACE("a record followed by 8 MB of other lines");
        ProgramFolder program;
        std::string text = "HKL\tWinSwp\t40 50 320 200 normal\n";
        const std::string filler = std::string(99, 'x') + '\n';
        while (text.size() < 8 * 1024 * 1024) {
            text += filler;
        }
        testsupport::writeFile(program.config() / "windowpos", text);
        RunResult result = program.run(R"(
            expect window "Quintelbarrow" active
            dump "tree.txt"
        )");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(
            readFile(program.folder() / "tree.txt").find("frame \"Quintelbarrow\" at 40,50 size 320x200"),
            std::string::npos)
            << readFile(program.folder() / "tree.txt");
    }
}

// Each entry written as a block of its own, as "an empty line between
// entries" may be read: only the first block loads, as the format has it,
// but the program says so and the save keeps the whole file beside.
TEST(HostileFiles, AProfileOfSeveralBlocksIsKeptWholeBesideTheFirstSave) {
    ProgramFolder program;
    const std::string blocks = "HKL BEGIN PROFILE\r\n" + kClock + "HKL END PROFILE\r\n\r\n" +
                               "HKL BEGIN PROFILE\r\n" + kShell + "HKL END PROFILE\r\n";
    testsupport::writeFile(program.profile(), blocks);
    RunResult result = program.run(R"(
        expect rows "Quintelbarrow" "Clock"
        choose "File/Save"
        expect message "Quintelbarrow - Notice" "Profile Saved!"
        answer "Ok"
    )");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("only the first part of the profile"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(program.folder() / "HKL.DAT.bak"), blocks);
    EXPECT_EQ(readFile(program.profile()), "HKL BEGIN PROFILE\r\n" + kClock + "HKL END PROFILE\r\n");

    // A profile the program wrote has nothing after its end line: no word
    // at the next start, and the backup is left as it is.
    RunResult again = program.run("expect rows \"Quintelbarrow\" \"Clock\"\n");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(readFile(program.folder() / "HKL.DAT.bak"), blocks);

    // Blanks and line ends after the end line are no second part.
    ProgramFolder trailing;
    testsupport::writeFile(trailing.profile(),
                           "HKL BEGIN PROFILE\r\n" + kClock + "HKL END PROFILE\r\n \r\n\t\r\n");
    RunResult blanks = trailing.run(R"(
        expect rows "Quintelbarrow" "Clock"
        choose "File/Save"
        answer "Ok"
    )");
    EXPECT_EQ(blanks.status, 0) << blanks.err;
    EXPECT_EQ(blanks.err, "");
    EXPECT_FALSE(fs::exists(trailing.folder() / "HKL.DAT.bak"));
}

// Exit codes of the child that runs the full-disk case.
const int kKeptWhole = 0;
const int kRunFailed = 1;
const int kProfileChanged = 2;

// A shared install whose folder takes no new file, on a disk with no room
// left: the profile is rewritten in place, and the new entry makes it
// longer. The save must find that out before it writes, say so, and leave
// every entry of the file as it was.
TEST(HostileFiles, AnInPlaceSaveOnAFullDiskSaysSoAndKeepsTheProfileWhole) {
    ProgramFolder program;
    std::string profile = "HKL BEGIN PROFILE\r\n";
    const int kEntries = 1500;
    for (int i = 0; i < kEntries; ++i) {
        std::string n = std::to_string(i);
        profile += "Filename: /opt/apps/program" + n + "\r\nDirectory: /opt/apps\r\nParameters: -n " + n +
                   "\r\nSwitch_List_Text: Program " + n + "\r\nList_Box_Text: Program " + n +
                   "\r\nSwitch_List_Length: 10\r\nSession_Type: 3\r\nHot_Key: P\r\n" +
                   (i + 1 < kEntries ? "\r\n" : "HKL END PROFILE\r\n");
    }
    // Whole pages, so that the new entry needs one more.
    const size_t kPage = 4096;
    const size_t padding = (kPage - profile.size() % kPage) % kPage;
    profile.insert(profile.find("Parameters: -n 0") + std::string("Parameters: -n 0").size(),
                   std::string(padding, ' '));
    const fs::path disk = program.scratch() / "disk";
    fs::create_directories(disk);
    // The profile lives on a small disk of its own, reached through a link
    // from the program's folder; a save replaces the file where it really is.
    fs::create_symlink(disk / "HKL.DAT", program.profile());

    int result = testsupport::inChild([&] {
        if (!testsupport::privateMounts() || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
            return testsupport::kCannotSetUp;
        }
        testsupport::writeFile(disk / "HKL.DAT", profile);
        int fd = open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<char> block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        bool full = errno == ENOSPC;
        close(fd);
        if (!full) {
            return testsupport::kCannotSetUp;
        }
        int run = testsupport::asUnprivilegedOwner(program.folder().parent_path().string(), [&] {
            fs::permissions(disk, fs::perms::owner_read | fs::perms::owner_exec);
            RunResult r = program.run(R"(
                choose "File/New Entry..."
                type "One more"
                answer "Ok"
                expect message "Quintelbarrow - ERROR" "Profile NOT Saved!"
                answer "Ok"
            )");
            if (r.status != 0) {
                std::fprintf(stderr, "%.600s\n", r.err.c_str());
            }
            return r.status == 0 ? kKeptWhole : kRunFailed;
        });
        if (run != kKeptWhole) {
            return run;
        }
        return readFile(disk / "HKL.DAT") == profile ? kKeptWhole : kProfileChanged;
    });
    if (result == testsupport::kCannotSetUp) {
        GTEST_SKIP() << "cannot mount a small tmpfs (needs root in a private mount namespace)";
    }
    EXPECT_EQ(result, kKeptWhole) << "1: the run failed, 2: the profile changed";
}

}  // namespace
