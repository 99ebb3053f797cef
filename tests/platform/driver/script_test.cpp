// The script language, run by the platform in a real program (scriptapp)
// started as a user starts it: each command doing its work, each failing
// with its message, mistakes in scripts, how a run ends and with what status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pm/driver.h"
#include "scriptrun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::ScriptRun;

// The status expected when a script is refused or asks for something the platform cannot do. It
// can also come after part of the script has run: SnapshotIntoAMissingFolder expects it together
// with the window tree that the dump on its first line printed.
constexpr int kScriptError = 2;
// The status expected when a well-formed script runs but an expectation or an action is not met,
// or the program does not end when the script is over. The program's own exit status arrives
// through the same number (7 in EndCloseThroughAnOpenDialog), so the text on standard error is
// what tells a report from an ordinary end.
constexpr int kFailed = 3;

// One row of the tables below, filled in by position, so a new field belongs at the end; one put
// in the middle would shift the values of the existing rows. The last three fields have default
// initializers, which lets a row stop after its status, as EndQuitThroughAnOpenDialog does.
struct Case {
    const char* name;
    // Two levels of escapes meet here: "\\n" in the C++ source is the script's own escape, while
    // "\n" ends a script line. Being a plain C string, the script stops at its first NUL byte, so
    // scripts that contain one are tested separately in DamagedAndOverlongScripts.
    const char* script;  // {DIR} stands for the run's temporary folder
    int status;
    // Each fragment is searched for on its own, so neither the order of the fragments nor the text
    // between them is checked. {DIR} is replaced in these before the search.
    std::vector<std::string> err = {};  // each must appear on standard error
    // Compared as written: {DIR} is not replaced in these fragments. An empty list means that
    // standard output is not checked at all.
    std::vector<std::string> out = {};  // and on standard output
    // Name and value pairs for the program's environment. {DIR} is replaced in the values but not
    // in the names.
    std::vector<std::pair<std::string, std::string>> environment = {};
};

// GoogleTest prints a test's parameter through this operator. Without it, the listing and the
// failure messages would show the raw bytes of the struct instead of the case's name.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

// Works on its own copy of the text and returns it. With "{DIR}" replaced by "/t", "{DIR}/a
// {DIR}/b" first becomes "/t/a {DIR}/b"; the search goes on at index 2, finds the next match at 5
// and ends with "/t/a /t/b". The text to replace must not be empty, because an empty string
// matches at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text rather than at its start, so a replacement that
    // itself contains the searched text is not expanded again and cannot keep the loop running.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Gives each generated test a readable name in place of its index, such as
// Commands/ScriptTest.RunsAndReports/EndQuit, which can be used in a test filter. GoogleTest
// therefore requires the names to be unique within one table and to consist of letters, digits or
// underscores.
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// Runs one table row. GoogleTest constructs a new fixture for each row, so the rows do not share a
// folder object, and the folder member lives until the test body is finished. That matters because
// the same path is needed twice: when the script is put together, and again when the reported
// messages are compared with it.
class ScriptTest : public ::testing::TestWithParam<Case> {
  protected:
    // Turns a row into a run: it puts the sample file in place, fills the real folder into the
    // script and the environment, and hands back the status and both outputs. It checks nothing
    // itself; RunsAndReports does that.
    RunResult run(const Case& c) {
        // The literal is split because a C++ hexadecimal escape takes in as many hexadecimal
        // digits as follow it, so "\x01end" would swallow the e. The 7 counts the bytes l, i, n,
        // e, CR, LF and 0x01; with "end" the file has 10. The file cases depend on exactly these
        // bytes: FileContent compares them with "line\n" and expects the first difference at byte
        // 4, counted from 0, where the file has CR.
        testsupport::writeFile(folder.path() / "sample.txt", std::string("line\r\n\x01", 7) + "end");
        ScriptRun r;
        r.program = SCRIPTAPP_PATH;
        // The path is put in before the script is parsed, so it becomes part of the script's
        // quoted strings as it stands. A backslash or a double quote in it would be read as script
        // syntax.
        r.script = replaceAll(c.script, "{DIR}", folder.path().string());
        r.workingDirectory = folder.path();
        r.environment = c.environment;
        // Binding by reference changes the run's copy of the environment; the row itself is const
        // and stays as written. UnreadableScript needs this step, since it points PMLINUX_SCRIPT
        // at {DIR}/none.hks and expects the message to name the real path.
        for (auto& [name, value] : r.environment) {
            value = replaceAll(value, "{DIR}", folder.path().string());
        }
        return testsupport::runScripted(r);
    }

    testsupport::TempFolder folder;
};

