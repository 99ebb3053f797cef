// The program's command line, run in-process on the headless desktop: which
// Ctrl+Shift keys it takes (--keys), what a second press does (--again), that
// both are remembered, and --hotkey from a real second process; the mistakes
// and the help text from the real program.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hkl.h"
#include "hklprogram.h"
#include "scriptrun.h"

// Starts the program inside the test process and drives it by queued steps: step, choose and quit
// only line up work, and runProgram or runProgramWith then works through it and returns after the
// quit. Host windows stand for other programs' windows, and the keys that reach them show which
// ones the program left alone. What a step sees goes into locals that are compared after the run.
// Tests of --hotkey start a real second process, mostly from within a step, and the mistakes and
// the help text are checked on the program file alone, by status and output.
extern char** environ;

namespace {

using shelltest::ProfileEntry;
using shelltest::ProgramTest;

const USHORT kHotKey = KC_CTRL | KC_SHIFT;
const char kNotDefined[] = "The key combination you pressed is not defined.";

class OptionsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // D starts a program; Z matches the two Zeta Term windows; t only the
        // lower-case t.
        writeProfile({ProfileEntry{"/bin/true", "", "", "Dump Window", "Dump", 11, 3, 'D'},
                      ProfileEntry{"/bin/true", "", "", "Zeta Term", "Zeta", 9, 3, 'Z'},
                      ProfileEntry{"/bin/true", "", "", "Tiny", "Tiny", 4, 3, 't'}});
    }

    // The keys of a host window that reached it (no hook took them).
    static std::string reached(HWND host) {
        // hostKeys keeps everything since the window was created, so later calls return the
        // earlier keys too: a key that was taken shows as a string that did not grow.
        std::string chars;
        for (const QMSG& q : pm::driver::hostKeys(host)) {
            // A press and its release are both recorded; without this check each key would count
            // twice.
            if (!(SHORT1FROMMP(q.mp1) & KC_KEYUP)) {
                chars += static_cast<char>(CHAR1FROMMP(q.mp2));
            }
        }
        return chars;
    }
    std::string storedSettings() const { return testsupport::readFile(configFolder + "/settings"); }
};

struct KeysCase {
    // Becomes the end of the test's name, where GoogleTest wants letters, digits and underscores
    // only.
    const char* name;
    std::vector<std::string> arguments;
    // With --keys=entries the result is CT: the C and the capital T pass through, and the five
    // others are taken. With all keys taken it is empty.
    std::string reachedTerminal;  // of C, D, d (Caps Lock), K, t, t (Caps Lock), T, in that order
    bool notice;                  // the undefined C shows the notice
};

class KeysModeTest : public OptionsTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(KeysModeTest, TheKeysTakenFromAnotherWindow) {
    const KeysCase& c = GetParam();
    HWND terminal = NULLHANDLE;
    std::string seen;
    bool notice = false;
    step([&] {
        terminal = pm::driver::createHostWindow("Terminal");
        WinSetFocus(HWND_DESKTOP, terminal);
        pm::driver::pressChar('C', kHotKey);
    });
    step([&] {
        // Looked for one step later, since the program handles the key only after the step that
        // pressed it has ended.
        notice = pm::driver::findWindow("Quintelbarrow - Notice") != NULLHANDLE;
        if (notice) {
            pm::driver::pressVirtualKey(VK_NEWLINE);
        }
    });
    for (auto [key, caps] :
         {std::pair{'D', false}, {'d', true}, {'K', false}, {'t', false}, {'t', true}, {'T', false}}) {
        // key and caps are captured by value: the step runs in runProgramWith, when the loop
        // variables no longer exist.
        step([&, key, caps] {
            // A notice closed in between can leave another window active, so the terminal gets the
            // focus back before each key.
            WinSetFocus(HWND_DESKTOP, terminal);
            pm::driver::pressChar(key, kHotKey, caps);
        });
        // A key that no entry answers to shows its notice: close it.
        step([] {
            if (pm::driver::findWindow("Quintelbarrow - Notice") != NULLHANDLE) {
                pm::driver::pressVirtualKey(VK_NEWLINE);
            }
        });
    }
    step([&] { seen = reached(terminal); });
    quit();
    ASSERT_EQ(runProgramWith(c.arguments), 0);
    EXPECT_EQ(seen, c.reachedTerminal);
    EXPECT_EQ(notice, c.notice);
}

INSTANTIATE_TEST_SUITE_P(Modes, KeysModeTest,
                         ::testing::Values(
                             // Every Ctrl+Shift key, as always.
                             KeysCase{"default", {}, "", true}, KeysCase{"all", {"--keys=all"}, "", true},
                             // Only D, K and the lower-case t: Caps Lock's t answers too, the
                             // capital T does not, and C is the terminal's.
                             KeysCase{"entries", {"--keys=entries"}, "CT", false},
                             KeysCase{"entries_as_two_words", {"--keys", "entries"}, "CT", false}),
                         [](const auto& param) { return std::string(param.param.name); });

