// Windows on the monitors of a screen of two, side by side (the headless
// screen is 2048 x 768, see CMakeLists.txt): a restored position that no
// monitor holds any longer, and dialogs, which the program centres on the
// whole screen, on their owner's monitor.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pm.h"
#include "testdesktop.h"

namespace {

namespace fs = std::filesystem;
using pm::driver::MonitorArea;

// A window's lower-left corner and size in desktop pixels. The defaulted comparison lets EXPECT_EQ
// check all four numbers at once.
struct Place {
    LONG x, y, cx, cy;
    bool operator==(const Place&) const = default;
};

// googletest finds this operator for its failure messages, so a mismatch reads as "724,300
// 300x200" and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << p.x << "," << p.y << " " << p.cx << "x" << p.cy;
}

// The window must exist: the query alone fills swp.
Place placeOf(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return Place{swp.x, swp.y, swp.cx, swp.cy};
}

// Left: the primary, with a panel of 30 pixels along its bottom. Right: no
// panel.
const MonitorArea kLeft{{0, 0, 1024, 768}, {0, 30, 1024, 768}, true};
// Area and work area are equal here, so a window may stand at y 0, while on the left monitor 30 is
// the lowest y clear of the panel. The left monitor ends at x 1024, where this one begins.
const MonitorArea kRight{{1024, 0, 2048, 768}, {1024, 0, 2048, 768}, false};

class MonitorsTest : public testsupport::DesktopTest {
  protected:
    // The width is asserted first because the expected coordinates below are worked out for a
    // screen of 2048. The folder is in the environment before a test restores anything, so each
    // test reads a store of its own.
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 2048);
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/hkl-monitors-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("PMLINUX_CONFIG_HOME", folder_.c_str(), 1);
        pm::driver::setMonitors({kLeft, kRight});
    }
    // The variable belongs to the whole process. Left set, it would point later tests at a folder
    // that is gone.
    void TearDown() override {
        unsetenv("PMLINUX_CONFIG_HOME");
        fs::remove_all(folder_);
        DesktopTest::TearDown();
    }

    // The style is 0, so the frame starts hidden and a test can tell whether something showed it.
    // The flags come by value because WinCreateStdWindow wants a pointer to them.
    static HWND makeFrame(ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_MENU) {
        HWND client = NULLHANDLE;
        return WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "Stored", 0, NULLHANDLE, 0, &client);
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the
    // record is in the file before the restore looks for it.
    void writeStore(const std::string& record) const {
        std::ofstream(folder_ + "/windowpos", std::ios::binary | std::ios::trunc) << record;
    }
    // Returns the file byte for byte, so a rewritten record shows even where only its spacing
    // differs.
    std::string stored() const {
        std::ifstream in(folder_ + "/windowpos", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder_;
};

// --- restored positions ------------------------------------------------------------

struct RestoreCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* record;  // x y cx cy state
    Place expected;
};

class RestoreTest : public MonitorsTest, public ::testing::WithParamInterface<RestoreCase> {};

// Each case stores a record, restores a new frame from it and compares the place. Gone monitor: x
// 2500 lies beyond 2048, so the window goes to the primary, against its right edge at 1024 - 300 =
// 724, and keeps y 300. Seam: 900 to 1300 has 124 pixels on the left monitor and 276 on the right,
// so x becomes 1024. Too large: the left work area is 1024 wide and 768 - 30 = 738 tall.
TEST_P(RestoreTest, TheWindowComesBackWhollyOnAMonitorAndTheRecordStaysAsItWas) {
    const RestoreCase& c = GetParam();
    const std::string record = std::string("HKL\tWinSwp\t") + c.record + "\n";
    writeStore(record);
    HWND frame = makeFrame();
    ASSERT_TRUE(WinRestoreWindowPos("HKL", "WinSwp", frame));
    EXPECT_EQ(placeOf(frame), c.expected);
    // The frame was made hidden, so it is the restore that shows it.
    EXPECT_TRUE(WinIsWindowVisible(frame));
    // The corrected place must not be written back, or the one on the missing monitor would be
    // lost.
    EXPECT_EQ(stored(), record);
}

