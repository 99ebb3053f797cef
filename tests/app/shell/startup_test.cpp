// Start-up and shutdown of the whole program: where the main window opens,
// what a second start restores, and the exits when the hook module or the
// hook cannot be had.
#include <string>
#include <vector>

#include "hkl.h"
#include "hklprogram.h"

namespace {

using shelltest::ProgramTest;

// Runs the program from start to end, once or twice per test, and compares the frame's place, the
// message boxes, the exit code and the stored position record. Steps and answers to boxes are
// queued before the run, because the test gets control back when the program has ended. A
// placement is the frame's rectangle with its minimised state, and it is compared as a whole.
// Tests of a failing start queue no quit(), since the program ends by itself once its boxes are
// answered.
struct Placement {
    LONG x, y, cx, cy;
    bool minimized;
    bool operator==(const Placement&) const = default;
};

// Lets the test framework print a placement readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << p.x << "," << p.y << " " << p.cx << "x" << p.cy << (p.minimized ? " minimized" : "");
}

Placement placementOf(HWND frame) {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    // The minimised state is a flag in fl, apart from the rectangle.
    return Placement{swp.x, swp.y, swp.cx, swp.cy, (swp.fl & SWP_MINIMIZE) != 0};
}

const char kLibraryMissing[] = "Cannot find HKLHOOK.DLL, please check DLL file and LIBPATH - exiting...";
const char kEntryPointMissing[] = "Cannot load from HKLHOOK.DLL - exiting...";
const char kHookRefused[] = "Hooking the system input queue failed - exiting...";

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, FirstStartOpensAtTheDefaultPlaceWithTheBuiltInRowAloneAndNoMessage) {
    Placement seen{};
    std::vector<std::string> seenRows;
    HWND active = NULLHANDLE;
    HWND frame = NULLHANDLE;
    step([&] {
        frame = mainFrame();
        seen = placementOf(frame);
        seenRows = rows();
        active = pm::driver::activeWindow();
    });
    quit();
    EXPECT_EQ(runProgram(), 0);
    // With nothing stored the frame opens at 256, 256 with a size of 300 by 189.
    EXPECT_EQ(seen, (Placement{256, 256, 300, 189, false}));
    EXPECT_EQ(seenRows, std::vector<std::string>{"Quintelbarrow"});
    EXPECT_EQ(active, frame) << "no box stands in front of the main window";
    EXPECT_TRUE(shown.empty());
    // The place is written at shutdown even if the frame was never touched: x, y, width, height
    // and a word for the state, ended by a newline.
    EXPECT_EQ(storedPositions(), "HKL\tWinSwp\t256 256 300 189 normal\n");
    EXPECT_EQ(mainFrame(), NULLHANDLE) << "the program's windows are gone";
}

// What the user does to the frame during a first run, and where a second
// run finds it.
struct Rearranged {
    const char* name;
    ULONG flags;  // applied to the frame: SWP_MOVE | SWP_SIZE, and SWP_MINIMIZE
    Placement expected;
};

class RestoreTest : public ProgramTest, public ::testing::WithParamInterface<Rearranged> {};

