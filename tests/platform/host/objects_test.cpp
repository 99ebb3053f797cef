// WinQueryObject and WinSetObjectData: the object table, desktop entries and
// paths, opened as real processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host_support.h"
#include "pm.h"
#include "pm/driver.h"

namespace {

using namespace host_test;
using Args = std::vector<std::string>;

// Fixture that gives each test its own folder tree and points the variables for configuration,
// drives, data folders and PATH into it. Opened objects run argdump as a real process, which
// writes what it saw to the file named by ARGDUMP_OUT, and the tests compare that dump with what
// they expect.
class Objects : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tests count the started programs from zero, so entries from an earlier test must not
        // remain.
        pm::driver::resetDesktop();
        makeDirs(tmp / "empty");
        makeDirs(tmp / "d/folder");
        writeFile(tmp / "d/notes.txt", "notes\n");
        writeFile(tmp / "d/with space/file name.txt", "x\n");
        fs::create_directories(tmp / "fakebin");
        // The desktop's handler cannot run here; this one records what it got.
        writeFile(tmp / "fakebin/xdg-open", "#!/bin/sh\nexec '" + kArgdump + "' \"$@\"\n", fs::perms(0755));
    }
    // One test moves into the temporary folder. Members are destroyed after TearDown, so going
    // back here means the process has left that folder before it is deleted.
    void TearDown() override { ASSERT_EQ(chdir(startDir.c_str()), 0); }

    void desktopFile(const std::string& folder, const std::string& id, const std::string& body) {
        writeFile(tmp / (folder + "/applications/" + id + ".desktop"), "[Desktop Entry]\n" + body);
    }
    // The marker is the only argument of the Exec line, so the dumped args tell which of several
    // entries with the same id ran.
    void appEntry(const std::string& folder, const std::string& id, const std::string& marker) {
        desktopFile(folder, id,
                    "Type=Application\nName=" + marker + "\nExec=" + kArgdump + " " + marker + "\n");
    }

    // Opens the object and answers what the started program saw.
    std::optional<Dump> open(HOBJECT object) {
        // A dump left by an earlier open would satisfy waitForDump at once and be taken for the
        // new one.
        fs::remove(out);
        if (!WinSetObjectData(object, "OPEN=DEFAULT")) {
            return std::nullopt;
        }
        auto seen = waitForDump(out);
        EXPECT_TRUE(seen.has_value());
        if (seen) {
            EXPECT_TRUE(reaped(seen->pid)) << "pid " << seen->pid << " was left a zombie";
        }
        return seen;
    }
    Args argsOf(const char* id) {
        HOBJECT object = WinQueryObject(id);
        EXPECT_NE(object, NULLHANDLE) << id;
        auto seen = open(object);
        // The placeholder matches no expected list, so a failed open also fails the caller's
        // comparison.
        return seen ? seen->args : Args{"<not opened>"};
    }

    // Declaration order matters: the members below use tmp in their initializers. Destruction runs
    // in reverse, so the variables are restored before the folder is removed.
    std::string startDir = cwd();
    TempDir tmp;
    std::string out = tmp / "dump";
    ScopedEnv dumpTo{"ARGDUMP_OUT", out};
    ScopedEnv config{"PMLINUX_CONFIG_HOME", tmp / "config"};
    ScopedEnv drives{"PMLINUX_DRIVES", "D:=" + (tmp / "d")};
    ScopedEnv dataHome{"XDG_DATA_HOME", tmp / "home"};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", (tmp / "sys1") + ":" + (tmp / "sys2")};
    // fakebin comes first, so its xdg-open is found before an installed one. The script uses exec,
    // so the pid in the dump is that of the started program itself, which the reaped check relies
    // on.
    ScopedEnv path{"PATH", (tmp / "fakebin") + ":" + std::getenv("PATH")};
};