// The one test body behind all three tables. It uses EXPECT rather than ASSERT throughout, so a
// single run shows a wrong status together with each missing fragment instead of stopping at the
// first problem.
TEST_P(ScriptTest, RunsAndReports) {
    const Case& c = GetParam();
    RunResult result = run(c);
    // Both outputs are attached here because the status says little about the cause: a failed
    // script explains itself on standard error, and a dump before it may be on standard output.
    EXPECT_EQ(result.status, c.status) << "stderr:\n" << result.err << "stdout:\n" << result.out;
    for (const std::string& fragment : c.err) {
        // The fragment needs the same replacement as the script, because messages such as
        // FileMissing's quote the path that the script really contained.
        EXPECT_NE(result.err.find(replaceAll(fragment, "{DIR}", folder.path().string())), std::string::npos)
            << "missing on stderr: " << fragment << "\nstderr:\n"
            << result.err;
    }
    for (const std::string& fragment : c.out) {
        EXPECT_NE(result.out.find(fragment), std::string::npos)
            << "missing on stdout: " << fragment << "\nstdout:\n"
            << result.out;
    }
    // A successful run must leave standard error completely empty, so a stray warning fails the
    // case even though no row lists it. The check goes by the status, not by the table: a row that
    // expects the program's own nonzero status, such as 7, is not covered by it.
    if (c.status == 0) {
        EXPECT_EQ(result.err, "");
    }
}