// Presses N, adds an entry for N, presses N and D, deletes the entry of D and presses D again, all
// in one run, so a key set read only at the start would fail.
TEST_F(OptionsTest, InEntriesModeTheKeySetFollowsTheEntriesAtOnce) {
    HWND terminal = NULLHANDLE;
    std::string beforeNew, afterNew, afterDelete;
    step([&] {
        terminal = pm::driver::createHostWindow("Terminal");
        WinSetFocus(HWND_DESKTOP, terminal);
        pm::driver::pressChar('N', kHotKey);
    });
    step([&] { beforeNew = reached(terminal); });
    choose("File/New Entry...");
    step([] {
        pm::driver::typeText("New One");
        WinSetDlgItemText(WinQueryActiveWindow(HWND_DESKTOP), IDC_SWITCH_TEXT, "New One");
        WinSetDlgItemText(WinQueryActiveWindow(HWND_DESKTOP), IDC_HOT_KEY, "N");
        pm::driver::pressVirtualKey(VK_NEWLINE);
    });
    step([&] {
        WinSetFocus(HWND_DESKTOP, terminal);
        pm::driver::pressChar('N', kHotKey);
        pm::driver::pressChar('D', kHotKey);
    });
    step([&] { afterNew = reached(terminal); });
    // Dump is row 1: deleted, its D goes back to the windows at once.
    step([] { selectRow(1); });
    choose("Edit/Delete Entry...");
    answerWith('Y');
    step([&] {
        WinSetFocus(HWND_DESKTOP, terminal);
        pm::driver::pressChar('D', kHotKey);
    });
    step([&] { afterDelete = reached(terminal); });
    quit();
    ASSERT_EQ(runProgramWith({"--keys=entries"}), 0);
    // The terminal's keys add up over the three readings: N before the entry exists, still N after
    // the second N and the D were taken, then ND once D is free.
    EXPECT_EQ(beforeNew, "N");
    EXPECT_EQ(afterNew, "N") << "the new entry's N is taken as the dialog closes";
    EXPECT_EQ(afterDelete, "ND") << "the deleted entry's D is the window's again";
}

