// DosStartSession: real processes, started detached and reaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_support.h"
#include "pm.h"
#include "pm/driver.h"

namespace {

using namespace host_test;

// Each test fills a STARTDATA with record, passes it to DosStartSession and compares what the
// started program saw with what was asked. That program is kArgdump or a link to it, which reports
// to the file named by ARGDUMP_OUT; dump waits for the file and parses it. start has to come
// before dump, because it leaves the pid in startedPid that dump checks. A test that reads several
// dumps removes out between starts, or it could read the old one. Drive D: is the folder d under
// tmp.
class Sessions : public ::testing::Test {
  protected:
    void SetUp() override {
        pm::driver::resetDesktop();
        makeDirs(tmp / "work");
        makeDirs(tmp / "empty");
        fs::create_directories(tmp / "d/bin");
        fs::create_symlink(kArgdump, tmp / "d/bin/argdump");
        writeFile(tmp / "d/bin/notes.txt", "not a program\n");
        writeFile(tmp / "d/bin/game.exe", "MZ");
        ASSERT_EQ(DosSetCurrentDir((tmp / "work").c_str()), NO_ERROR);
    }
    // The members are destroyed after TearDown, so the process has left the temporary folder
    // before tmp goes.
    void TearDown() override { ASSERT_EQ(chdir(startDir.c_str()), 0); }

    // The record as the launcher fills it: the 50-byte form.
    STARTDATA record(USHORT type, const char* name, const char* inputs, const char* title = nullptr,
                     USHORT fgBg = SSF_FGBG_BACK) {
        // Fields that are not set below stay zero or null, among them Environment and
        // ObjectBuffer. The record only borrows its strings, so they have to outlive the start.
        STARTDATA sd{};
        sd.Length = STARTDATA_LENGTH_THROUGH_INITYSIZE;
        sd.Related = SSF_RELATED_INDEPENDENT;
        sd.FgBg = fgBg;
        sd.PgmTitle = const_cast<PSZ>(title);
        sd.PgmName = const_cast<PSZ>(name);
        sd.PgmInputs = reinterpret_cast<PBYTE>(const_cast<char*>(inputs));
        sd.InheritOpt = SSF_INHERTOPT_PARENT;
        sd.SessionType = type;
        return sd;
    }

    APIRET start(STARTDATA sd) {
        ULONG session = 0;
        PID pid = 0;
        APIRET rc = DosStartSession(&sd, &session, &pid);
        // ERROR_SMG_START_IN_BACKGROUND still means that the program runs, so it gets the same
        // checks as NO_ERROR. Any other code leaves startedPid as it was.
        if (rc == NO_ERROR || rc == ERROR_SMG_START_IN_BACKGROUND) {
            EXPECT_NE(pid, 0u);
            EXPECT_EQ(session, pid);
            startedPid = static_cast<long>(pid);
        }
        return rc;
    }

    // What the started argdump saw; it must also have been reaped.
    Dump dump() {
        auto seen = waitForDump(out);
        EXPECT_TRUE(seen.has_value()) << "the started program wrote nothing";
        // EXPECT_TRUE does not end the function, so an empty Dump is returned here rather than
        // reading an optional without a value.
        if (!seen) {
            return {};
        }
        EXPECT_EQ(seen->pid, startedPid);
        EXPECT_TRUE(reaped(seen->pid)) << "pid " << seen->pid << " was left a zombie";
        return *seen;
    }