// The frame's minimum, with its size border (4), title bar (18) and menu
// (18): 8 + 72 wide, 8 + 18 + 18 tall.
INSTANTIATE_TEST_SUITE_P(
    Records, RestoreTest,
    ::testing::Values(
        RestoreCase{"OnTheRightMonitorAsStored", "1200 100 300 200 normal", {1200, 100, 300, 200}},
        RestoreCase{"OnAMonitorThatIsGoneOnThePrimary", "2500 300 300 200 normal", {724, 300, 300, 200}},
        RestoreCase{
            "FarBelowTheScreenOnThePrimaryAboveItsPanel", "100 -5000 300 200 normal", {100, 30, 300, 200}},
        RestoreCase{
            "AcrossTheSeamOnTheMonitorThatHeldMostOfIt", "900 100 400 200 normal", {1024, 100, 400, 200}},
        RestoreCase{"IntoTheWorkAreaOutOfThePanel", "100 10 300 200 normal", {100, 30, 300, 200}},
        RestoreCase{"TooLargeAsLargeAsTheWorkArea", "0 0 32000 32000 normal", {0, 30, 1024, 738}},
        RestoreCase{"EmptyAtTheFramesMinimum", "100 100 0 0 normal", {100, 100, 80, 44}},
        RestoreCase{"AtTheFarEndOfTheNumbers", "-32767 32767 32767 32767 normal", {0, 30, 1024, 738}},
        RestoreCase{
            "MaximisedKeepsItsNormalPlacementOnAMonitor", "3000 100 300 200 maximized", {0, 0, 2048, 768}}),
    [](const auto& param) { return std::string(param.param.name); });

// The window reaches 1700 + 300 = 2000 across and 500 + 200 = 700 up, inside 2048 x 768, so
// nothing has to move.
TEST_F(MonitorsTest, WithOneMonitorOfTheScreenAStoredPositionThatFitsIsRestoredAsIs) {
    // An empty list takes back the pair from SetUp; the screen then counts as one monitor.
    pm::driver::setMonitors({});
    writeStore("HKL\tWinSwp\t1700 500 300 200 normal\n");
    HWND frame = makeFrame();
    ASSERT_TRUE(WinRestoreWindowPos("HKL", "WinSwp", frame));
    EXPECT_EQ(placeOf(frame), (Place{1700, 500, 300, 200}));
}

// --- dialogs ---------------------------------------------------------------------------

constexpr DLGITEMDEF kButton{WC_BUTTON, DID_OK, "~Ok", 10, 10, 40, 14, WS_VISIBLE | BS_PUSHBUTTON,
                             nullptr,   0};

// The program's centring rule, on the screen's size.
MRESULT EXPENTRY centringProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        // With SWP_MOVE alone the two zeros for the size are ignored. A dialog 200 wide gets x
        // (2048 - 200) / 2 = 924 and reaches 1124, across the seam at 1024.
        WinSetWindowPos(hwnd, HWND_TOP, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx) / 2,
                        (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - swp.cy) / 2, 0, 0, SWP_MOVE);
        // A null result tells the dialog manager that the procedure has not set the focus itself.
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Where the program puts it: at a point of its owner's.
MRESULT EXPENTRY besideOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        SWP owner;
        // This needs a real owner window, as the cases that use this procedure have. Frame and
        // dialog are both placed in desktop coordinates, so the owner's corner can be used
        // directly.
        WinQueryWindowPos(WinQueryWindow(hwnd, QW_OWNER), &owner);
        WinSetWindowPos(hwnd, HWND_TOP, owner.x + 20, owner.y + 20, 0, 0, SWP_MOVE);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Where the program puts it: across the seam, at the bottom of the screen.
MRESULT EXPENTRY onTheSeamAtTheBottomProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        // Half of the dialog lies on each side of x 1024, and y 0 puts its lower edge into the
        // left monitor's panel.
        WinSetWindowPos(hwnd, HWND_TOP, 1024 - swp.cx / 2, 0, 0, 0, SWP_MOVE);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The expected place is a function because the size is given in dialog units and the pixels are
// known only once the dialog exists.
struct DialogCase {
    const char* name;
    Place owner;  // cx 0: none, the desktop's
    LONG cx, cy;  // the dialog's size, in dialog units
    PFNWP proc;
    // Where the dialog stands, for its size in pixels.
    Place (*expected)(LONG cx, LONG cy);
};