// Each command doing its work; a run that ends by the default (the frontmost
// window closed as a user would) with the program's own status.
const Case kCommands[] = {
    {"PressKeysInTheFocusedWindow",
     "press Down\npress Down\nexpect selected 1\nexpect selected \"beta\"\n",
     0,
     {},
     {}},
    {"PressEnterOnARow",
     "press Down\npress Enter\nexpect window \"Script Test - alpha\" active\n",
     0,
     {},
     {}},
    {"PressAHotKeyInAHostWindow",
     "host \"Editor\" pid 4242\npress Ctrl+Shift+h in \"Editor\"\npress x in \"Editor\"\n"
     "expect rows \"alpha\" \"beta\" \"gamma\" \"hot H\"\nexpect keys \"Editor\" \"x\"\n"
     "expect window \"Editor\" active\n",
     0,
     {},
     {}},
    {"TypeIntoADialogAndAnswerIt",
     "choose \"File/Details...\"\nexpect window \"Details\" active\ntype \"delta\"\nexpect text 501 "
     "\"delta\"\n"
     "answer \"Ok\"\nexpect window \"Details\" gone\nexpect rows \"alpha\" \"beta\" \"gamma\" \"delta\"\n",
     0,
     {},
     {}},
    {"ClickControlsByTextAndById",
     "choose \"File/Details...\"\ntype \"x1\"\nclick control \"Cancel\"\nexpect window \"Details\" gone\n"
     "choose \"~File/~Details...\"\ntype \"x2\"\nclick control 1\n"
     "expect rows \"alpha\" \"beta\" \"gamma\" \"x2\"\n",
     0,
     {},
     {}},
    {"ClickAndDoubleClickRows",
     "click row \"gamma\"\nexpect selected 2\ndoubleclick row 0\nexpect window \"Script Test - alpha\"\n"
     "expect selected \"alpha\" in \"Script Test - alpha\"\n",
     0,
     {},
     {}},
    {"RightClickAControl",
     "rightclick control 259\nexpect rows \"alpha\" \"beta\" \"gamma\" \"right\"\n",
     0,
     {},
     {}},
    {"AMessageBoxExpectedAndAnswered",
     "choose \"File/Notice\"\nexpect message \"Notice\" \"Something happened.\"\nanswer \"~Ok\"\n"
     "expect rows \"alpha\" \"beta\" \"gamma\" \"noticed\"\n",
     0,
     {},
     {}},
    {"HostWindowsMadeAndClosed",
     "host \"Editor\"\nhost \"Hidden\" hidden\nexpect window \"Editor\"\nexpect window \"Hidden\" gone\n"
     "close \"Editor\"\nexpect window \"Editor\" gone\nexpect window \"Script Test\" active\n",
     0,
     {},
     {}},
    {"AStartedProgramAndTheWindowThatAppearsForIt",
     "appear \"Started Window\" when \"true\" after 200\nchoose \"File/Start\"\n"
     "expect started \"true\" args \"one\" \"two words\" dir \"{DIR}\"\nexpect started none\n"
     "expect window \"Started Window\" gone\nwait 200\nexpect window \"Started Window\"\n",
     0,
     {},
     {},
     {{"SCRIPTAPP_PROGRAM", "/bin/true"}}},
    {"FilesByteForByte",
     "expect file \"{DIR}/sample.txt\" \"line\\r\\n\\x01end\"\nexpect file \"{DIR}/sample.txt\" \\\n"
     "   \"line\\r\\n\" \\\n   \"\\x01end\"\nexpect file \"{DIR}/none.txt\" missing\n",
     0,
     {},
     {}},
    {"DumpTheWindowTree",
     "dump\n",
     0,
     {},
     {"frame \"Script Test\"", "listbox id 257", "rows \"alpha\" \"beta\" \"gamma\""}},
    {"TypeIntoAHostWindow",
     "host \"Editor\"\ntype \"ab\" in \"Editor\"\nexpect keys \"Editor\" \"ab\"\n",
     0,
     {},
     {}},
    {"CapsLockTurnsTheLettersOfACombinationAndOfKeysNamedAlone",
     "host \"Editor\"\nexpect capslock off\ncapslock on\nexpect capslock on\n"
     "press Ctrl+Shift+h in \"Editor\"\npress Ctrl+h in \"Editor\"\ntype \"aB\" in \"Editor\"\n"
     "press K in \"Editor\"\ncapslock off\npress Ctrl+Shift+h in \"Editor\"\n"
     "expect keys \"Editor\" \"hHaBK\"\nexpect rows \"alpha\" \"beta\" \"gamma\" \"hot H\"\n",
     0,
     {},
     {}},
    {"TheCapsLockKeyTurnsTheLockOver",
     "press CapsLock\nexpect capslock on\npress CapsLock\nexpect capslock off\n",
     0,
     {},
     {}},
    {"AHeldKeyRepeats",
     "host \"Editor\"\nhold x repeats 3 in \"Editor\"\nexpect keys \"Editor\" \"xxxx\"\n"
     "hold Ctrl+Shift+h repeats 1 in \"Editor\"\nhold \"#\" repeats 0 in \"Editor\"\n"
     "expect keys \"Editor\" \"xxxx#\"\n"
     "expect rows \"alpha\" \"beta\" \"gamma\" \"hot H\" \"hot H\"\n",
     0,
     {},
     {}},
    {"RadioButtonsAndACheckBox",
     "choose \"File/Details...\"\nexpect unchecked \"Red\"\nexpect unchecked 503\n"
     "click control \"Blue\"\nclick control 504\nexpect checked \"Blue\"\nexpect unchecked \"~Red\"\n"
     "expect checked 504 in \"Details\"\nclick control 502\nexpect checked 502\nexpect unchecked 503\n"
     "dump\n",
     0,
     {},
     {"button \"~Red\" id 502 at 23,57 size 60x20 focus checked\n",
      "button \"Blue\" id 503 at 93,57 size 60x20\n",
      "button \"Loud\" id 504 at 163,57 size 80x20 checked\n"}},
    {"ARefusedHook",
     "# another program holds the keys\nrefuse hook\nexpect rows \"alpha\" \"beta\" \"gamma\" \"no hook\"\n",
     0,
     {},
     {}},
    {"AltOpensTheMenuByItsMnemonic", "press Alt+f\npress d\nexpect window \"Details\" active\n", 0, {}, {}},
    {"CloseOneOfTheProgramsWindows",
     "choose \"File/Details...\"\nclose \"Details\"\nexpect window \"Details\" gone\n"
     "expect window \"Script Test\" active\n",
     0,
     {},
     {}},
    {"CommentsAndBlankLines",
     "# a comment\n\n   press Down   # the first row\nexpect selected 0\n",
     0,
     {},
     {}},
    {"EndQuit", "press Down\nend quit\nexpect exit 0\n", 0, {}, {}},
    {"EndWaitAfterTheProgramQuitsItself", "choose \"File/Quit\"\nend wait\n", 0, {}, {}},
    {"EndCloseThroughAnOpenDialog",
     "choose \"File/Details...\"\nend close\nexpect exit 7\n",
     7,
     {},
     {},
     {{"SCRIPTAPP_EXIT", "7"}}},
    {"EndQuitThroughAnOpenDialog", "choose \"File/Details...\"\nend quit\nexpect exit 0\n", 0},
    {"MoveAndSizeWindowsThroughTheirSystemMenus",
     "move \"Script Test\" by 20 -13\nexpect place \"Script Test\" 120 87 400 300\n"
     "size \"Script Test\" to 450 280\nexpect place \"Script Test\" 120 107 450 280\n"
     "size \"Script Test\" by -3 +16\nexpect place \"Script Test\" 120 91 447 296\n"
     "move \"Script Test\" to 0 0\nexpect place \"Script Test\" 0 0 447 296\n"
     "expect window \"Script Test\" active\n"
     // a dialog moves too; the keys reach the program again afterwards
     "choose \"File/Details...\"\nexpect place \"Details\" 40 40 266 164\n"
     "move \"Details\" by -9 8\nexpect place \"Details\" 31 48 266 164\n"
     "type \"moved\"\nanswer \"Ok\"\nexpect rows \"alpha\" \"beta\" \"gamma\" \"moved\"\n",
     0,
     {},
     {}},
    {"AScriptAloneChoosesTheHeadlessDesktop",
     "expect window \"Script Test\" active\n",
     0,
     {},
     {},
     {{"PMLINUX_PRESENTER", ""}, {"DISPLAY", ""}}},
    {"AScriptChoosesTheHeadlessDesktopWithADisplayToo",
     "expect window \"Script Test\" active\n",
     0,
     {},
     {},
     {{"PMLINUX_PRESENTER", ""}, {"DISPLAY", ":99"}}},
};
// Places are written as x, y, width, height from the lower left, and sizing keeps the top edge. In
// the move and size case the window goes from 100 100 400 300 to 120 87, so its top is at 87 + 300
// = 387. At height 280 the bottom must then be 387 - 280 = 107, and at 296 it must be 91. For held
// keys the count excludes the first press: x with 3 repeats gives "xxxx", and 0 repeats still
// gives one character.
INSTANTIATE_TEST_SUITE_P(Commands, ScriptTest, ::testing::ValuesIn(kCommands), caseName);