    // The order of the members matters: out is built from tmp, and the environment settings from
    // both. Destruction runs the other way, so the settings go before the folder they name.
    std::string startDir = cwd();
    TempDir tmp;
    std::string out = tmp / "dump";
    ScopedEnv dumpTo{"ARGDUMP_OUT", out};
    ScopedEnv config{"PMLINUX_CONFIG_HOME", tmp / "config"};
    ScopedEnv drives{"PMLINUX_DRIVES", "D:=" + (tmp / "d")};
    ScopedEnv terminal{"PMLINUX_TERMINAL", std::nullopt};
    long startedPid = 0;
};

TEST_F(Sessions, AProgramRunsDetachedWithItsArgumentsDirectoryAndEnvironment) {
    ScopedEnv mark("HOST_TEST_MARK", "inherited value");
    // Disks count from 1 for A:, so 4 is D:. Its current directory, D:\bin, is what the program
    // must report as its working directory.
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("D:\\bin"), NO_ERROR);
    // Descriptors of ours that a careless start would hand on.
    int leaky = open("/dev/null", O_RDONLY);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);

    // The outer blanks vanish, the quotes group "two three" and are dropped, and the empty pair
    // still gives an argument of its own. $HOME and * arrive unchanged because no shell expands
    // them, which makes five arguments.
    ASSERT_EQ(start(record(SSF_TYPE_PM, kArgdump.c_str(), " one \"two three\" $HOME * \"\" ")), NO_ERROR);
    Dump seen = dump();
    close(leaky);
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    EXPECT_EQ(seen.args, (std::vector<std::string>{"one", "two three", "$HOME", "*", ""}));
    EXPECT_EQ(seen.cwd, tmp / "d/bin");
    EXPECT_TRUE(seen.hasEnv("HOST_TEST_MARK=inherited value"));
    EXPECT_EQ(seen.sid, seen.pid) << "not the leader of a session of its own";
    EXPECT_NE(seen.sid, static_cast<long>(getsid(0)));
    std::vector<int> fds;
    for (const auto& [fd, target] : seen.fds) {
        fds.push_back(fd);
    }
    // The descriptor from open and both pipe ends are still open here during the start, so a list
    // of just 0, 1 and 2 shows that none was inherited.
    EXPECT_EQ(fds, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(seen.fds[0], "/dev/null");

    auto started = pm::driver::startedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(started[0].object);
    EXPECT_EQ(started[0].program, kArgdump);
    EXPECT_EQ(started[0].args, seen.args);
    EXPECT_EQ(started[0].workingDirectory, tmp / "d/bin");
    EXPECT_EQ(started[0].source, kArgdump);
    EXPECT_EQ(started[0].pid, seen.pid);
}

TEST_F(Sessions, AForegroundStartWhileAnotherWindowIsActiveIsReportedAsBackground) {
    // No frame of ours is active in this test. The code reports where the program started, not a
    // failure, and the dump proves that it ran.
    ASSERT_EQ(start(record(SSF_TYPE_DEFAULT, kArgdump.c_str(), "x", nullptr, SSF_FGBG_FORE)),
              ERROR_SMG_START_IN_BACKGROUND);
    EXPECT_EQ(dump().args, std::vector<std::string>{"x"});
}

TEST_F(Sessions, AForegroundStartFromOurActiveFrameIsInTheForeground) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ULONG flags = FCF_TITLEBAR | FCF_TASKLIST;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Launcher", 0, NULLHANDLE, 0, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, frame));
    EXPECT_EQ(start(record(SSF_TYPE_PM, kArgdump.c_str(), "front", nullptr, SSF_FGBG_FORE)), NO_ERROR);
    EXPECT_EQ(dump().args, std::vector<std::string>{"front"});

    // The same request as before now gives the background code, because the active window no
    // longer belongs to this program.
    HWND other = pm::driver::createHostWindow("Another application");
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, other));
    fs::remove(out);
    EXPECT_EQ(start(record(SSF_TYPE_PM, kArgdump.c_str(), "behind", nullptr, SSF_FGBG_FORE)),
              ERROR_SMG_START_IN_BACKGROUND);
    EXPECT_EQ(dump().args, std::vector<std::string>{"behind"});

    pm::driver::resetDesktop();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

TEST_F(Sessions, ProgramNamesAreFoundByDriveLetterPathAndPath) {
    // The test's folder comes first, so the bare name argdump is found there before any other
    // folder of PATH.
    ScopedEnv path("PATH", (tmp / "d/bin") + ":" + std::getenv("PATH"));
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("D:\\"), NO_ERROR);
    for (const char* name :
         {"D:\\bin\\argdump", "d:/bin/argdump", "bin\\argdump", "\\bin\\argdump", "argdump"}) {
        fs::remove(out);
        ASSERT_EQ(start(record(SSF_TYPE_PM, name, name)), NO_ERROR) << name;
        Dump seen = dump();
        EXPECT_EQ(seen.args, std::vector<std::string>{name});
        // The program is started by the path of the link in d/bin, not by the file that the link
        // points to.
        EXPECT_EQ(seen.program, tmp / "d/bin/argdump") << name;
    }
}

