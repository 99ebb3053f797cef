// The program on a screen of two monitors side by side (2048 x 768, see
// CMakeLists.txt), the left one the primary: its window comes back from a
// monitor that is gone, and its dialogs and boxes, which it centres on the
// whole screen, open on its window's monitor.
#include <string>

#include "hklprogram.h"

namespace {

using shelltest::ProgramTest;

const pm::driver::MonitorArea kLeft{{0, 0, 1024, 768}, {0, 0, 1024, 768}, true};
const pm::driver::MonitorArea kRight{{1024, 0, 2048, 768}, {1024, 0, 2048, 768}, false};

class TwoMonitorsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        pm::driver::setMonitors({kLeft, kRight});
    }
};

SWP placementOf(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

TEST_F(TwoMonitorsTest, TheEntryDialogAndANoticeOpenCentredOnTheMainWindowsMonitor) {
    const std::string stored = "HKL\tWinSwp\t1300 300 300 189 normal\n";
    writeStoredPositions(stored);
    SWP frame{};
    SWP dialog{};
    SWP notice{};
    choose("File/New Entry...");
    step([&] {
        frame = placementOf(mainFrame());
        dialog = placementOf(WinQueryActiveWindow(HWND_DESKTOP));
        pm::driver::pressVirtualKey(VK_ESC);
    });
    choose("File/Save");
    step([&] {
        notice = placementOf(WinQueryActiveWindow(HWND_DESKTOP));
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(frame.x, 1300);
    for (const SWP& box : {dialog, notice}) {
        EXPECT_EQ(box.x, 1024 + (1024 - box.cx) / 2);
        EXPECT_EQ(box.y, (768 - box.cy) / 2);
    }
}

TEST_F(TwoMonitorsTest, AWindowStoredOnAMonitorThatIsGoneComesBackOnThePrimary) {
    // Stored on a third monitor, right of these two.
    const std::string stored = "HKL\tWinSwp\t2500 300 300 189 normal\n";
    writeStoredPositions(stored);
    SWP frame{};
    std::string storedMeanwhile;
    step([&] {
        frame = placementOf(mainFrame());
        storedMeanwhile = storedPositions();
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(frame.x, 1024 - 300);
    EXPECT_EQ(frame.y, 300);
    EXPECT_EQ(frame.cx, 300);
    EXPECT_EQ(storedMeanwhile, stored);
}

}  // namespace
