// The launcher: finding the current entry's program in the switch list,
// switching to it, opening desktop objects and starting real processes, with
// the messages it shows.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entrylist.h"
#include "messagebox.h"
#include "testdesktop.h"

namespace {

namespace fs = std::filesystem;

const std::string kArgdump = ARGDUMP_PATH;

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL | LS_NOADJUSTPOS, 0, 0,
                        0, 0, hwnd, HWND_TOP, 257, nullptr, nullptr);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// What a message box showed, read while it was open.
struct Shown {
    std::string title;
    std::string text;
};

class LauncherTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        ASSERT_TRUE(WinRegisterClass(hab, "LaunchClient", clientProc, 0, 0));
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "LaunchClient", "Launcher Test", 0,
                                   NULLHANDLE, 0, &client);
        list = std::make_unique<EntryList>(WinQueryAnchorBlock(client), client, 257);
        char pattern[] = "/tmp/hkl-launch-XXXXXX";
        temp = mkdtemp(pattern);
        startDir = fs::current_path();
        setenv("ARGDUMP_OUT", (temp / "seen").c_str(), 1);
        setenv("PMLINUX_CONFIG_HOME", (temp / "config").c_str(), 1);
    }
    void TearDown() override {
        list.reset();
        fs::current_path(startDir);
        unsetenv("ARGDUMP_OUT");
        unsetenv("PMLINUX_CONFIG_HOME");
        fs::remove_all(temp);
        DesktopTest::TearDown();
    }

    void add(const char* fileName, const char* directory, const char* parameters, const char* switchText,
             USHORT switchLength, USHORT sessionType = 3, const char* title = "Title") {
        list->add(fileName, directory, parameters, switchText, switchLength, title, 0, sessionType, 'T');
    }

    // Answers the next message box with Enter and records what it showed.
    void answerBox() {
        pm::driver::whenIdle([this] {
            HWND box = pm::driver::activeWindow();
            shown.push_back({pm::driver::windowText(box), pm::driver::windowText(WinWindowFromID(box, 303))});
            pm::driver::pressVirtualKey(VK_NEWLINE);
        });
    }

    // What argdump wrote, key by key.
    std::multimap<std::string, std::string> seen() {
        std::multimap<std::string, std::string> values;
        fs::path out = temp / "seen";
        for (int i = 0; i < 500 && !fs::exists(out); ++i) {
            usleep(10000);
        }
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            auto blank = line.find(' ');
            values.emplace(line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1));
        }
        fs::remove(out);
        return values;
    }

    static std::vector<std::string> all(const std::multimap<std::string, std::string>& m,
                                        const std::string& key) {
        std::vector<std::string> values;
        auto [first, last] = m.equal_range(key);
        for (auto it = first; it != last; ++it) {
            values.push_back(it->second);
        }
        return values;
    }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    std::unique_ptr<EntryList> list;
    fs::path temp;
    fs::path startDir;
    std::vector<Shown> shown;
};

TEST_F(LauncherTest, WithoutACurrentEntryNothingIsFound) {
    EXPECT_EQ(list->findRunningProgram(), 0u);
}

TEST_F(LauncherTest, SwitchListTitlesMatchOverTheEntrysLength) {
    // Our own frame is the first item, then the host windows in this order.
    pm::driver::createHostWindow("Clock - 10:45");
    pm::driver::createHostWindow("Clock");
    pm::driver::createHostWindow("Hidden Tool", false);
    pm::driver::createHostWindow("Clockwork");
    struct Case {
        const char* text;
        USHORT length;
        int item;  // index in the switch list, -1 for none
    };
    const Case cases[] = {
        {"Clock", 5, 1},                              // the earlier of two matches wins
        {"Clock", 10, 2},                             // a length beyond the text: the title must equal it
        {"clock", 5, -1},                             // letter case counts
        {"Hidden Tool", 11, 3},                       // hidden items count like visible ones
        {"Launcher", 8, 0},                           // the first item is searched too
        {"Nothing", 7, -1},     {"Clockwork", 0, 0},  // a length of 0 matches the first item
        {nullptr, 0, 0},                              // ... whatever the text
        {nullptr, 10, -1},                            // no text but a length: never running
    };
    ULONG count = WinQuerySwitchList(hab, nullptr, 0);
    std::vector<BYTE> buffer(sizeof(ULONG) + count * sizeof(SWENTRY));
    auto* block = reinterpret_cast<PSWBLOCK>(buffer.data());
    ASSERT_EQ(WinQuerySwitchList(hab, block, static_cast<ULONG>(buffer.size())), 5u);
    for (const Case& c : cases) {
        add("prog", nullptr, nullptr, c.text, c.length);
        HSWITCH expected = c.item < 0 ? 0 : block->aswentry[c.item].hswitch;
        EXPECT_EQ(list->findRunningProgram(), expected)
            << (c.text ? c.text : "(none)") << " over " << c.length;
    }
}

