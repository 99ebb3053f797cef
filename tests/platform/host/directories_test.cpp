// Drive letters and the current drive and directory, through the API.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host_support.h"
#include "pmdos.h"

namespace {

using namespace host_test;

// Checks the drive and directory calls against the real working directory of the test process. The
// fixture maps D: and E: to temporary folders through a drives file and an environment variable,
// and the tests then compare what the API answers with cwd(). The working directory is shared by
// the whole process, so each test has to put it back. Drives are numbered from A = 1, which makes
// C 3 and Q 17.
constexpr ULONG kC = 3, kD = 4, kE = 5, kQ = 17;

// A configuration of our own: D: from the drives file, E: from the variable.
class Directories : public ::testing::Test {
  protected:
    void SetUp() override {
        makeDirs(tmp / "d/sub/deeper");
        makeDirs(tmp / "e/inner");
        makeDirs(tmp / "config");
        writeFile(tmp / "d/file.txt", "x");
        // The comment, blank line and outer spaces test the parsing. E: is given a wrong folder
        // here, so a test can tell that the variable's entry was used.
        writeFile(tmp / "config/drives",
                  "# drives of the tests\n\n  D: " + (tmp / "d") + "  \nE: /nowhere\n");
        // This folder lies outside those of D: and E:, so every fixture test starts on C:.
        ASSERT_EQ(DosSetCurrentDir(tmp.path().c_str()), NO_ERROR);
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by then.
    void TearDown() override { ASSERT_EQ(chdir(startDir.c_str()), 0); }

    // Drive 0 means the current one. The answer has no letter and no leading backslash, so a
    // drive's root gives "".
    std::string currentDir(ULONG drive = 0) {
        char buffer[512] = {};
        ULONG size = sizeof buffer;
        EXPECT_EQ(DosQueryCurrentDir(drive, reinterpret_cast<PBYTE>(buffer), &size), NO_ERROR);
        return buffer;
    }
    ULONG currentDisk() {
        ULONG disk = 0, mapped = 0;
        EXPECT_EQ(DosQueryCurrentDisk(&disk, &mapped), NO_ERROR);
        return disk;
    }

    // Members are initialised in this order: startDir must be read before SetUp moves away, and
    // tmp must exist before the two variables that use its path.
    std::string startDir = cwd();
    TempDir tmp;
    ScopedEnv config{"PMLINUX_CONFIG_HOME", tmp / "config"};
    // Entries are separated by semicolons. The last two are malformed and must add no drive.
    ScopedEnv drives{"PMLINUX_DRIVES", "E:=" + (tmp / "e") + ";bogus;F:relative"};
};

TEST(DriveMap, OnlyCIsMappedWithoutConfiguration) {
    std::string startDir = cwd();
    TempDir empty;
    ScopedEnv config("PMLINUX_CONFIG_HOME", empty.path());
    ScopedEnv drives("PMLINUX_DRIVES", std::nullopt);
    ULONG disk = 0, mapped = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &mapped), NO_ERROR);
    // Drive n has bit n - 1, so C: alone gives 4.
    EXPECT_EQ(mapped, 1u << (kC - 1));
    // 0 and 27 are no letters at all; the others are letters without a mapping.
    for (ULONG refused : {0u, 1u, kD, 26u, 27u}) {
        EXPECT_EQ(DosSetDefaultDisk(refused), ERROR_INVALID_DRIVE) << refused;
    }
    EXPECT_EQ(DosSetDefaultDisk(kC), NO_ERROR);
    EXPECT_EQ(DosSetCurrentDir("C:\\"), NO_ERROR);
    // C: is the root of the host's file system.
    EXPECT_EQ(cwd(), "/");
    ASSERT_EQ(chdir(startDir.c_str()), 0);
}

TEST_F(Directories, DrivesComeFromTheFileAndTheVariableWhichWins) {
    ULONG disk = 0, mapped = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &mapped), NO_ERROR);
    // Bits 4, 8 and 16, together 28.
    EXPECT_EQ(mapped, (1u << (kC - 1)) | (1u << (kD - 1)) | (1u << (kE - 1)));
    ASSERT_EQ(DosSetDefaultDisk(kE), NO_ERROR);
    EXPECT_EQ(cwd(), tmp / "e");
    EXPECT_EQ(DosSetDefaultDisk(6), ERROR_INVALID_DRIVE);  // "F:relative" is no mapping
}