class DialogPlacementTest : public MonitorsTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogPlacementTest, ADialogOpensOnItsOwnersMonitor) {
    const DialogCase& c = GetParam();
    HWND owner = HWND_DESKTOP;
    if (c.owner.cx != 0) {
        owner = makeFrame();
        // The owner is placed and shown before the dialog is made, since its position decides the
        // dialog's monitor.
        WinSetWindowPos(owner, NULLHANDLE, c.owner.x, c.owner.y, c.owner.cx, c.owner.cy,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW);
    }
    const DLGTEMPLATEDEF dialog{100,          "Dialog", 0, 0,        c.cx, c.cy, WS_VISIBLE | FS_DLGBORDER,
                                FCF_TITLEBAR, nullptr,  0, &kButton, 1};
    HWND dlg = WinCreateDlg(HWND_DESKTOP, owner, c.proc, &dialog, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    const Place at = placeOf(dlg);
    // The measured size is fed into the expectation, so this checks the position only.
    EXPECT_EQ(at, c.expected(at.cx, at.cy));
    WinDestroyWindow(dlg);
}

// Centred on the screen of two, a dialog would stand across the seam.
INSTANTIATE_TEST_SUITE_P(
    Owners, DialogPlacementTest,
    ::testing::Values(DialogCase{"CentredOnTheRightOwnersMonitor",
                                 {1300, 200, 400, 300},
                                 100,
                                 60,
                                 centringProc,
                                 [](LONG cx, LONG cy) {
                                     // The right monitor starts at 1024 and is 1024 wide: a dialog
                                     // 200 wide gets 1024 + 412 = 1436.
                                     return Place{1024 + (1024 - cx) / 2, (768 - cy) / 2, cx, cy};
                                 }},
                      DialogCase{"CentredOnTheLeftOwnersMonitor",
                                 {100, 200, 400, 300},
                                 100,
                                 60,
                                 centringProc,
                                 [](LONG cx, LONG cy) {
                                     // The height is the monitor's full 768, not the 738 above the
                                     // panel.
                                     return Place{(1024 - cx) / 2, (768 - cy) / 2, cx, cy};
                                 }},
                      DialogCase{"OfTheDesktopOnThePrimary",
                                 {0, 0, 0, 0},
                                 100,
                                 60,
                                 centringProc,
                                 [](LONG cx, LONG cy) {
                                     return Place{(1024 - cx) / 2, (768 - cy) / 2, cx, cy};
                                 }},
                      DialogCase{"WhereTheProgramPutItOnTheOwnersMonitor",
                                 {1300, 200, 400, 300},
                                 100,
                                 60,
                                 besideOwnerProc,
                                 [](LONG cx, LONG cy) {
                                     // The owner's corner 1300, 200 plus 20 each way. It is
                                     // already on the owner's monitor, so it stays.
                                     return Place{1320, 220, cx, cy};
                                 }},
                      // Taller than the monitor: centred on it, overhanging it equally.
                      DialogCase{"LargerThanTheMonitorCentredOnIt",
                                 {1300, 200, 400, 300},
                                 100,
                                 400,
                                 centringProc,
                                 [](LONG cx, LONG cy) {
                                     // A dialog taller than 768 gets a negative y: at 800 it is
                                     // -16, with 16 pixels over at each end.
                                     return Place{1024 + (1024 - cx) / 2, (768 - cy) / 2, cx, cy};
                                 }},
                      // Moved to the left monitor, and there above its panel.
                      DialogCase{"FromTheSeamOntoTheOwnersWorkArea",
                                 {100, 200, 400, 300},
                                 100,
                                 60,
                                 onTheSeamAtTheBottomProc,
                                 [](LONG cx, LONG cy) {
                                     // For a width of 200 the program asks for x 924 and the
                                     // dialog ends up at 412; y rises from 0 to the panel's top at
                                     // 30.
                                     return Place{(1024 - cx) / 2, 30, cx, cy};
                                 }},
                      // On one monitor alone, even where it overhangs the screen's edge.
                      DialogCase{"OverTheOuterEdgeWhereTheProgramPutIt",
                                 {100, 0, 400, 300},
                                 100,
                                 60,
                                 besideOwnerProc,
                                 [](LONG cx, LONG cy) {
                                     // y 20 is below the panel's top at 30 and stays so: a dialog
                                     // wholly on its owner's monitor is not pushed into the work
                                     // area.
                                     return Place{120, 20, cx, cy};
                                 }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MonitorsTest, OnAScreenOfOneMonitorTheProgramsCentringStandsAsItIs) {
    pm::driver::setMonitors({});
    HWND owner = makeFrame();
    WinSetWindowPos(owner, NULLHANDLE, 1500, 200, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // The second height is the one that overhangs a monitor in the table above; it is left to the
    // program's rule too.
    for (LONG units : {60L, 400L}) {
        const DLGTEMPLATEDEF dialog{
            100,          "Dialog", 0, 0,        100, units, WS_VISIBLE | FS_DLGBORDER,
            FCF_TITLEBAR, nullptr,  0, &kButton, 1};
        HWND dlg = WinCreateDlg(HWND_DESKTOP, owner, centringProc, &dialog, nullptr);
        ASSERT_NE(dlg, NULLHANDLE);
        const Place at = placeOf(dlg);
        EXPECT_EQ(at.x, (2048 - at.cx) / 2) << units;
        EXPECT_EQ(at.y, (768 - at.cy) / 2) << units;
        WinDestroyWindow(dlg);
    }
}

}  // namespace