TEST_F(Sessions, StartsThatCannotHappenFailWithTheirCode) {
    // PATH holds one empty folder, so neither a bare program name nor a terminal or DOS emulator
    // can be found through it.
    ScopedEnv path("PATH", tmp / "empty");
    // The table also fixes which check wins. A missing program in a windowable session gives
    // ERROR_FILE_NOT_FOUND although there is no terminal either, and type 8 without a name is
    // refused for its type.
    const struct {
        USHORT type;
        const char* name;
        APIRET rc;
    } cases[] = {
        {SSF_TYPE_PM, "D:\\bin\\missing", ERROR_FILE_NOT_FOUND},
        {SSF_TYPE_PM, "argdump", ERROR_FILE_NOT_FOUND},
        {SSF_TYPE_DEFAULT, "D:\\bin\\notes.txt", ERROR_ACCESS_DENIED},
        {SSF_TYPE_PM, "D:\\bin", ERROR_ACCESS_DENIED},
        {SSF_TYPE_PM, "Q:\\bin\\argdump", ERROR_INVALID_DRIVE},
        {SSF_TYPE_WINDOWABLEVIO, "D:\\bin\\missing", ERROR_FILE_NOT_FOUND},
        {SSF_TYPE_GROUP, kArgdump.c_str(), ERROR_SMG_INVALID_PROGRAM_TYPE},
        {SSF_TYPE_DLL, kArgdump.c_str(), ERROR_SMG_INVALID_PROGRAM_TYPE},
        {727, kArgdump.c_str(), ERROR_SMG_INVALID_PROGRAM_TYPE},
        {8, nullptr, ERROR_SMG_INVALID_PROGRAM_TYPE},
        {SSF_TYPE_FULLSCREEN, kArgdump.c_str(), ERROR_SMG_NO_TERMINAL_EMULATOR},
        {SSF_TYPE_VDM, "D:\\bin\\game.exe", ERROR_SMG_NO_DOS_EMULATOR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(start(record(c.type, c.name, nullptr)), c.rc) << c.type << " " << (c.name ? c.name : "-");
    }
    // A refused start leaves no entry in the list of started programs.
    EXPECT_TRUE(pm::driver::startedPrograms().empty());
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Sessions, TheFailingNameIsCopiedWhenTheRecordHasRoomForIt) {
    char failed[8] = "unset";
    STARTDATA sd = record(SSF_TYPE_PM, "D:\\bin\\missing", nullptr);
    // The shorter length set by record would end before the object buffer fields. The 8-byte
    // buffer takes 7 characters and the null, so D:\bin\missing is cut after the second backslash.
    sd.Length = STARTDATA_LENGTH_FULL;
    sd.ObjectBuffer = failed;
    sd.ObjectBuffLen = sizeof failed;
    EXPECT_EQ(DosStartSession(&sd, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(failed, "D:\\bin\\");  // cut to the buffer
}

TEST_F(Sessions, LengthSaysWhichFieldsAreRead) {
    STARTDATA sd = record(727, kArgdump.c_str(), "short");
    // Type 727 is refused when it is read, so a successful start shows that the field was ignored.
    sd.Length = 24;  // ends before SessionType: the default type
    ASSERT_EQ(start(sd), NO_ERROR);
    EXPECT_EQ(dump().args, std::vector<std::string>{"short"});

    // One byte less is refused, as is a null record.
    sd.Length = 23;
    EXPECT_EQ(DosStartSession(&sd, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Sessions, AnEnvironmentBlockReplacesOurs) {
    // Each entry ends with a null and a further null ends the block. ARGDUMP_OUT has to be in it,
    // since nothing of our own environment reaches the program and the dump would have no file to
    // go to.
    std::string block = "ARGDUMP_OUT=" + out + '\0' + "ONLY=this" + '\0' + '\0';
    STARTDATA sd = record(SSF_TYPE_PM, kArgdump.c_str(), nullptr);
    sd.Environment = reinterpret_cast<PBYTE>(block.data());
    ASSERT_EQ(start(sd), NO_ERROR);
    EXPECT_EQ(dump().env, (std::vector<std::string>{"ARGDUMP_OUT=" + out, "ONLY=this"}));
}

TEST_F(Sessions, TextModeSessionsRunInATerminalTitledAfterTheEntry) {
    // Argdump plays the terminal here, so the dump shows the command line the terminal is given:
    // the title after -T, then the program's host path and its split arguments after -e.
    ScopedEnv term("PMLINUX_TERMINAL", kArgdump);
    for (USHORT type : {SSF_TYPE_FULLSCREEN, SSF_TYPE_WINDOWABLEVIO}) {
        fs::remove(out);
        ASSERT_EQ(start(record(type, "D:\\bin\\argdump", "a \"b c\"", "My Title")), NO_ERROR);
        Dump seen = dump();
        EXPECT_EQ(seen.program, kArgdump);
        EXPECT_EQ(seen.args,
                  (std::vector<std::string>{"-T", "My Title", "-e", tmp / "d/bin/argdump", "a", "b c"}));
    }
}

TEST_F(Sessions, TheTerminalIsFoundOnPathWhenNoneIsConfigured) {
    fs::create_directories(tmp / "termbin");
    fs::create_symlink(kArgdump, tmp / "termbin/xterm");
    ScopedEnv path("PATH", tmp / "termbin");
    ASSERT_EQ(start(record(SSF_TYPE_WINDOWABLEVIO, kArgdump.c_str(), nullptr)), NO_ERROR);
    Dump seen = dump();
    EXPECT_EQ(seen.program, tmp / "termbin/xterm");
    // Without a title in the record, the file name of the program becomes the title.
    EXPECT_EQ(seen.args, (std::vector<std::string>{"-T", "argdump", "-e", kArgdump}));
}

TEST_F(Sessions, WithoutAProgramTheUserShellStartsInATerminal) {
    ScopedEnv term("PMLINUX_TERMINAL", kArgdump);
    ScopedEnv shell("SHELL", "/bin/sh");
    ASSERT_EQ(start(record(SSF_TYPE_DEFAULT, nullptr, nullptr, "Shell")), NO_ERROR);
    EXPECT_EQ(dump().args, (std::vector<std::string>{"-T", "Shell", "-e", "/bin/sh"}));

    // Parameters without a program would be commands for the shell.
    EXPECT_EQ(start(record(SSF_TYPE_DEFAULT, "", "rm -rf x")), ERROR_INVALID_PARAMETER);
}

TEST_F(Sessions, DosSessionsRunUnderDosBox) {
    fs::create_directories(tmp / "dosbin");
    fs::create_symlink(kArgdump, tmp / "dosbin/dosbox");
    ScopedEnv path("PATH", tmp / "dosbin");
    for (USHORT type : {SSF_TYPE_VDM, SSF_TYPE_WINDOWEDVDM}) {
        fs::remove(out);
        ASSERT_EQ(start(record(type, "D:\\bin\\game.exe", nullptr)), NO_ERROR);
        Dump seen = dump();
        EXPECT_EQ(seen.program, tmp / "dosbin/dosbox");
        // The emulator gets the host path of the program, not the name with the drive letter.
        EXPECT_EQ(seen.args, std::vector<std::string>{tmp / "d/bin/game.exe"});
    }
    // Without a program, a DOS session is a DOS prompt.
    fs::remove(out);
    ASSERT_EQ(start(record(SSF_TYPE_WINDOWEDVDM, nullptr, nullptr)), NO_ERROR);
    EXPECT_TRUE(dump().args.empty());
    // DOSBox hands parameters on only through its own command interpreter.
    EXPECT_EQ(start(record(SSF_TYPE_VDM, "D:\\bin\\game.exe", "/s")), ERROR_INVALID_PARAMETER);
}

}  // namespace