// Each expectation and action failing: the line, what it expected, what the
// desktop showed, and the window tree; status 3.
const Case kFailures[] = {
    {"WindowMissing",
     "press Down\nexpect window \"Nope\"\n",
     kFailed,
     {"run.hks:2: failed: expect window \"Nope\"", "expected: a window titled \"Nope\"",
      "seen:     the windows shown are \"Script Test\"",
      "the windows, front to back:\n  frame \"Script Test\""}},
    {"WindowNotGone",
     "expect window \"Script Test\" gone\n",
     kFailed,
     {"run.hks:1: failed:", "expected: no window titled \"Script Test\"", "seen:     it is still shown"}},
    {"WindowNotActive",
     "host \"Editor\"\nexpect window \"Editor\" active\n",
     kFailed,
     {"run.hks:2: failed:", "expected: the window \"Editor\" to be active",
      "seen:     the active window is \"Script Test\""}},
    {"ControlText",
     "choose \"File/Details...\"\ntype \"ab\"\nexpect text 501 \"abc\"\n",
     kFailed,
     {"run.hks:3: failed:", "expected: the text \"abc\"", "seen:     \"ab\""}},
    {"ControlMissing",
     "expect text 999 \"x\"\n",
     kFailed,
     {"expected: a control with id 999 in the window \"Script Test\"", "seen:     there is none"}},
    {"Rows",
     "expect rows \"alpha\"\n",
     kFailed,
     {"expected: the rows \"alpha\"", "seen:     \"alpha\" \"beta\" \"gamma\""}},
    {"Selection",
     "expect selected 1\n",
     kFailed,
     {"expected: row 1 selected", "seen:     no row is selected"}},
    {"SelectionNone",
     "press Down\nexpect selected none\n",
     kFailed,
     {"expected: no row selected", "seen:     selected: row 0 \"alpha\""}},
    {"MessageText",
     "choose \"File/Notice\"\nexpect message \"Notice\" \"Something else.\"\n",
     kFailed,
     {"expected: the message \"Something else.\" in \"Notice\"",
      "seen:     its texts are \"Something happened.\""}},
    {"MessageBoxMissing",
     "expect message \"Notice\" \"x\"\n",
     kFailed,
     {"expected: a message box titled \"Notice\"", "seen:     the windows shown are \"Script Test\""}},
    {"NothingStarted",
     "expect started \"true\"\n",
     kFailed,
     {"expected: started \"true\"", "seen:     nothing more was started or opened"}},
    {"StartedWithOtherArguments",
     "choose \"File/Start\"\nexpect started \"true\" args \"one\"\n",
     kFailed,
     {"run.hks:2: failed:", "expected: started \"true\" args \"one\"",
      "seen:     started \"/bin/true\" args \"one\" \"two words\" dir \"{DIR}\""}},
    {"SomethingStarted",
     "choose \"File/Start\"\nexpect started none\n",
     kFailed,
     {"expected: nothing started or opened", "seen:     started \"/bin/true\""}},
    {"NothingOpened",
     "expect opened \"<Editor>\"\n",
     kFailed,
     {"expected: opened \"<Editor>\"", "seen:     nothing more was started or opened"}},
    {"FileMissing",
     "expect file \"{DIR}/none.txt\" \"x\"\n",
     kFailed,
     {"expected: the file \"{DIR}/none.txt\"", "seen:     it cannot be read (missing?)"}},
    {"FileContent",
     "expect file \"{DIR}/sample.txt\" \"line\\n\"\n",
     kFailed,
     {"expected: \"line\\n\" in \"{DIR}/sample.txt\"",
      "seen:     \"line\\r\\n\\x01end\" (the first difference at byte 4)"}},
    {"FileNotMissing",
     "expect file \"{DIR}/sample.txt\" missing\n",
     kFailed,
     {"expected: no file \"{DIR}/sample.txt\"", "seen:     the file exists"}},
    {"HostKeys",
     "host \"Editor\"\npress a in \"Editor\"\nexpect keys \"Editor\" \"ab\"\n",
     kFailed,
     {"expected: the keys \"ab\" in \"Editor\"", "seen:     \"a\""}},
    {"ClickMissingControl",
     "click control 999\n",
     kFailed,
     {"run.hks:1: failed: click control 999",
      "expected: the control with id 999 in the window \"Script Test\""}},
    {"ClickMissingWindow", "click window \"Nope\"\n", kFailed, {"expected: a window titled \"Nope\""}},
    {"ClickMissingRow",
     "click row \"zeta\"\n",
     kFailed,
     {"expected: the row \"zeta\" in the list box", "seen:     its rows are \"alpha\" \"beta\" \"gamma\""}},
    {"ClickIntoADisabledWindow",
     "choose \"File/Details...\"\nclick row 1 in \"Script Test\"\n",
     kFailed,
     {"run.hks:2: failed:", "expected: the click to land on row 1", "it takes no input (disabled)"}},
    {"MenuItemMissing",
     "choose \"File/Nothing\"\n",
     kFailed,
     {"expected: the menu item \"File/Nothing\" in the window \"Script Test\"", "missing or disabled"}},
    {"MenuItemDisabled", "choose \"Edit/Locked\"\n", kFailed, {"expected: the menu item \"Edit/Locked\""}},
    {"NoMenu",
     "host \"Editor\"\nchoose \"File/Quit\" in \"Editor\"\n",
     kFailed,
     {"run.hks:2: failed:", "expected: a menu in the window \"Editor\"", "seen:     it has none"}},
    {"ChooseInAMissingWindow",
     "choose \"File/Quit\" in \"Editor\"\n",
     kFailed,
     {"expected: a window titled \"Editor\""}},
    {"TypeInAMissingWindow",
     "type \"ab\" in \"Nope\"\n",
     kFailed,
     {"expected: a window titled \"Nope\" to type in"}},
    {"DoubleClickAMissingRow",
     "doubleclick row \"zeta\"\n",
     kFailed,
     {"expected: the row \"zeta\" in the list box"}},
    {"RightClickAMissingWindow",
     "rightclick window \"Nope\"\n",
     kFailed,
     {"expected: a window titled \"Nope\""}},
    {"SelectionByText",
     "press Down\nexpect selected \"beta\"\n",
     kFailed,
     {"run.hks:2: failed:", "expected: the row \"beta\" selected", "seen:     selected: row 0 \"alpha\""}},
    {"AnswerWithoutTheButton",
     "answer \"Yes\"\n",
     kFailed,
     {"expected: a button \"Yes\" in the active window \"Script Test\"", "seen:     its buttons are (none)"}},
    {"CapsLockState",
     "capslock on\nexpect capslock off\n",
     kFailed,
     {"run.hks:2: failed: expect capslock off", "expected: Caps Lock off", "seen:     Caps Lock is on"}},
    {"RadioButtonNotChecked",
     "choose \"File/Details...\"\nclick control \"Blue\"\nexpect checked \"Red\"\n",
     kFailed,
     {"run.hks:3: failed:", "expected: the control \"Red\" checked",
      "seen:     it is not checked; checked in the window \"Details\": \"Blue\""}},
    {"CheckBoxChecked",
     "choose \"File/Details...\"\nclick control 504\nexpect unchecked 504\n",
     kFailed,
     {"expected: the control with id 504 not checked", "seen:     it is checked"}},
    {"CheckedOnAPushButton",
     "choose \"File/Details...\"\nexpect checked \"Cancel\"\n",
     kFailed,
     {"expected: the control \"Cancel\" to be a check box or radio button"}},
    {"CheckedOnAMissingButton",
     "expect checked 999\n",
     kFailed,
     {"expected: the control with id 999 in the window \"Script Test\""}},
    {"HoldInAMissingWindow",
     "hold x repeats 2 in \"Nope\"\n",
     kFailed,
     {"expected: a window titled \"Nope\" to press the key in"}},
    {"PressInAMissingWindow",
     "press x in \"Nope\"\n",
     kFailed,
     {"expected: a window titled \"Nope\" to press the key in"}},
    {"CloseAMissingWindow", "close \"Nope\"\n", kFailed, {"expected: a window titled \"Nope\" to close"}},
    {"SnapshotOfAMissingWindow",
     "snapshot \"{DIR}/w.png\" window \"Nope\"\n",
     kFailed,
     {"expected: a window titled \"Nope\" to take a snapshot of"}},
    {"TheRightLineAmongMany",
     "press Down\nexpect selected 0\n# a comment\n\nexpect rows \"alpha\" \"beta\" \\\n  \"delta\"\nexpect "
     "selected 0\n",
     kFailed,
     {"run.hks:5: failed: expect rows \"alpha\" \"beta\" \\\n  \"delta\""}},
    {"ExitStatus",
     "end close\nexpect exit 1\n",
     kFailed,
     {"run.hks:2: failed: expect exit 1", "expected: exit status 1", "seen:     exit status 0"}},
    {"TheProgramEndsBeforeTheScript",
     "choose \"File/Quit\"\nexpect rows\n",
     kFailed,
     {"run.hks:2: failed: expect rows", "seen:     the program ended with exit status 0 before it"}},
    {"TheProgramRefusesToEnd",
     "press Down\n",
     kFailed,
     {"run.hks: failed: the end of the script\n", "expected: the program to end",
      "seen:     it still waits for input after being ended 20 times"},
     {},
     {{"SCRIPTAPP_KEEP_OPEN", "1"}}},
    {"TheProgramStallsAfterTheScript",
     "press Down\nend wait\n",
     kFailed,
     {"failed: the program waits for input that will never come (at the end of the script)"}},
    {"MoveAWindowThatIsNotThere",
     "move \"Nope\" by 8 8\n",
     kFailed,
     {"run.hks:1: failed: move \"Nope\" by 8 8", "expected: a window titled \"Nope\" to move",
      "seen:     the windows shown are \"Script Test\""}},
    {"MoveAnotherApplicationsWindow",
     "host \"Editor\"\nmove \"Editor\" to 10 10\n",
     kFailed,
     {"expected: a system menu in the window \"Editor\" to move",
      "seen:     it is another application's window"}},
    {"SizeAWindowOfFixedSize",
     "choose \"File/Details...\"\nsize \"Details\" by 8 8\n",
     kFailed,
     {"run.hks:2: failed:", "expected: a size border on the window \"Details\"",
      "seen:     it has none: its size is fixed"}},
    {"PlaceDiffers",
     "expect place \"Script Test\" 100 100 400 299\n",
     kFailed,
     {"expected: \"Script Test\" at 100,100 size 400x299", "seen:     at 100,100 size 400x300"}},
};
INSTANTIATE_TEST_SUITE_P(Failures, ScriptTest, ::testing::ValuesIn(kFailures), caseName);