TEST_F(Directories, SettingTheDefaultDiskChangesTheRealDirectory) {
    ASSERT_EQ(DosSetDefaultDisk(kD), NO_ERROR);
    EXPECT_EQ(cwd(), tmp / "d");
    EXPECT_EQ(currentDisk(), kD);
    EXPECT_EQ(currentDir(), "");
    EXPECT_EQ(DosSetDefaultDisk(kQ), ERROR_INVALID_DRIVE);
    EXPECT_EQ(cwd(), tmp / "d");
    EXPECT_EQ(currentDisk(), kD);
}

// A directory set by another drive's letter is that drive's alone: the
// current drive and the working directory stay until DosSetDefaultDisk.
TEST_F(Directories, EachDriveKeepsItsCurrentDirectory) {
    // Without this start on C: the next two calls could move the working directory.
    ASSERT_EQ(currentDisk(), kC);
    ASSERT_EQ(DosSetCurrentDir("D:\\sub\\deeper"), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("E:\\inner"), NO_ERROR);
    EXPECT_EQ(currentDisk(), kC);
    EXPECT_EQ(cwd(), tmp.path());
    EXPECT_EQ(currentDir(kD), "sub\\deeper");
    EXPECT_EQ(currentDir(kE), "inner");
    ASSERT_EQ(DosSetDefaultDisk(kD), NO_ERROR);
    EXPECT_EQ(cwd(), tmp / "d/sub/deeper");
    EXPECT_EQ(currentDir(), "sub\\deeper");
    // On the current drive the letter changes the working directory itself.
    ASSERT_EQ(DosSetCurrentDir("D:\\sub"), NO_ERROR);
    EXPECT_EQ(cwd(), tmp / "d/sub");
    // A relative path of another drive starts from that drive's directory.
    ASSERT_EQ(DosSetCurrentDir("E:.."), NO_ERROR);
    EXPECT_EQ(currentDisk(), kD);
    EXPECT_EQ(currentDir(kE), "");
    ASSERT_EQ(DosSetDefaultDisk(kE), NO_ERROR);
    EXPECT_EQ(cwd(), tmp / "e");
    EXPECT_EQ(currentDir(kD), "sub");
}

TEST_F(Directories, PathFormsAreTranslated) {
    struct Case {
        std::string from;  // host path to start in
        std::string text;
        std::string expect;
        ULONG drive;
    };
    // Surplus ".." steps stop at the drive's root, either slash separates, and a host path selects
    // the drive whose folder holds it.
    const Case cases[] = {
        {tmp.path(), "D:\\sub\\deeper", tmp / "d/sub/deeper", kD},
        {tmp.path(), "d:\\sub", tmp / "d/sub", kD},
        {tmp.path(), "D:/sub/deeper/", tmp / "d/sub/deeper", kD},
        {tmp.path(), "D:\\sub\\..\\..\\..\\..", tmp / "d", kD},
        {tmp.path(), "D:\\.\\sub\\.", tmp / "d/sub", kD},
        {tmp / "d/sub", "deeper", tmp / "d/sub/deeper", kD},
        {tmp / "d/sub/deeper", "..\\..\\..\\..", tmp / "d", kD},
        {tmp / "d/sub/deeper", "\\sub", tmp / "d/sub", kD},
        {tmp / "d/sub", "D:deeper", tmp / "d/sub/deeper", kD},
        {tmp / "d", tmp / "e/inner", tmp / "e/inner", kE},
        {tmp / "e", tmp.path() + "//d/./sub", tmp / "d/sub", kD},
        {tmp / "e", "C:" + tmp.path(), tmp.path(), kC},
    };
    for (const Case& c : cases) {
        // Going to a host path also selects the current drive, so a case doesn't depend on where
        // the one before it ended.
        ASSERT_EQ(DosSetCurrentDir(c.from.c_str()), NO_ERROR) << c.from;
        // A drive letter changes the working directory on the current drive.
        if (c.text.size() >= 2 && c.text[1] == ':') {
            // Otherwise a path on another drive would change only that drive's stored directory,
            // and cwd() would stay at c.from.
            ASSERT_EQ(DosSetDefaultDisk(c.drive), NO_ERROR) << c.text;
        }
        EXPECT_EQ(DosSetCurrentDir(c.text.c_str()), NO_ERROR) << c.text;
        EXPECT_EQ(cwd(), c.expect) << c.text;
        EXPECT_EQ(currentDisk(), c.drive) << c.text;
    }
}