TEST_F(LauncherTest, ARunningProgramIsSwitchedToAndNothingIsStarted) {
    HWND clock = pm::driver::createHostWindow("Clock", true);
    pm::driver::createHostWindow("Other", true);
    WinSetWindowPos(clock, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    add(kArgdump.c_str(), nullptr, nullptr, "Clock", 5);
    list->launchCurrent();
    EXPECT_EQ(pm::driver::activeWindow(), clock);
    SWP swp;
    WinQueryWindowPos(clock, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_TRUE(pm::driver::startedPrograms().empty());
}

TEST_F(LauncherTest, ASessionStartsTheRealProgramWithItsParametersInItsDirectory) {
    fs::create_directories(temp / "work");
    add(kArgdump.c_str(), (temp / "work").c_str(), "one \"two words\" \"\"", nullptr, 10, SSF_TYPE_PM,
        "Dump");
    list->launchCurrent();
    EXPECT_FALSE(pm::driver::stalled());  // no message box waited for an answer
    auto values = seen();
    EXPECT_EQ(all(values, "arg"), (std::vector<std::string>{"one", "two words", ""}));
    EXPECT_EQ(fs::path(all(values, "cwd").at(0)), fs::canonical(temp / "work"));
    // The focus went to the launcher's own frame before the start.
    EXPECT_EQ(pm::driver::activeWindow(), frame);
    auto started = pm::driver::startedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].title, "Dump");

    // An entry without a directory starts where the last launch left the
    // process.
    add(kArgdump.c_str(), nullptr, nullptr, nullptr, 10);
    list->launchCurrent();
    EXPECT_EQ(fs::path(all(seen(), "cwd").at(0)), fs::canonical(temp / "work"));
}