// Mistakes in a script, reported with their line before the program runs a
// line of it (nothing is dumped), and choices the platform cannot meet;
// status 2.
const Case kScriptErrors[] = {
    {"UnknownCommand",
     "dump\njump \"high\"\n",
     kScriptError,
     {"run.hks:2: script error: unknown command 'jump'"}},
    {"UnknownKey", "dump\npress Ctrl+Foo\n", kScriptError, {"run.hks:2: script error: unknown key 'Foo'"}},
    {"UnknownModifier",
     "press Hyper+x\n",
     kScriptError,
     {"run.hks:1: script error: unknown modifier 'Hyper'"}},
    {"UnclosedString",
     "dump\n\ntype \"abc\n",
     kScriptError,
     {"run.hks:3: script error: a string is not closed"}},
    {"UnknownEscape", "type \"a\\qb\"\n", kScriptError, {"run.hks:1: script error: unknown escape \\q"}},
    {"ShortHexEscape", "type \"\\x4\"\n", kScriptError, {"script error: \\x needs two hexadecimal digits"}},
    {"NumberExpected",
     "wait soon\n",
     kScriptError,
     {"run.hks:1: script error: expected the milliseconds to let pass (a number), found word 'soon'"}},
    {"StringExpected",
     "click window Nope\n",
     kScriptError,
     {"expected the window's title in double quotes, found word 'Nope'"}},
    {"TooMuchOnALine",
     "dump \"a\" \"b\"\n",
     kScriptError,
     {"unexpected string \"b\" at the end of the command"}},
    {"UnknownExpectation", "expect weather \"fine\"\n", kScriptError, {"unknown expectation 'weather'"}},
    {"UnknownTarget", "click button \"Ok\"\n", kScriptError, {"unknown target 'button'"}},
    {"ExitStatusBeforeTheEnd",
     "expect exit 0\n",
     kScriptError,
     {"run.hks:1: script error: expect exit checks the program's exit status, so it belongs after an end "
      "line"}},
    {"InputAfterTheEnd",
     "end close\npress x\n",
     kScriptError,
     {"run.hks:2: script error: after the end line"}},
    {"TwoEnds",
     "end close\nend quit\n",
     kScriptError,
     {"run.hks:2: script error: the script has one end line"}},
    {"HoldWithoutRepeats",
     "hold x\n",
     kScriptError,
     {"run.hks:1: script error: expected repeats N after the key"}},
    {"HoldTooLong",
     "hold x repeats 1001\n",
     kScriptError,
     {"run.hks:1: script error: a key is held for 1000 repeats at most"}},
    {"CapsLockNeitherOnNorOff", "capslock maybe\n", kScriptError, {"expected on or off after capslock"}},
    {"ExpectCapsLockNeitherOnNorOff",
     "expect capslock\n",
     kScriptError,
     {"expected on or off after expect capslock"}},
    {"ExpectCheckedWithoutAButton",
     "expect checked\n",
     kScriptError,
     {"expected the button's id or its text (a number), found the end of the line"}},
    {"RefuseWhatNot", "refuse keys\n", kScriptError, {"expected hook after refuse (refuse hook)"}},
    {"RefuseHookAfterAnotherLine",
     "dump\nrefuse hook\n",
     kScriptError,
     {"run.hks:2: script error: refuse hook holds from the program's start, so it is the script's first "
      "line"}},
    {"UnknownEnding", "end later\n", kScriptError, {"unknown ending 'later' (close, quit or wait)"}},
    {"ABackslashEndsTheScript",
     "dump\npress Down \\\n",
     kScriptError,
     {"run.hks:2: script error: a '\\' at the end of the last line joins a next line, and there is none"}},
    {"ABackslashAloneEndsTheScript",
     "press Down\n\\",
     kScriptError,
     {"run.hks:2: script error: a '\\' at the end of the last line"}},
    {"SnapshotIntoAMissingFolder",
     "dump\nsnapshot \"{DIR}/none/screen.png\"\n",
     kScriptError,
     {"run.hks:2: script error: snapshot", "expected: the snapshot written to \"{DIR}/none/screen.png\"",
      "seen:     the file cannot be written"},
     {"frame \"Script Test\""}},
    {"DumpIntoAMissingFolder",
     "dump \"{DIR}/none/tree.txt\"\n",
     kScriptError,
     {"run.hks:1: script error: dump", "expected: the window tree written to \"{DIR}/none/tree.txt\"",
      "seen:     the file cannot be written"}},
    {"UnreadableScript",
     "",
     kScriptError,
     {"PMLINUX_SCRIPT={DIR}/none.hks: the script cannot be read"},
     {},
     {{"PMLINUX_SCRIPT", "{DIR}/none.hks"}}},
    {"UnknownPresenter",
     "dump\n",
     kScriptError,
     {"pm: PMLINUX_PRESENTER=bogus: unknown presenter"},
     {},
     {{"PMLINUX_PRESENTER", "bogus"}}},
    {"AScriptOnX11",
     "dump\n",
     kScriptError,
     {"PMLINUX_SCRIPT runs on the headless desktop only"},
     {},
     {{"PMLINUX_PRESENTER", "x11"}, {"DISPLAY", ":99"}}},
    {"MoveWithoutByOrTo",
     "move \"Script Test\" 8 8\n",
     kScriptError,
     {"run.hks:1: script error: expected by DX DY or to X Y after the window's title"}},
    {"SizeByWhat",
     "size \"Script Test\" by wide 8\n",
     kScriptError,
     {"expected how much wider (a number), found word 'wide'"}},
    {"MoveToANegativePlace",
     "move \"Script Test\" to -8 0\n",
     kScriptError,
     {"expected the x of its lower left corner (a number), found word '-8'"}},
    {"SizeWithASignAlone",
     "size \"Script Test\" by - 8\n",
     kScriptError,
     {"expected how much wider (a number), found word '-'"}},
    {"PlaceWithoutItsSize",
     "expect place \"Script Test\" 1 2\n",
     kScriptError,
     {"expected its width (a number), found the end of the line"}},
};
// Most rows list no output, so a dump in their script is not checked by them; the test that
// follows proves that nothing ran. The numbers have limits of their own: hold accepts at most 1000
// repeats, hence 1001 in HoldTooLong, and the place given to move after "to" takes no sign, while
// the amounts after "by" may have one.
INSTANTIATE_TEST_SUITE_P(ScriptErrors, ScriptTest, ::testing::ValuesIn(kScriptErrors), caseName);