TEST_F(Directories, FailuresLeaveTheDirectoryAlone) {
    ASSERT_EQ(DosSetDefaultDisk(kD), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("D:\\sub"), NO_ERROR);
    const struct {
        const char* text;
        APIRET rc;
    } cases[] = {
        {"D:\\missing", ERROR_PATH_NOT_FOUND},
        {"E:\\missing", ERROR_PATH_NOT_FOUND},
        {"D:\\file.txt", ERROR_PATH_NOT_FOUND},
        {"missing", ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
        {"Q:\\", ERROR_INVALID_DRIVE},
        {"q:sub", ERROR_INVALID_DRIVE},
        {"1:\\sub", ERROR_INVALID_DRIVE},
    };
    for (const auto& c : cases) {
        // Since a failure moves nothing, every case starts from the same folder, D:\sub.
        EXPECT_EQ(DosSetCurrentDir(c.text), c.rc) << c.text;
        EXPECT_EQ(cwd(), tmp / "d/sub") << c.text;
        EXPECT_EQ(currentDisk(), kD) << c.text;
    }
    // A null pointer is a bad parameter, while the empty string above is a path that isn't found.
    EXPECT_EQ(DosSetCurrentDir(nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Directories, ADriveWhoseFolderIsMissingIsNotReady) {
    // G: is mapped but its folder was never made, which gives a different code from a letter
    // without a mapping.
    ScopedEnv gone("PMLINUX_DRIVES", "G:=" + (tmp / "gone"));
    EXPECT_EQ(DosSetDefaultDisk(7), ERROR_NOT_READY);
    EXPECT_EQ(cwd(), tmp.path());
}

TEST_F(Directories, QueryAnswersTheRequiredSizeWhenTheBufferIsShort) {
    ASSERT_EQ(DosSetDefaultDisk(kD), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("D:\\sub\\deeper"), NO_ERROR);
    char buffer[4] = {};
    ULONG size = sizeof buffer;
    EXPECT_EQ(DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(buffer), &size), ERROR_BUFFER_OVERFLOW);
    // The size counts the ending null: 10 characters and 1 make 11.
    EXPECT_EQ(size, sizeof "sub\\deeper");
    EXPECT_EQ(DosQueryCurrentDir(kQ, reinterpret_cast<PBYTE>(buffer), &size), ERROR_INVALID_DRIVE);
}

TEST_F(Directories, AFolderReachedThroughALinkStaysOnItsDrive) {
    makeDirs(tmp / "real/sub");
    std::filesystem::create_directory_symlink(tmp / "real", tmp / "link");
    ScopedEnv linked("PMLINUX_DRIVES", "L:=" + (tmp / "link"));
    ASSERT_EQ(DosSetDefaultDisk(12), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("L:\\sub"), NO_ERROR);
    // The kernel resolves the link, so the API must recognise real/sub as lying on L: although the
    // mapping names link.
    EXPECT_EQ(cwd(), tmp / "real/sub");  // the kernel's name for it
    EXPECT_EQ(currentDisk(), 12u);
    EXPECT_EQ(currentDir(), "sub");
}

TEST_F(Directories, AChangeMadeBehindTheApiIsSeen) {
    ASSERT_EQ(DosSetDefaultDisk(kD), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("D:\\sub"), NO_ERROR);
    // Calls chdir directly, so the API can't rely on a remembered drive and must look at the
    // working directory.
    ASSERT_EQ(chdir((tmp / "e/inner").c_str()), 0);
    EXPECT_EQ(currentDisk(), kE);
    EXPECT_EQ(currentDir(), "inner");
    // From E:\inner one step reaches the root of E: and the other two have no effect.
    ASSERT_EQ(DosSetCurrentDir("..\\..\\.."), NO_ERROR);
    EXPECT_EQ(cwd(), tmp / "e");
}

}  // namespace