// Three runs share one settings file: the first stores both modes, the second starts without
// options and must still use entries mode, the third changes only --keys and must leave next in
// place.
TEST_F(OptionsTest, TheModesAreRememberedForTheNextStartAndAnotherOptionReplacesOne) {
    quit();
    ASSERT_EQ(runProgramWith({"--keys=entries", "--again=next"}), 0);
    EXPECT_EQ(storedSettings(), "HKL\tKeys\tentries\nHKL\tAgain\tnext\n");

    HWND terminal = NULLHANDLE;
    std::string seen;
    step([&] {
        terminal = pm::driver::createHostWindow("Terminal");
        WinSetFocus(HWND_DESKTOP, terminal);
        pm::driver::pressChar('C', kHotKey);
    });
    step([&] { seen = reached(terminal); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(seen, "C") << "still only the entries' keys, without an option";

    quit();
    ASSERT_EQ(runProgramWith({"--keys=all"}), 0);
    EXPECT_EQ(storedSettings(), "HKL\tKeys\tall\nHKL\tAgain\tnext\n");
}

// Two windows of one entry, the first press from another window, then two
// more while the entry's windows are active.
struct AgainCase {
    const char* name;
    // Null stands for a start without the option, which must act like stay.
    const char* option;
    // The active window after each of the three presses (1, 2 the Zeta
    // Terms, 0 another one) and whether Zeta Term 1 is minimised then.
    std::vector<int> active;
    // Follows Zeta Term 1 alone; under minimise the second press sets it and the third, which
    // brings the window back, clears it.
    std::vector<bool> minimised;
};

class AgainTest : public OptionsTest, public ::testing::WithParamInterface<AgainCase> {};

// The first press brings up Zeta Term 1 from another window in each mode, and the modes part at
// the second: stay keeps 1, next goes to 2 and then round to 1, minimise puts 1 away, which leaves
// some other window active, and the third press fetches it back.
TEST_P(AgainTest, ASecondPressWhileTheEntrysWindowIsActive) {
    const AgainCase& c = GetParam();
    // The index is the number the cases use, with the window that matches no entry at 0.
    HWND zeta[3] = {};
    std::vector<int> active;
    std::vector<bool> minimised;
    step([&] {
        zeta[1] = pm::driver::createHostWindow("Zeta Term 1");
        zeta[2] = pm::driver::createHostWindow("Zeta Term 2");
        zeta[0] = pm::driver::createHostWindow("Other");
        WinSetFocus(HWND_DESKTOP, zeta[0]);
    });
    for (int press = 0; press < 3; ++press) {
        step([] { pm::driver::pressChar('Z', kHotKey); });
        step([&] {
            HWND now = pm::driver::activeWindow();
            active.push_back(now == zeta[1] ? 1 : now == zeta[2] ? 2 : 0);
            minimised.push_back((WinQueryWindowULong(zeta[1], QWL_STYLE) & WS_MINIMIZED) != 0);
        });
    }
    quit();
    std::vector<std::string> arguments;
    if (c.option != nullptr) {
        arguments.push_back(c.option);
    }
    ASSERT_EQ(runProgramWith(arguments), 0);
    EXPECT_EQ(active, c.active);
    EXPECT_EQ(minimised, c.minimised);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(pm::driver::startedPrograms().empty()) << "each press found the running program";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AgainTest,
    ::testing::Values(AgainCase{"default", nullptr, {1, 1, 1}, {false, false, false}},
                      AgainCase{"stay", "--again=stay", {1, 1, 1}, {false, false, false}},
                      AgainCase{"next", "--again=next", {1, 2, 1}, {false, false, false}},
                      AgainCase{"minimise", "--again=minimise", {1, 0, 1}, {false, true, false}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(OptionsTest, NextWithASingleMatchingWindowStaysAndARepeatNeverMovesOn) {
    HWND zeta = NULLHANDLE;
    HWND other = NULLHANDLE;
    HWND afterPress = NULLHANDLE, afterHold = NULLHANDLE;
    bool minimisedByHold = true;
    step([&] {
        zeta = pm::driver::createHostWindow("Zeta Term 1");
        other = pm::driver::createHostWindow("Zeta Term 2");
        WinSetFocus(HWND_DESKTOP, zeta);
        // With two matching windows, each repeat that counted as a press would switch between them
        // again.
        pm::driver::holdChar('Z', kHotKey, 4);
    });
    step([&] { afterHold = pm::driver::activeWindow(); });
    step([&] {
        // Leaves a single match, so next has no window to go to.
        pm::driver::destroyHostWindow(other);
        pm::driver::pressChar('Z', kHotKey);
    });
    step([&] { afterPress = pm::driver::activeWindow(); });
    quit();
    ASSERT_EQ(runProgramWith({"--again=next"}), 0);
    EXPECT_EQ(afterHold, other) << "the press moved on once; its repeats did not";
    EXPECT_EQ(afterPress, zeta) << "alone, it stays";

    step([&] {
        zeta = pm::driver::createHostWindow("Zeta Term 1");
        WinSetFocus(HWND_DESKTOP, zeta);
        // A repeat that counted would restore the window, as the third press does in AgainTest.
        pm::driver::holdChar('Z', kHotKey, 4);
    });
    step([&] { minimisedByHold = (WinQueryWindowULong(zeta, QWL_STYLE) & WS_MINIMIZED) != 0; });
    quit();
    ASSERT_EQ(runProgramWith({"--again=minimise"}), 0);
    EXPECT_TRUE(minimisedByHold) << "minimised once, not brought back by the repeats";
}

// --hotkey from a real second process, while this program runs.
class HotKeyOptionTest : public OptionsTest {
  protected:
    // Waits for the second process to end while the calling step is still running. It gets the
    // runtime and configuration folders of this test, since it has to find the program already
    // running here.
    testsupport::RunResult secondStart(const std::vector<std::string>& arguments) const {
        testsupport::ScriptRun run;
        run.program = programFolder + "/HKL";
        run.arguments = arguments;
        run.environment = {{"XDG_RUNTIME_DIR", runtimeFolder}, {"PMLINUX_CONFIG_HOME", configFolder}};
        return testsupport::runScripted(run);
    }
};

// D is an entry's key and starts its program; Q has no entry and brings the notice. Each effect is
// read one step after the request, when the program has acted on it.
TEST_F(HotKeyOptionTest, ASecondStartActsAsIfTheKeyHadBeenPressedAndEndsWithZero) {
    testsupport::RunResult asked, undefined;
    std::vector<pm::driver::StartedProgram> started;
    bool notice = false;
    step([&] {
        WinSetFocus(HWND_DESKTOP, pm::driver::createHostWindow("Terminal"));
        asked = secondStart({"--hotkey", "D"});
    });
    step([&] {
        started = pm::driver::startedPrograms();
        undefined = secondStart({"--hotkey=Q"});
    });
    step([&] {
        notice = pm::driver::findWindow("Quintelbarrow - Notice") != NULLHANDLE;
        if (notice) {
            pm::driver::pressVirtualKey(VK_NEWLINE);
        }
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.err, "");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, "/bin/true");
    EXPECT_EQ(undefined.status, 0);
    EXPECT_TRUE(notice) << "a key no entry has: the notice, as when typed";
    EXPECT_EQ(storedSettings(), "") << "a --hotkey start remembers nothing";
}

TEST_F(HotKeyOptionTest, InEntriesModeAKeyNoEntryHasIsNotTakenAndAnEntrysKeyIs) {
    testsupport::RunResult undefined, defined;
    // Starts true, so only a step that looked and found no notice lets the test pass.
    bool notice = true;
    size_t started = 0;
    step([&] {
        WinSetFocus(HWND_DESKTOP, pm::driver::createHostWindow("Terminal"));
        undefined = secondStart({"--hotkey", "Q"});
    });
    step([&] {
        notice = pm::driver::findWindow("Quintelbarrow - Notice") != NULLHANDLE;
        defined = secondStart({"--hotkey", "D"});
    });
    step([&] { started = pm::driver::startedPrograms().size(); });
    quit();
    ASSERT_EQ(runProgramWith({"--keys=entries"}), 0);
    EXPECT_EQ(undefined.status, 0) << "the program took the request";
    EXPECT_FALSE(notice) << "as typed, a key that no entry has is not the program's";
    EXPECT_EQ(defined.status, 0);
    EXPECT_EQ(started, 1u);
}

// No program is run in this test. A proper key then ends with 1, but a faulty one with 2: the
// argument is judged first, whether or not a program could take it.
TEST_F(HotKeyOptionTest, WithoutARunningProgramOrWithAKeyThatIsNoCharacterOneLineAndNotZero) {
    testsupport::RunResult none = secondStart({"--hotkey", "C"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "hkl: no hkl runs on this desktop to take Ctrl+Shift+C\n");
    // Two characters, no value, and a blank, which does not count as a key either.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--hotkey", "CD"}, {"--hotkey"}, {"--hotkey= "}}) {
        testsupport::RunResult r = secondStart(bad);
        EXPECT_EQ(r.status, 2) << bad[0];
        EXPECT_EQ(r.err, "hkl: --hotkey takes one character, as in --hotkey C for Ctrl+Shift+C\n");
    }
}

struct Mistake {
    const char* name;
    std::vector<std::string> arguments;
    // Without the "hkl: " in front and the line end, which the test adds.
    std::string message;
};

class MistakeTest : public OptionsTest, public ::testing::WithParamInterface<Mistake> {};

TEST_P(MistakeTest, EndsWithANonZeroStatusAndOneLineAndRemembersNothing) {
    const Mistake& m = GetParam();
    testsupport::ScriptRun run;
    run.program = programFolder + "/HKL";
    run.arguments = m.arguments;
    run.environment = {{"PMLINUX_CONFIG_HOME", configFolder}};
    testsupport::RunResult r = testsupport::runScripted(run);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "hkl: " + m.message + "\n");
    EXPECT_EQ(r.out, "");
    // The again_value case matters here: its --keys=entries is correct, yet nothing may be stored
    // once a later argument is wrong.
    EXPECT_EQ(storedSettings(), "");
}

// Values are matched exactly: Entries with a capital and the spelling minimize are refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, MistakeTest,
    ::testing::Values(
        Mistake{"keys_value", {"--keys=some"}, "--keys takes entries or all"},
        Mistake{"keys_missing", {"--keys"}, "--keys takes entries or all"},
        Mistake{"keys_case", {"--keys=Entries"}, "--keys takes entries or all"},
        Mistake{
            "again_value", {"--keys=entries", "--again=minimize"}, "--again takes stay, next or minimise"},
        Mistake{"unknown", {"--verbose"}, "unknown argument \"--verbose\" (hkl --help lists the options)"},
        Mistake{"hotkey_with_mode",
                {"--hotkey=C", "--keys=all"},
                "--hotkey is used alone: it starts no program"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(OptionsTest, HelpSaysWhatEachModeDoesAndEndsWithZero) {
    testsupport::ScriptRun run;
    run.program = programFolder + "/HKL";
    run.arguments = {"--help"};
    testsupport::RunResult r = testsupport::runScripted(run);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Looks for the key words alone, so the rest of the help text can be reworded freely.
    for (const char* words : {"--keys=all", "--keys=entries", "--again=stay", "--again=next",
                              "--again=minimise", "--hotkey C", "remembered"}) {
        EXPECT_NE(r.out.find(words), std::string::npos) << words;
    }
}

}  // namespace