TEST_F(Objects, ADesktopEntryRunsItsExecLineWithoutFieldCodes) {
    desktopFile("home", "org.example.Dump",
                "Type=Application\nName=Dump\nExec=" + kArgdump +
                    " --open %U \"quoted arg\" 100%% --file=%f $HOME\n");
    HOBJECT object = WinQueryObject("<org.example.Dump>");
    ASSERT_NE(object, NULLHANDLE);
    EXPECT_EQ(WinQueryObject("<org.example.Dump>"), object);
    auto seen = open(object);
    ASSERT_TRUE(seen);
    // A lone %U vanishes as an argument, while %f inside a word leaves the rest, giving "--file=".
    // The pair %% becomes one percent sign, and $HOME stays as written because no shell expands
    // it.
    EXPECT_EQ(seen->args, (Args{"--open", "quoted arg", "100%", "--file=", "$HOME"}));
    // A different session id shows that the program does not run in the session of the test.
    EXPECT_NE(seen->sid, static_cast<long>(getsid(0)));

    auto started = pm::driver::startedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].object);
    EXPECT_EQ(started[0].title, "Dump");
    EXPECT_EQ(started[0].source, "<org.example.Dump>");
    EXPECT_EQ(started[0].args, seen->args);
}

// Each step adds a source that ranks higher and leaves the lower ones in place: sys2, sys1, home,
// then the table. Every argsOf call queries again, so an earlier answer must not stick.
TEST_F(Objects, IdsAreLookedUpInTheTableThenTheDataFoldersInOrder) {
    appEntry("sys2", "org.example.App", "from-sys2");
    EXPECT_EQ(argsOf("<org.example.App>"), Args{"from-sys2"});
    appEntry("sys1", "org.example.App", "from-sys1");
    EXPECT_EQ(argsOf("<org.example.App>"), Args{"from-sys1"});
    appEntry("home", "org.example.App", "from-home");
    EXPECT_EQ(argsOf("<org.example.App>"), Args{"from-home"});
    writeFile(tmp / "config/objects", "<org.example.App> run " + kArgdump + " from-table \"two words\"\n");
    EXPECT_EQ(argsOf("<org.example.App>"), (Args{"from-table", "two words"}));
}

TEST_F(Objects, AHiddenOrBrokenEntryHidesTheOnesBehindIt) {
    appEntry("sys1", "org.example.App", "from-sys1");
    // Each body replaces the same file in home, which is searched before sys1. The valid entry in
    // sys1 must stay out of reach, so the search ends at the first file found, even an unusable
    // one.
    for (const char* body : {"Type=Application\nHidden=true\nExec=/bin/true\n", "Type=Link\nURL=file:///\n",
                             "Type=Application\nExec=app %z\n", "Type=Application\nName=No exec\n",
                             "Type=Application\nTryExec=/no/such/program\nExec=/bin/true\n"}) {
        desktopFile("home", "org.example.App", body);
        EXPECT_EQ(WinQueryObject("<org.example.App>"), NULLHANDLE) << body;
    }
}

TEST_F(Objects, TheTableNamesAppsPathsAndPrograms) {
    appEntry("sys1", "org.example.App", "the-app");
    // The link lets D:\tool, a path on the mapped drive, lead to argdump.
    fs::create_symlink(kArgdump, tmp / "d/tool");
    writeFile(tmp / "config/objects",
              "# objects of the tests\n"
              "\n"
              "<Editor>   app org.example.App\n"
              "<Bracketed> app <org.example.App>\n"
              "<Notes>    open D:\\notes.txt\n"
              "<Tool>     run D:\\tool \"one arg\" two\n"
              "<Broken>   run /no/such/program\n"
              "<Gone>     open D:\\missing.txt\n"
              "<Odd>      frobnicate x\n"
              "<Editor>   run /bin/false\n");
    // Editor is listed twice and the first line wins; the later /bin/false would never write a
    // dump. The next check shows that case does not matter.
    EXPECT_EQ(argsOf("<Editor>"), Args{"the-app"});
    EXPECT_EQ(argsOf("<EDITOR>"), Args{"the-app"});
    EXPECT_EQ(argsOf("<Bracketed>"), Args{"the-app"});
    EXPECT_EQ(argsOf("<Notes>"), Args{tmp / "d/notes.txt"});
    EXPECT_EQ(argsOf("<Tool>"), (Args{"one arg", "two"}));
    for (const char* id : {"<Broken>", "<Gone>", "<Odd>"}) {
        EXPECT_EQ(WinQueryObject(id), NULLHANDLE) << id;
    }
}

