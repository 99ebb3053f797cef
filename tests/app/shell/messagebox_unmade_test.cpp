// A message box whose template cannot be found: this test program does not
// carry the program's resources. The call comes back at once, and never
// with 1, which the delete question would take for Yes.
#include "messagebox.h"
#include "testdesktop.h"

namespace {

class UnmadeBoxTest : public testsupport::DesktopTest {};

TEST_F(UnmadeBoxTest, AnswersSomethingOtherThanOneAndLeavesTheOwnerAlone) {
    HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Owner", WS_VISIBLE, 0, 0, 100, 100, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    for (USHORT style : {MB_OK, MB_YESNOCANCEL}) {
        SCOPED_TRACE(style);
        EXPECT_NE(messageBox(frame, "Are you sure?", "Quintelbarrow - Warning", style), 1u);
        EXPECT_TRUE(WinIsWindowEnabled(frame));
        EXPECT_EQ(pm::driver::topLevelWindows(), std::vector<HWND>{frame});
    }
    EXPECT_FALSE(pm::driver::stalled());
}

}  // namespace