TEST_F(LauncherTest, DirectoriesWithAndWithoutDriveLetters) {
    fs::create_directories(temp / "a" / "bb");
    std::string drivePath = "c:" + (temp / "a").string();
    std::replace(drivePath.begin(), drivePath.end(), '/', '\\');
    add(kArgdump.c_str(), drivePath.c_str(), nullptr, nullptr, 10);
    list->launchCurrent();
    EXPECT_EQ(fs::path(all(seen(), "cwd").at(0)), fs::canonical(temp / "a"));

    add(kArgdump.c_str(), "bb", nullptr, nullptr, 10);  // relative, on the current drive
    list->launchCurrent();
    EXPECT_EQ(fs::path(all(seen(), "cwd").at(0)), fs::canonical(temp / "a" / "bb"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(LauncherTest, AnUnmappedDriveIsReportedAndTheProgramStillStartsWhereItWas) {
    fs::current_path(temp);
    add(kArgdump.c_str(), "Q:\\APPS", nullptr, nullptr, 10);
    answerBox();
    list->launchCurrent();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Quintelbarrow - Error");
    EXPECT_EQ(shown[0].text, "Invalid startup drive!");
    EXPECT_EQ(fs::path(all(seen(), "cwd").at(0)), fs::canonical(temp));
}

TEST_F(LauncherTest, AMissingDirectoryIsReportedAndTheProgramStillStarts) {
    std::string missing = "C:" + (temp / "nowhere").string();
    add(kArgdump.c_str(), missing.c_str(), nullptr, nullptr, 10);
    answerBox();
    list->launchCurrent();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Directory does not exist!");
    EXPECT_FALSE(all(seen(), "cwd").empty());
}

TEST_F(LauncherTest, AProgramThatCannotStartIsReported) {
    add((temp / "no-such-program").c_str(), nullptr, nullptr, nullptr, 10);
    answerBox();
    list->launchCurrent();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Quintelbarrow - Error");
    EXPECT_EQ(shown[0].text, "Unable to start the requested program.");
    EXPECT_TRUE(pm::driver::startedPrograms().empty());
}

TEST_F(LauncherTest, AStartInTheBackgroundCountsAsSuccess) {
    // A list on a client without a frame has no frame to bring forward, so
    // the host window stays in front and the start is in the background.
    HWND bare = WinCreateWindow(HWND_DESKTOP, "LaunchClient", "", WS_VISIBLE, 0, 0, 10, 10, NULLHANDLE,
                                HWND_TOP, 1, nullptr, nullptr);
    EntryList background(hab, bare, 257);
    HWND editor = pm::driver::createHostWindow("Editor");
    WinSetActiveWindow(HWND_DESKTOP, editor);
    background.add(kArgdump.c_str(), nullptr, nullptr, nullptr, 10, "Dump", 0, SSF_TYPE_PM, 'D');
    background.launchCurrent();
    EXPECT_FALSE(pm::driver::stalled());  // no message
    EXPECT_FALSE(all(seen(), "pid").empty());
}

TEST_F(LauncherTest, AnEntryWithoutProgramTitleOrParametersPassesNone) {
    // Without a program the session manager starts the user's shell in a
    // terminal: here the terminal is argdump, which shows what it was given.
    setenv("PMLINUX_TERMINAL", kArgdump.c_str(), 1);
    setenv("SHELL", "/bin/sh", 1);
    list->add(nullptr, nullptr, nullptr, nullptr, 10, nullptr, 0, SSF_TYPE_WINDOWABLEVIO, 'S');
    list->launchCurrent();
    unsetenv("PMLINUX_TERMINAL");
    EXPECT_FALSE(pm::driver::stalled());
    auto args = all(seen(), "arg");
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.back(), "/bin/sh");
    auto started = pm::driver::startedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].source, "");
}

TEST_F(LauncherTest, AnInvalidObjectIdIsReportedAndNothingOpens) {
    for (const char* id : {"<NO_SUCH_OBJECT>", static_cast<const char*>(nullptr)}) {
        shown.clear();
        add(id, nullptr, nullptr, "Never", 5, SESSION_WPS_OBJECT);
        answerBox();
        list->launchCurrent();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Invalid WPS Object ID.");
    }
    EXPECT_TRUE(pm::driver::startedPrograms().empty());
}

TEST_F(LauncherTest, AnObjectsViewIsSwitchedToWhenItAppearsWithinThePause) {
    fs::create_directories(temp / "config");
    std::ofstream(temp / "config" / "objects") << "<FAST> run " << kArgdump << " fast\n"
                                               << "<SLOW> run " << kArgdump << " slow\n";
    pm::driver::appearOnStart("<FAST>", "Fast View", 300);
    pm::driver::appearOnStart("<SLOW>", "Slow View", 800);

    add("<FAST>", nullptr, nullptr, "Fast View", 9, SESSION_WPS_OBJECT);
    list->launchCurrent();
    HWND fast = pm::driver::findWindow("Fast View");
    ASSERT_NE(fast, NULLHANDLE);
    EXPECT_EQ(pm::driver::activeWindow(), fast);
    EXPECT_EQ(all(seen(), "arg"), std::vector<std::string>{"fast"});

    add("<SLOW>", nullptr, nullptr, "Slow View", 9, SESSION_WPS_OBJECT);
    list->launchCurrent();
    EXPECT_EQ(pm::driver::findWindow("Slow View"), NULLHANDLE);  // not yet there after the pause
    EXPECT_EQ(pm::driver::activeWindow(), fast);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(all(seen(), "arg"), std::vector<std::string>{"slow"});
    pm::driver::advanceClock(1000);
    EXPECT_NE(pm::driver::findWindow("Slow View"), NULLHANDLE);
}

}  // namespace