// The first run rearranges the frame and stores its place; the second reads it back. With SWP_MOVE
// alone the new size is ignored, so 40, 60 goes with the default 300 by 189, and with no flags the
// call changes nothing.
TEST_P(RestoreTest, ASecondStartRestoresWhatTheFirstStored) {
    const Rearranged& r = GetParam();
    // SWP_MINIMIZE is masked out here and applied in a later step, so the frame has its normal
    // rectangle before it is minimised.
    step(
        [&] { WinSetWindowPos(mainFrame(), NULLHANDLE, 40, 60, 420, 250, r.flags & (SWP_MOVE | SWP_SIZE)); });
    if (r.flags & SWP_MINIMIZE) {
        step([] { WinSetWindowPos(mainFrame(), NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE); });
    }
    // Posted rather than sent, so the step returns before the program begins to close.
    step([] { WinPostMsg(mainClient(), WM_CLOSE, MPVOID, MPVOID); });
    ASSERT_EQ(runProgram(), 0);

    // Clears the desktop of the first run; the stored record stays, and the second start depends
    // on it.
    pm::driver::resetDesktop();
    Placement second{};
    Placement afterRestore{};
    step([&] {
        second = placementOf(mainFrame());
        // Restoring after the placement was read shows that a frame opened minimised still knows
        // its normal rectangle. For the other cases it changes nothing.
        WinSetWindowPos(mainFrame(), NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
        afterRestore = placementOf(mainFrame());
        WinPostMsg(mainClient(), WM_CLOSE, MPVOID, MPVOID);
    });
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(second, r.expected);
    Placement normal = r.expected;
    normal.minimized = false;
    EXPECT_EQ(afterRestore, normal);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, RestoreTest,
    ::testing::Values(
        Rearranged{"untouched", 0, {256, 256, 300, 189, false}},
        Rearranged{"moved", SWP_MOVE, {40, 60, 300, 189, false}},
        Rearranged{"moved_and_resized", SWP_MOVE | SWP_SIZE, {40, 60, 420, 250, false}},
        Rearranged{"resized_and_minimised", SWP_MOVE | SWP_SIZE | SWP_MINIMIZE, {40, 60, 420, 250, true}}),
    [](const auto& param) { return std::string(param.param.name); });

// The records fail in different ways: a number too few, no closing newline, a word for a number, a
// negative width, and an unknown state. A partly readable record must not be used in part, so x
// and y fall back to the default as well.
TEST_F(StartupTest, AStoredRecordThatDoesNotReadPlacesTheFrameByDefault) {
    for (const char* record : {"HKL\tWinSwp\t40 60 420\n", "HKL\tWinSwp\t40 60 420 250 normal",
                               "HKL\tWinSwp\tforty 60 420 250 normal\n", "HKL\tWinSwp\t40 60 -5 250 normal\n",
                               "HKL\tWinSwp\t40 60 420 250 sideways\n"}) {
        writeStoredPositions(record);
        // Each pass is a fresh start of the program and needs a desktop without traces of the pass
        // before.
        pm::driver::resetDesktop();
        Placement seen{};
        step([&] { seen = placementOf(mainFrame()); });
        quit();
        ASSERT_EQ(runProgram(), 0);
        EXPECT_EQ(seen, (Placement{256, 256, 300, 189, false})) << record;
    }
}

TEST_F(StartupTest, WithoutTheHookModuleItSaysSoAndEndsWithOneLeavingTheStoredPositionAlone) {
    // The record of another application stands first, so comparing the full text also shows that a
    // failed start leaves foreign records as they were.
    const std::string stored = "Other\tWinSwp\t1 2 3 4 normal\nHKL\tWinSwp\t40 60 420 250 normal\n";
    writeStoredPositions(stored);
    removeFromProgramFolder("hklhook.so");
    answer(VK_NEWLINE);
    EXPECT_EQ(runProgram(), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Fatal Error!");
    EXPECT_EQ(shown[0].text, kLibraryMissing);
    EXPECT_TRUE(shown[0].ownedByMainWindow);
    EXPECT_EQ(storedPositions(), stored);
}

// A module without DLL_SetHwnd (ordinal 1) or without the hook (ordinal 2).
class EntryPointTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

// The title here has no exclamation mark, unlike the one for a missing module, and that is how the
// two failures differ besides the text. Nothing was stored before, and the empty result shows that
// this exit writes no position.
TEST_P(EntryPointTest, AHookModuleWithoutOneOfItsEntryPointsIsRefusedWithItsOwnMessage) {
    linkIntoProgramFolder("hklhook.so", GetParam());
    answer(VK_NEWLINE);
    EXPECT_EQ(runProgram(), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Fatal Error");
    EXPECT_EQ(shown[0].text, kEntryPointMissing);
    EXPECT_TRUE(shown[0].ownedByMainWindow);
    EXPECT_EQ(storedPositions(), "");
}
INSTANTIATE_TEST_SUITE_P(Startup, EntryPointTest,
                         ::testing::Values(NOSETHWND_MODULE_FILE, NOHOOK_MODULE_FILE),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             // The parameter is a file path, which cannot serve as a test name, so
                             // the name comes from the index and must follow the order of the
                             // values above.
                             return param.index == 0 ? std::string("WithoutSetHwnd")
                                                     : std::string("WithoutHook");
                         });

TEST_F(StartupTest, AHookThatCannotBeSetEndsTheProgramNormallyWithItsOneMessage) {
    pm::driver::refuseSystemHook(true);
    answer(VK_NEWLINE);
    // Releasing the hook that was never set is no failure: no second box.
    step([] {
        ADD_FAILURE() << "another box: \"" << pm::driver::windowText(pm::driver::activeWindow()) << "\"";
        pm::driver::pressVirtualKey(VK_NEWLINE);
    });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_FALSE(pm::driver::stalled());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Fatal Error!");
    EXPECT_EQ(shown[0].text, kHookRefused);
    EXPECT_TRUE(shown[0].ownedByMainWindow);
    EXPECT_EQ(storedPositions(), "HKL\tWinSwp\t256 256 300 189 normal\n");
    EXPECT_EQ(mainFrame(), NULLHANDLE);
}

TEST_F(StartupTest, APingIsAnsweredWithOne) {
    MRESULT reply = nullptr;
    // Sending waits for the reply, so it is there within the same step. The parameters 7 and 9
    // must have no effect on the answer.
    step([&] { reply = WinSendMsg(mainClient(), UM_PING, MPFROMLONG(7), MPFROMLONG(9)); });
    quit();
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(LONGFROMMR(reply), 1u);
}

}  // namespace