TEST_F(Objects, PathsOfFilesAndFoldersOpenWithTheDesktopHandler) {
    // The relative id "folder" is resolved against this directory.
    ASSERT_EQ(DosSetCurrentDir((tmp / "d").c_str()), NO_ERROR);
    const struct {
        std::string id;
        std::string path;
    } cases[] = {
        {tmp / "d/with space/file name.txt", tmp / "d/with space/file name.txt"},
        {"D:\\with space\\file name.txt", tmp / "d/with space/file name.txt"},
        {tmp / "d/folder", tmp / "d/folder"},
        {"folder", tmp / "d/folder"},
        {"D:\\", tmp / "d"},
    };
    for (const auto& c : cases) {
        HOBJECT object = WinQueryObject(c.id.c_str());
        ASSERT_NE(object, NULLHANDLE) << c.id;
        auto seen = open(object);
        ASSERT_TRUE(seen) << c.id;
        EXPECT_EQ(seen->args, Args{c.path}) << c.id;
        // Starts accumulate over the loop, so the last entry belongs to the current case.
        EXPECT_EQ(pm::driver::startedPrograms().back().program, tmp / "fakebin/xdg-open");
    }
}

TEST_F(Objects, IdsThatNameNothingGiveNoHandle) {
    writeFile(tmp / "home/evil.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
    for (const char* id :
         {"", "<>", "<no.such.App>", "<../evil>", "/no/such/file", "Q:\\notes.txt", "missing"}) {
        EXPECT_EQ(WinQueryObject(id), NULLHANDLE) << id;
    }
    EXPECT_EQ(WinQueryObject(nullptr), NULLHANDLE);
}

TEST_F(Objects, OnlyOpeningTheDefaultViewIsSupported) {
    HOBJECT object = WinQueryObject((tmp / "d/notes.txt").c_str());
    ASSERT_NE(object, NULLHANDLE);
    // The combined setup holds a supported part, yet the whole string is refused and nothing
    // starts.
    for (const char* setup : {"", "OPEN=ICON", "ICONPOS=10,10", "OPEN=DEFAULT;ICONPOS=10,10", "OPEN"}) {
        EXPECT_FALSE(WinSetObjectData(object, setup)) << setup;
    }
    EXPECT_FALSE(WinSetObjectData(object, nullptr));
    EXPECT_FALSE(WinSetObjectData(NULLHANDLE, "OPEN=DEFAULT"));
    EXPECT_FALSE(WinSetObjectData(object + 1000, "OPEN=DEFAULT"));
    EXPECT_TRUE(pm::driver::startedPrograms().empty());

    fs::remove(out);
    // Spaces, lower case and a trailing semicolon are accepted.
    EXPECT_TRUE(WinSetObjectData(object, " open = default ;"));
    EXPECT_TRUE(waitForDump(out));
}

TEST_F(Objects, WithoutAHandlerAFileCannotBeOpened) {
    HOBJECT object = WinQueryObject((tmp / "d/notes.txt").c_str());
    ASSERT_NE(object, NULLHANDLE);
    // This hides the fixture's PATH until the test ends. The handle was obtained earlier, so only
    // the open fails.
    ScopedEnv noHandler("PATH", tmp / "empty");
    EXPECT_FALSE(WinSetObjectData(object, "OPEN=DEFAULT"));
    EXPECT_TRUE(pm::driver::startedPrograms().empty());
}

TEST_F(Objects, AnEntryCanAskForATerminalAndAWorkingDirectory) {
    // argdump plays the terminal here, so the dump shows the terminal's own command line: the
    // title after -T, then -e, the program and its arguments.
    ScopedEnv term("PMLINUX_TERMINAL", kArgdump);
    desktopFile("home", "org.example.Term",
                "Type=Application\nName=Term App\nTerminal=true\nPath=" + (tmp / "d/folder") +
                    "\nExec=argdump-in-terminal -x\n");
    // The Exec line gives a bare name, which is found through PATH and therefore reaches the
    // terminal as a full path.
    fs::create_symlink(kArgdump, tmp / "fakebin/argdump-in-terminal");
    auto seen = open(WinQueryObject("<org.example.Term>"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->args, (Args{"-T", "Term App", "-e", tmp / "fakebin/argdump-in-terminal", "-x"}));
    EXPECT_EQ(seen->cwd, tmp / "d/folder");
}

}  // namespace
