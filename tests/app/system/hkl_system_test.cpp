// The program's system tests: HKL started as a user starts it, from a program
// folder of its own, worked through scripts on the headless desktop; real
// files, real started processes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "programfolder.h"

namespace {

namespace fs = std::filesystem;
using systemtest::ProgramFolder;
using testsupport::readFile;
using testsupport::RunResult;

// Replaces every occurrence from left to right and returns the changed copy. The search goes on
// behind the inserted text, so a replacement that contains the searched text is not replaced
// again: "a" to "aa" turns "aba" into "aabaa". The searched text must not be empty, as it would be
// found at each position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A macro and not a function, so that a failure is reported at the line of the test that used it.
// The error text of the run is added, as it names the script line that failed.
#define EXPECT_RAN(result) EXPECT_EQ((result).status, 0) << (result).err

// Waits a little for a file that a started process writes.
std::string awaitFile(const fs::path& path) {
    // At most 200 pauses of 10 ms, about two seconds in all. The file is looked for before each
    // pause, so one that is already there costs no wait, and after the last pause the read is
    // tried in any case.
    for (int i = 0; i < 200 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return readFile(path);
}

// The profile format: header, eight labelled lines per entry, an empty line
// between entries, the end line; CR LF line ends.
const std::string kTwoEntries =
    "HKL BEGIN PROFILE\r\n"
    "Filename: /opt/apps/clock\r\n"
    "Directory: /opt/apps\r\n"
    "Parameters: NULL\r\n"
    "Switch_List_Text: Clock\r\n"
    "List_Box_Text: Clock\r\n"
    "Switch_List_Length: 5\r\n"
    "Session_Type: 3\r\n"
    "Hot_Key: C\r\n"
    "\r\n"
    "Filename: /bin/sh\r\n"
    "Directory: /tmp\r\n"
    "Parameters: -i\r\n"
    "Switch_List_Text: OS/2 Window\r\n"
    "List_Box_Text: Command Window\r\n"
    "Switch_List_Length: 11\r\n"
    "Session_Type: 2\r\n"
    "Hot_Key: W\r\n"
    "HKL END PROFILE\r\n";

TEST(FirstStart, TwoEntriesDefinedInTheDialogAreSavedAndComeBackAtTheNextStart) {
    ProgramFolder program;
    RunResult first = program.run(R"(
        # a first start: no profile, the built-in entry alone, no message
        expect window "Quintelbarrow" active
        expect rows "Quintelbarrow"
        expect file "HKL.DAT" missing

        choose "File/New Entry..."
        expect window "Quintelbarrow - New Entry..." active
        type "Clock"
        click control 203
        type "/opt/apps/clock"
        click control 204
        type "/opt/apps"
        click control 206
        type "Clock"
        click control 207
        type "5"
        click control "Presentation Manager"
        click control 222
        type "C"
        answer "Ok"
        expect rows "Quintelbarrow" "Clock"

        choose "~File/~New Entry..."
        type "Command Window"
        press Tab
        type "/bin/sh"
        press Tab
        type "/tmp"
        press Tab
        type "-i"
        press Tab
        type "OS/2 Window"
        press Tab
        type "11"
        click control "OS/2 Window"
        click control 222
        type "W"
        press Enter                     # Ok is the default button
        expect window "Quintelbarrow - New Entry..." gone
        expect rows "Quintelbarrow" "Clock" "Command Window"

        choose "File/Save"
        expect message "Quintelbarrow - Notice" "Profile Saved!"
        answer "Ok"
        choose "File/Quit"
        end wait
        expect exit 0
        expect file "HKL.DAT" \
          "HKL BEGIN PROFILE\r\n" \
          "Filename: /opt/apps/clock\r\nDirectory: /opt/apps\r\nParameters: NULL\r\n" \
          "Switch_List_Text: Clock\r\nList_Box_Text: Clock\r\nSwitch_List_Length: 5\r\n" \
          "Session_Type: 3\r\nHot_Key: C\r\n" \
          "\r\n" \
          "Filename: /bin/sh\r\nDirectory: /tmp\r\nParameters: -i\r\n" \
          "Switch_List_Text: OS/2 Window\r\nList_Box_Text: Command Window\r\nSwitch_List_Length: 11\r\n" \
          "Session_Type: 2\r\nHot_Key: W\r\n" \
          "HKL END PROFILE\r\n"
    )");
    EXPECT_RAN(first);
    EXPECT_EQ(readFile(program.profile()), kTwoEntries);

    RunResult second = program.run(R"(
        expect window "Quintelbarrow" active
        expect rows "Quintelbarrow" "Clock" "Command Window"
        click row "Command Window"
        choose "Edit/Change Entry..."
        expect text 202 "Command Window"
        expect text 203 "/bin/sh"
        expect text 204 "/tmp"
        expect text 205 "-i"
        expect text 206 "OS/2 Window"
        expect text 207 "11"
        expect text 222 "W"
        expect checked "OS/2 Window"
        expect unchecked "Presentation Manager"
        press Esc
        expect window "Quintelbarrow" active
    )");
    EXPECT_RAN(second);
    EXPECT_EQ(readFile(program.profile()), kTwoEntries);
}

// A profile of entries that start argdump, switch to a window or start a
// program whose window is not found.
std::string launchProfile(const fs::path& workDir) {
    // The last two entries share the text "Editor - notes" and differ in the length that is
    // compared: 6 characters give "Editor", 10 give "Editor - n". That difference alone decides
    // whether a window titled "Editor - report.txt" counts as theirs. ARGDUMP_PATH has to be a
    // string literal, as it is joined to its neighbours at compile time.
    return "HKL BEGIN PROFILE\r\n"
           "Filename: " ARGDUMP_PATH "\r\nDirectory: " +
           workDir.string() +
           "\r\nParameters: one \"two words\" 3\r\n"
           "Switch_List_Text: Argdump Window\r\nList_Box_Text: Argdump\r\nSwitch_List_Length: 14\r\n"
           "Session_Type: 3\r\nHot_Key: A\r\n\r\n"
           "Filename: /bin/true\r\nDirectory: NULL\r\nParameters: NULL\r\n"
           "Switch_List_Text: Editor - notes\r\nList_Box_Text: Editor\r\nSwitch_List_Length: 6\r\n"
           "Session_Type: 3\r\nHot_Key: E\r\n\r\n"
           "Filename: /bin/true\r\nDirectory: /tmp\r\nParameters: NULL\r\n"
           "Switch_List_Text: Editor - notes\r\nList_Box_Text: Notes\r\nSwitch_List_Length: 10\r\n"
           "Session_Type: 3\r\nHot_Key: F\r\n"
           "HKL END PROFILE\r\n";
}

// Checks the start from both sides: the script sees what the program asked for, and the file
// written by argdump shows what arrived in the new process.
TEST(HotKey, StartsARealProgramWithItsParametersInItsWorkingDirectory) {
    ProgramFolder program;
    // The space in the folder name is wanted: the directory has to come through as one piece.
    fs::path work = program.scratch() / "work dir";
    fs::create_directories(work);
    testsupport::writeFile(program.profile(), launchProfile(work));
    fs::path dump = program.scratch() / "argdump.out";
    std::string script = R"(
        expect rows "Quintelbarrow" "Argdump" "Editor" "Notes"
        host "Terminal"
        press Ctrl+Shift+A in "Terminal"
        expect started "{ARGDUMP}" args "one" "two words" "3" dir "{WORK}"
        expect started none
        expect window "Quintelbarrow" active
    )";
    // The paths are known only here, and a raw string cannot take them in, so the script carries
    // two marks that are filled before the run.
    script = replaceAll(replaceAll(script, "{ARGDUMP}", ARGDUMP_PATH), "{WORK}", work.string());
    // The variable is given to HKL, while argdump is the one to write the file, so the test also
    // needs the environment to pass on to the started process.
    RunResult result = program.run(script, {{"ARGDUMP_OUT", dump.string()}});
    EXPECT_RAN(result);
    // What the process itself saw.
    std::string seen = awaitFile(dump);
    EXPECT_NE(seen.find("program " ARGDUMP_PATH "\n"), std::string::npos) << seen;
    // The four lines are sought as one piece, so an argument that was split, or an extra one
    // between them, breaks the match. The quotes of the profile are gone by then: "two words" is a
    // single argument.
    EXPECT_NE(seen.find("arg one\narg two words\narg 3\ncwd " + work.string() + "\n"), std::string::npos)
        << seen;
}

// Titles are compared from the left. "Editor - notes" and "Editor - report.txt" agree in their
// first nine characters and part at the tenth, "n" against "r", so length 6 finds the window and
// length 10 does not. The empty key list at the end shows that none of the three combinations
// reached the terminal.
TEST(HotKey, SwitchesToAHostWindowByTheFirstCharactersOfItsSwitchListText) {
    ProgramFolder program;
    testsupport::writeFile(program.profile(), launchProfile(program.scratch()));
    RunResult result = program.run(R"(
        host "Editor - report.txt" pid 4711
        host "Terminal"
        # "Editor - notes" over 6 characters is "Editor": the editor is switched to
        press Ctrl+Shift+E in "Terminal"
        expect window "Editor - report.txt" active
        expect started none
        # over 10 characters, "Editor - n", it does not run: it is started
        press Ctrl+Shift+F in "Terminal"
        expect started "/bin/true" args dir "/tmp"
        # the program's own entry, K, brings its window to the front
        press Ctrl+Shift+k in "Terminal"
        expect window "Quintelbarrow" active
        expect keys "Terminal" ""
    )");
    EXPECT_RAN(result);
}

TEST(HotKey, OpensAnObjectAndSwitchesToTheWindowThatAppearsForIt) {
    ProgramFolder program;
    // Both files must be in place before the run. This one ties the object's name to a command,
    // and the profile below refers to the object by that same name, angle brackets included.
    testsupport::writeFile(program.config() / "objects", "<Notes> run /bin/true notes.txt\n");
    // The switch list text ends in a space that counts: "Notes - " is 8 characters, the length
    // given, and matches the start of "Notes - notes.txt".
    testsupport::writeFile(program.profile(),
                           "HKL BEGIN PROFILE\r\n"
                           "Filename: <Notes>\r\nDirectory: NULL\r\nParameters: NULL\r\n"
                           "Switch_List_Text: Notes - \r\nList_Box_Text: Notes\r\nSwitch_List_Length: 8\r\n"
                           "Session_Type: 727\r\nHot_Key: O\r\n"
                           "HKL END PROFILE\r\n");
    RunResult result = program.run(R"(
        # the object's window shows up within the launcher's pause of 500 ms
        appear "Notes - notes.txt" when "<Notes>" after 300
        host "Terminal"
        press Ctrl+Shift+O in "Terminal"
        expect opened "<Notes>"
        expect started none
        expect window "Notes - notes.txt" active
    )");
    EXPECT_RAN(result);
}

// Without a profile there is only the program's own entry, so Q belongs to nothing. The terminal
// ends up with "x" alone: the undefined combination is taken from it too, while plain typing goes
// through once the notice is answered.
TEST(HotKey, AnUndefinedKeyShowsTheNoticeAndStartsNothing) {
    ProgramFolder program;
    RunResult result = program.run(R"(
        host "Terminal"
        press Ctrl+Shift+Q in "Terminal"
        expect message "Quintelbarrow - Notice" "The key combination you pressed is not defined."
        expect window "Quintelbarrow - Notice" active
        answer "Ok"
        expect window "Quintelbarrow - Notice" gone
        expect started none
        press x in "Terminal"
        expect keys "Terminal" "x"
    )");
    EXPECT_RAN(result);
}

// A hot key typed as a capital answers with Caps Lock off and on (Ctrl+Shift
// then types the lower-case letter); one typed in lower case only to the
// lower-case letter, which Ctrl+Shift types with Caps Lock on.
TEST(HotKey, ACapitalAnswersWithAndWithoutCapsLockALowerCaseLetterOnlyWithIt) {
    ProgramFolder program;
    testsupport::writeFile(program.profile(),
                           "HKL BEGIN PROFILE\r\n"
                           "Filename: /bin/true\r\nDirectory: NULL\r\nParameters: NULL\r\n"
                           "Switch_List_Text: Editor\r\nList_Box_Text: Editor\r\nSwitch_List_Length: 6\r\n"
                           "Session_Type: 3\r\nHot_Key: E\r\n\r\n"
                           "Filename: /bin/true\r\nDirectory: NULL\r\nParameters: NULL\r\n"
                           "Switch_List_Text: Mail\r\nList_Box_Text: Mail\r\nSwitch_List_Length: 4\r\n"
                           "Session_Type: 3\r\nHot_Key: m\r\n"
                           "HKL END PROFILE\r\n");
    RunResult result = program.run(R"(
        host "Editor - notes.txt"
        host "Mail"
        host "Terminal"
        press Ctrl+Shift+E in "Terminal"
        expect window "Editor - notes.txt" active
        press Ctrl+Shift+M in "Terminal"
        expect message "Quintelbarrow - Notice" "The key combination you pressed is not defined."
        answer "Ok"

        capslock on
        press Ctrl+Shift+E in "Terminal"
        expect window "Editor - notes.txt" active
        press Ctrl+Shift+M in "Terminal"
        expect window "Mail" active
        expect started none
        expect keys "Terminal" ""
    )");
    EXPECT_RAN(result);
}

// Held down, a hot key starts its program once, however often the key
// repeats; an undefined one shows one notice for all its repeats.
TEST(HotKey, AHeldKeyStartsItsProgramOnceAndShowsOneNotice) {
    ProgramFolder program;
    testsupport::writeFile(program.profile(), launchProfile(program.scratch()));
    RunResult result = program.run(R"(
        host "Terminal"
        hold Ctrl+Shift+F repeats 8 in "Terminal"
        expect started "/bin/true" args dir "/tmp"
        expect started none
        hold Ctrl+Shift+Q repeats 8 in "Terminal"
        expect message "Quintelbarrow - Notice" "The key combination you pressed is not defined."
        answer "Ok"
        expect window "Quintelbarrow - Notice" gone
        expect started none
        expect keys "Terminal" ""
    )");
    EXPECT_RAN(result);
}

// Another program holds the system-wide keys: the program says so and ends
// normally, with status 0.
TEST(Start, AHookThatCannotBeTakenIsReportedAndTheProgramEnds) {
    ProgramFolder program;
    RunResult result = program.run(R"(
        refuse hook
        expect message "Fatal Error!" "Hooking the system input queue failed - exiting..."
        answer "Ok"
        end close
        expect exit 0
    )");
    EXPECT_RAN(result);
}

// The deletion changes the list in memory alone. The file is compared after the first run, and a
// second start from the same folder then has to show both rows again.
TEST(Delete, AnsweredYesRemovesTheRowButQuitDoesNotSaveSoTheEntryComesBack) {
    ProgramFolder program;
    testsupport::writeFile(program.profile(), kTwoEntries);
    RunResult first = program.run(R"(
        click row "Clock"
        choose "Edit/Delete Entry..."
        expect message "Quintelbarrow - Warning" "Are you sure you want to delete the 'Clock' entry ?"
        answer "Yes"
        expect rows "Quintelbarrow" "Command Window"
        choose "File/Quit"
        end wait
        expect exit 0
    )");
    EXPECT_RAN(first);
    EXPECT_EQ(readFile(program.profile()), kTwoEntries);

    RunResult second = program.run("expect rows \"Quintelbarrow\" \"Clock\" \"Command Window\"\n");
    EXPECT_RAN(second);
}

TEST(Windows, MovedAndSizedByKeysTheMainWindowOpensThereAtTheNextStart) {
    ProgramFolder program;
    RunResult first = program.run(R"(
        expect place "Quintelbarrow" 256 256 300 189
        move "Quintelbarrow" by -200 -100
        size "Quintelbarrow" by 40 21   # the top left corner stays
        expect place "Quintelbarrow" 56 135 340 210
        choose "File/New Entry..."      # a dialog moves too
        move "Quintelbarrow - New Entry..." to 0 0
        expect place "Quintelbarrow - New Entry..." 0 0 684 288
        answer "Cancel"
        choose "File/Quit"
        end wait
        expect exit 0
    )");
    EXPECT_RAN(first);
    EXPECT_EQ(readFile(program.config() / "windowpos"), "HKL\tWinSwp\t56 135 340 210 normal\n");

    RunResult second = program.run("expect place \"Quintelbarrow\" 56 135 340 210\n");
    EXPECT_RAN(second);
}

TEST(Start, WithoutTheHookModuleTheProgramSaysSoAndEndsWithStatusOne) {
    ProgramFolder program;
    // The module is a link in this folder, so removing it takes away the link and leaves the built
    // file for the other tests.
    fs::remove(program.folder() / "hklhook.so");
    RunResult result = program.run(R"(
        expect message "Fatal Error!" "Cannot find HKLHOOK.DLL, please check DLL file and LIBPATH - exiting..."
        answer "Ok"
        end wait
        expect exit 1
    )");
    // The status of the run is the program's own exit status here, so EXPECT_RAN, which wants 0,
    // does not fit. The empty error text is what shows that the script's expectations were met.
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "");
}

// A wrong expectation against the real program: the line, what was
// expected, what was seen and the windows; status 3.
TEST(Script, AWrongExpectationFailsTheRunAtItsLine) {
    ProgramFolder program;
    RunResult result =
        program.run("expect window \"Quintelbarrow\" active\n\nexpect rows \"Quintelbarrow\" \"Clock\"\n");
    EXPECT_EQ(result.status, 3);
    // Only a part of the output is compared, from the line number to the title of the first
    // window, as the script's name comes before it and more about the windows may follow.
    EXPECT_NE(result.err.find(":3: failed: expect rows \"Quintelbarrow\" \"Clock\"\n"
                              "  expected: the rows \"Quintelbarrow\" \"Clock\"\n"
                              "  seen:     \"Quintelbarrow\"\n"
                              "the windows, front to back:\n"
                              "  frame \"Quintelbarrow\""),
              std::string::npos)
        << result.err;
}

}  // namespace