// A mistake stops the run before anything of the script happens.
TEST(ScriptErrorTest, NothingRunsBeforeAMistakeIsReported) {
    ScriptRun r;
    r.program = SCRIPTAPP_PATH;
    // The mistake stands on the last line, behind two valid ones. If the script were parsed and
    // run line by line, the dump would print the window tree before the unknown key was found, so
    // the empty output checked below shows that the whole script is read first.
    r.script = "dump\nexpect window \"Script Test\"\npress Nokey\n";
    RunResult result = testsupport::runScripted(r);
    EXPECT_EQ(result.status, kScriptError);
    EXPECT_EQ(result.out, "");
    // One line, and no window tree: there are no windows yet.
    const std::string message = "run.hks:3: script error: unknown key 'Nokey'";
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    // The first newline must also be the last character, which means exactly one complete line.
    // With empty output both sides would be npos, since size() - 1 wraps around, and the
    // comparison would hold; the search for the message just before it rules that case out.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

// What a file cannot be as a script, and scripts with very long lines:
// refused (or failed) with the line, and the report quotes the beginning of
// what the script wrote, not all of it.
TEST(ScriptErrorTest, DamagedAndOverlongScripts) {
    using namespace std::string_literals;
    // 1 << 20 is 1,048,576 characters without a space, a newline or a quote, so the text counts as
    // a single word when bare and as a single string when quoted.
    const std::string huge(1 << 20, 'x');
    // Holds the script as a std::string because Case keeps a C string, which would lose everything
    // from the first NUL byte on.
    struct Damaged {
        std::string script;
        int status;
        std::string message;
    };
    // The s suffix keeps the length of the literal. The first script is 15 bytes long with its
    // NUL; converted from a plain literal it would end after "press a", at 12 bytes, and have
    // nothing wrong with its bytes. The long text then appears as a command, as an unquoted
    // argument, as a quoted row and as a window title. The last two are valid scripts, so they get
    // as far as running and end with kFailed instead of kScriptError.
    const Damaged cases[] = {
        {"dump\npress a\0b\n"s, kScriptError, "run.hks:2: script error: a NUL byte in the line"},
        {"# \0 in a comment\n"s, kScriptError, "run.hks:1: script error: a NUL byte"},
        {"dump\n" + huge + "\n", kScriptError, "run.hks:2: script error: unknown command 'xxxxxxxxxx"},
        {"type " + huge + "\n", kScriptError, "expected the text to type in double quotes, found word 'xxx"},
        {"expect rows \"" + huge + "\"\n", kFailed, "run.hks:1: failed: expect rows \"xxxxxxxxxx"},
        // The desktop's own texts in the report are cut the same way.
        {"host \"" + huge + "\"\nexpect window \"Nope\"\n", kFailed,
         "run.hks:2: failed: expect window \"Nope\""},
    };
    for (const Damaged& c : cases) {
        ScriptRun r;
        r.program = SCRIPTAPP_PATH;
        r.script = c.script;
        RunResult result = testsupport::runScripted(r);
        // Identifies the row in a failure message. The long scripts exceed a megabyte, so the
        // messages here carry just the first 30 characters of the script and at most 2000 of the
        // report.
        const std::string start = c.script.substr(0, 30);
        EXPECT_EQ(result.status, c.status) << start << "\n" << result.err.substr(0, 2000);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << start << "\n"
                                                                 << result.err.substr(0, 2000);
        // This holds for both kinds of result: a refused script has not run its dump, and a failed
        // one writes its report, window tree included, to standard error.
        EXPECT_EQ(result.out, "") << start;
        // Bounds the whole report, not just the quoted line. In the row with the long window title
        // the text could come in through the list of windows and the tree as well as through the
        // script.
        EXPECT_LT(result.err.size(), 4000u) << start << "\n" << result.err.substr(0, 2000);
        // Picks out the rows built from the long text: "dump\n" + huge + "\n" has 1,048,582 bytes,
        // while the two NUL scripts have fewer than 20. Where something was cut, the report must
        // also say how long it was in full.
        if (c.script.size() > huge.size()) {
            EXPECT_NE(result.err.find("bytes in all)"), std::string::npos) << result.err.substr(0, 2000);
        }
    }
}

// The screen and one window as PNG files: the screen's size, the window's
// size, and the window's pixels where it stands on the screen.
TEST(ScriptSnapshotTest, TheScreenAndOneWindow) {
    testsupport::TempFolder folder;
    ScriptRun r;
    r.program = SCRIPTAPP_PATH;
    // The path is joined in directly, because {DIR} is replaced by ScriptTest::run, which this
    // test does not use. The two snapshots follow each other with no input between them, so both
    // should show the same desktop and their pixels can be compared.
    r.script = "snapshot \"" + (folder.path() / "screen.png").string() + "\"\nsnapshot \"" +
               (folder.path() / "window.png").string() + "\" window \"Script Test\"\n";
    RunResult result = testsupport::runScripted(r);
    // An ASSERT, because after a failed run the two files may not exist; stopping here shows the
    // script's own report instead of a less telling failure to read a PNG.
    ASSERT_EQ(result.status, 0) << result.err;
    pm::driver::Image screen;
    pm::driver::Image window;
    ASSERT_TRUE(pm::driver::readPng((folder.path() / "screen.png").string(), screen));
    ASSERT_TRUE(pm::driver::readPng((folder.path() / "window.png").string(), window));
    EXPECT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.height, 768);
    // The size must be right before the comparison goes on: the loop below reads up to pixel (399,
    // 299), the last one of a 400 by 300 image.
    ASSERT_EQ(window.width, 400);
    ASSERT_EQ(window.height, 300);
    // The frame stands at 100, 100 from the lower left: its top row is row
    // 768 - 400 of the screen, counted from the top.
    for (auto [x, y] : {std::pair{0, 0}, {10, 5}, {200, 150}, {399, 299}}) {
        // Both images are read from the top left, so a window pixel is shifted by 100 to the right
        // and 368 down: (0, 0) is compared with (100, 368) and (399, 299) with (499, 667). Two
        // opposite corners and two points inside are enough to notice an offset or a flipped
        // image.
        EXPECT_EQ(window.at(x, y), screen.at(100 + x, 368 + y)) << x << "," << y;
    }
    // Keeps the comparison above from passing on blank pictures, where any two pixels are equal.
    // The top left corner of the screen, outside the window, must differ from (300, 373), which
    // lies 5 rows below the window's top edge.
    EXPECT_NE(screen.at(0, 0), screen.at(100 + 200, 368 + 5)) << "the title bar is not the desktop";
}

// Reports name the script "-" when it comes from standard input, where the other tests see
// "run.hks". The script is made to fail on purpose: one press of Down selects row 0, so expecting
// row 1 produces a report whose beginning can be checked. It also shows that the first line was
// read and that lines are counted as in a file.
TEST(ScriptErrorTest, AScriptOnStandardInput) {
    ScriptRun r;
    r.program = SCRIPTAPP_PATH;
    r.script = "press Down\nexpect selected 1\n";
    r.scriptOnStandardInput = true;
    RunResult result = testsupport::runScripted(r);
    EXPECT_EQ(result.status, kFailed);
    EXPECT_NE(result.err.find("-:2: failed: expect selected 1"), std::string::npos) << result.err;
}

}  // namespace
