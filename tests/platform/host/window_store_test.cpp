// WinStoreWindowPos and WinRestoreWindowPos on the headless desktop, with
// the store as a real file in a temporary configuration folder.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pm.h"
#include "testdesktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Puts a frame window in a known place, stores or restores its position, and compares both the
// window's reported placement and the raw bytes of the store with what is expected. The fixture
// points PMLINUX_CONFIG_HOME at a new temporary folder, so the tests share no records. A test
// either writes the store by hand with writeStore or lets WinStoreWindowPos make it, then looks at
// the result through placementOf and stored. A record is one line: application, tab, key, tab,
// four numbers and a state word, ended by a line feed.
struct Placement {
    LONG x, y, cx, cy;
    ULONG state;  // 0, SWP_MINIMIZE or SWP_MAXIMIZE
    bool operator==(const Placement&) const = default;
};

// GoogleTest prints a failed comparison through this operator, for example "10,20 200x100 state
// 0"; without it the report would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << p.x << "," << p.y << " " << p.cx << "x" << p.cy << " state " << p.state;
}

class WindowStoreTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/hkl-winstore-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The path is only named here, not created, so a test begins with neither folder nor store
        // until writeStore or a store call makes them.
        config = folder + "/config";
        setenv("PMLINUX_CONFIG_HOME", config.c_str(), 1);
        frame = makeFrame();
    }
    void TearDown() override {
        unsetenv("PMLINUX_CONFIG_HOME");
        fs::remove_all(folder);
        DesktopTest::TearDown();
    }

    HWND makeFrame() {
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON;
        HWND client = NULLHANDLE;
        HWND made = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "Stored", 0, NULLHANDLE, 0, &client);
        // This is the placement that tests of a failed restore expect to find untouched, so
        // changing these numbers means changing those tests.
        WinSetWindowPos(made, NULLHANDLE, 10, 20, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        return made;
    }
    static Placement placementOf(HWND hwnd) {
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        // The mask drops the other flag bits, so that two placements compare equal whenever
        // rectangle and minimized or maximized state agree.
        return Placement{swp.x, swp.y, swp.cx, swp.cy, swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)};
    }
    std::string storeFile() const { return config + "/windowpos"; }
    // Stream iterators skip no white space, so tabs and line feeds are compared exactly. A store
    // that cannot be opened reads as an empty string.
    std::string stored() const {
        std::ifstream in(storeFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Replaces whatever the store held. The stream closes when the method returns, so the bytes
    // are in the file before the caller's next restore.
    void writeStore(const std::string& bytes) const {
        fs::create_directories(config);
        std::ofstream out(storeFile(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string folder;
    std::string config;
    HWND frame = NULLHANDLE;
};

TEST_F(WindowStoreTest, WithoutARecordTheRestoreFailsAndLeavesTheWindowAlone) {
    EXPECT_FALSE(WinRestoreWindowPos("HKL", "WinSwp", frame));
    // The file now has the right key under another application. The last restore below asks for
    // "Other" as a key, though it occurs only as an application.
    writeStore("Other\tWinSwp\t1 2 3 4 normal\n");
    EXPECT_FALSE(WinRestoreWindowPos("HKL", "WinSwp", frame));
    EXPECT_FALSE(WinRestoreWindowPos("HKL", "Other", frame));
    EXPECT_EQ(placementOf(frame), (Placement{10, 20, 200, 100, 0}));
}

// What is done to the window before it is stored, and what a fresh window
// becomes when the record is restored onto it.
struct Arrangement {
    const char* name;
    ULONG flags;
    Placement restored;
    Placement afterRestoringState;  // after SWP_RESTORE
};

class StoreRestoreTest : public WindowStoreTest, public ::testing::WithParamInterface<Arrangement> {};

TEST_P(StoreRestoreTest, ARestoredWindowHasThePlacementAndStateThatWereStored) {
    const Arrangement& a = GetParam();
    // Differs from makeFrame's 10,20 200x100, so a restore that did nothing could not pass.
    WinSetWindowPos(frame, NULLHANDLE, 30, 40, 320, 180, SWP_MOVE | SWP_SIZE);
    if (a.flags != 0) {
        // The zeros have no effect, because the flags contain neither SWP_MOVE nor SWP_SIZE.
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, a.flags);
    }
    ASSERT_TRUE(WinStoreWindowPos("HKL", "WinSwp", frame));
    WinDestroyWindow(frame);

    HWND fresh = makeFrame();
    ASSERT_TRUE(WinRestoreWindowPos("HKL", "WinSwp", fresh));
    EXPECT_EQ(placementOf(fresh), a.restored);
    EXPECT_TRUE(WinIsWindowVisible(fresh));
    // Shows that the normal rectangle was stored beside the state: the maximized case goes from
    // 1024x768 back to 30,40 320x180.
    WinSetWindowPos(fresh, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(placementOf(fresh), a.afterRestoringState);
}

INSTANTIATE_TEST_SUITE_P(
    States, StoreRestoreTest,
    ::testing::Values(
        Arrangement{"normal", 0, {30, 40, 320, 180, 0}, {30, 40, 320, 180, 0}},
        Arrangement{"minimized", SWP_MINIMIZE, {30, 40, 320, 180, SWP_MINIMIZE}, {30, 40, 320, 180, 0}},
        Arrangement{"maximized", SWP_MAXIMIZE, {0, 0, 1024, 768, SWP_MAXIMIZE}, {30, 40, 320, 180, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(WindowStoreTest, EachApplicationAndKeyHasARecordOfItsOwn) {
    writeStore("Other\tWinSwp\t1 2 90 40 normal\nHKL\tWinSwp\t5 6 7 8 normal\n");
    WinSetWindowPos(frame, NULLHANDLE, 50, 60, 250, 150, SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(WinStoreWindowPos("HKL", "WinSwp", frame));
    ASSERT_TRUE(WinStoreWindowPos("HKL", "Second", frame));
    // The existing HKL record is replaced in its place, the new key is appended, and the other
    // application's line keeps its bytes and position.
    EXPECT_EQ(
        stored(),
        "Other\tWinSwp\t1 2 90 40 normal\nHKL\tWinSwp\t50 60 250 150 normal\nHKL\tSecond\t50 60 250 150 "
        "normal\n");
    HWND other = makeFrame();
    ASSERT_TRUE(WinRestoreWindowPos("Other", "WinSwp", other));
    EXPECT_EQ(placementOf(other), (Placement{1, 2, 90, 40, 0}));
}

TEST_F(WindowStoreTest, ARecordThatIsShortOrCorruptIsNoRecord) {
    // The entries with an embedded zero byte need the s suffix; as plain literals they would end
    // at that byte, and a different, shorter file would be tested.
    const std::vector<std::string> files = {
        "HKL\tWinSwp\t40 60 420\n",
        "HKL\tWinSwp\t40 60 420 250 normal",  // cut short before its line end
        "HKL\tWinSwp\t40 60 420 250 norm\n",
        "HKL\tWinSwp\t40 60 420 250 normal extra\n",
        "HKL\tWinSwp\tforty 60 420 250 normal\n",
        "HKL\tWinSwp\t40 60 -5 250 normal\n",
        "HKL\tWinSwp\t40 60 99999999999999999999 250 normal\n",
        "HKL\tWinSwp\t40 60 40000 250 normal\n",
        "HKL WinSwp 40 60 420 250 normal\n",
        "HKL\tWinSwp\t\n",
        "HKL\tWinSwp\t40 60\0 420 250 normal\n"s,
        "\n\n\n",
        std::string(100000, '\t') + "\n",
        "\xff\xfe\x00\x01garbage"s,
    };
    for (const std::string& file : files) {
        writeStore(file);
        EXPECT_FALSE(WinRestoreWindowPos("HKL", "WinSwp", frame)) << file.substr(0, 60);
        // Checked after each file, so a record whose first numbers parse, such as "40 60 420", may
        // not move the window before it is refused.
        EXPECT_EQ(placementOf(frame), (Placement{10, 20, 200, 100, 0}));
    }
}

TEST_F(WindowStoreTest, ARecordFollowingACorruptOneStillCounts) {
    writeStore("garbage without tabs\nHKL\tWinSwp\tbroken\nHKL\tWinSwp\t7 8 90 60 normal\n");
    ASSERT_TRUE(WinRestoreWindowPos("HKL", "WinSwp", frame));
    EXPECT_EQ(placementOf(frame), (Placement{7, 8, 90, 60, 0}));
}

TEST_F(WindowStoreTest, AStoreReplacesTheFileWholeAndLeavesNothingBeside) {
    ASSERT_TRUE(WinStoreWindowPos("HKL", "WinSwp", frame));
    struct stat before {};
    ASSERT_EQ(stat(storeFile().c_str(), &before), 0);
    // A reader that opened the file before the store goes on seeing the
    // whole old record: the new one arrives under a new inode by a rename.
    std::ifstream reader(storeFile(), std::ios::binary);
    // With SWP_MOVE alone the zero size is ignored, which is why the second record still says 200
    // 100.
    WinSetWindowPos(frame, NULLHANDLE, 70, 80, 0, 0, SWP_MOVE);
    ASSERT_TRUE(WinStoreWindowPos("HKL", "WinSwp", frame));
    struct stat after {};
    ASSERT_EQ(stat(storeFile().c_str(), &after), 0);
    // The open reader keeps the old inode in use, so its number cannot be given to the new file
    // and the comparison is dependable.
    EXPECT_NE(before.st_ino, after.st_ino);
    std::string old((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "HKL\tWinSwp\t10 20 200 100 normal\n");
    EXPECT_EQ(stored(), "HKL\tWinSwp\t70 80 200 100 normal\n");
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(config)) {
        names.push_back(item.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"windowpos"});
}

TEST_F(WindowStoreTest, ANewFileLeftByACrashInTheMiddleOfAStoreIsNotRead) {
    writeStore("HKL\tWinSwp\t7 8 90 60 normal\n");
    // The temporary stream closes at the end of the statement, so the partial file is on disk
    // before the restore runs.
    std::ofstream(config + "/windowpos.12345-0.new") << "HKL\tWinSwp\t1 1 1";
    ASSERT_TRUE(WinRestoreWindowPos("HKL", "WinSwp", frame));
    EXPECT_EQ(placementOf(frame), (Placement{7, 8, 90, 60, 0}));
}

TEST_F(WindowStoreTest, AStoreThatCannotBeWrittenFailsAndKeepsTheFormerRecords) {
    // A file where the configuration folder would be.
    std::ofstream(folder + "/blocked") << "not a folder";
    // A folder cannot be made beneath a regular file, whatever the user's permissions, so the
    // store has to fail.
    setenv("PMLINUX_CONFIG_HOME", (folder + "/blocked/config").c_str(), 1);
    EXPECT_FALSE(WinStoreWindowPos("HKL", "WinSwp", frame));
    setenv("PMLINUX_CONFIG_HOME", config.c_str(), 1);

    writeStore("HKL\tWinSwp\t7 8 90 60 normal\n");
    // Tab and line feed separate the fields and records of the store, so a name containing one
    // could not be read back as itself.
    EXPECT_FALSE(WinStoreWindowPos("HK\tL", "WinSwp", frame));
    EXPECT_FALSE(WinStoreWindowPos("HKL", "Win\nSwp", frame));
    EXPECT_FALSE(WinStoreWindowPos("", "WinSwp", frame));
    EXPECT_FALSE(WinStoreWindowPos("HKL", "WinSwp", 0x12345));
    EXPECT_EQ(stored(), "HKL\tWinSwp\t7 8 90 60 normal\n");
}

TEST_F(WindowStoreTest, TheStoreMakesItsFolder) {
    // Two folder levels are missing here, so creating just the last one would not be enough.
    setenv("PMLINUX_CONFIG_HOME", (folder + "/new/deeper").c_str(), 1);
    EXPECT_TRUE(WinStoreWindowPos("HKL", "WinSwp", frame));
    EXPECT_TRUE(fs::is_regular_file(folder + "/new/deeper/windowpos"));
    setenv("PMLINUX_CONFIG_HOME", config.c_str(), 1);
}

}  // namespace
