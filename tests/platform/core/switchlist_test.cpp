// The switch list: items of our frames and of host windows, and switching.
#include <cstring>
#include <vector>

#include "testdesktop.h"

namespace {

// Checks the switch list through the program's own calls: windows are made by the driver as if the
// host had them, and the list is read back as SWENTRY items. The tests rely on items standing in
// the order of creation, so an index picks out a window.
class SwitchListTest : public testsupport::DesktopTest {
  protected:
    // Asks twice: a null buffer gives the count, and the second call fills the buffer and returns
    // how many items it wrote. The buffer holds the leading ULONG and one entry more than counted;
    // only the items written are copied out.
    std::vector<SWENTRY> snapshot() {
        ULONG count = WinQuerySwitchList(hab, nullptr, 0);
        std::vector<BYTE> buffer(sizeof(ULONG) + (count + 1) * sizeof(SWENTRY));
        auto* block = reinterpret_cast<PSWBLOCK>(buffer.data());
        ULONG n = WinQuerySwitchList(hab, block, static_cast<ULONG>(buffer.size()));
        return std::vector<SWENTRY>(block->aswentry, block->aswentry + n);
    }
};

TEST_F(SwitchListTest, HostWindowsJoinInOrderVisibleOrHidden) {
    HWND editor = pm::driver::createHostWindow("Editor - notes.txt", true, 4242);
    HWND hidden = pm::driver::createHostWindow("Hidden helper", false, 4243);
    auto items = snapshot();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].swctl.hwnd, editor);
    EXPECT_STREQ(items[0].swctl.szSwtitle, "Editor - notes.txt");
    EXPECT_EQ(items[0].swctl.idProcess, 4242u);
    EXPECT_EQ(items[0].swctl.uchVisibility, static_cast<ULONG>(SWL_VISIBLE));
    EXPECT_EQ(items[1].swctl.hwnd, hidden);
    EXPECT_EQ(items[1].swctl.uchVisibility, static_cast<ULONG>(SWL_INVISIBLE));
    EXPECT_EQ(pm::driver::windowText(editor), "Editor - notes.txt");
    EXPECT_FALSE(WinIsWindowVisible(hidden));
}

TEST_F(SwitchListTest, ABufferTooSmallGetsOnlyTheItemsThatFit) {
    pm::driver::createHostWindow("One");
    pm::driver::createHostWindow("Two");
    pm::driver::createHostWindow("Three");
    std::vector<BYTE> buffer(sizeof(ULONG) + 2 * sizeof(SWENTRY));
    auto* block = reinterpret_cast<PSWBLOCK>(buffer.data());
    // The result is the number of items that fit, 2, not the 3 that exist.
    EXPECT_EQ(WinQuerySwitchList(hab, block, static_cast<ULONG>(buffer.size())), 2u);
    EXPECT_EQ(block->cswentry, 2u);
    EXPECT_STREQ(block->aswentry[1].swctl.szSwtitle, "Two");
}

TEST_F(SwitchListTest, SwitchingActivatesAndRestoresTheItemsWindow) {
    HWND first = pm::driver::createHostWindow("First");
    HWND second = pm::driver::createHostWindow("Second");
    WinSetWindowPos(first, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    WinSetActiveWindow(HWND_DESKTOP, second);
    auto items = snapshot();
    // Item 0 is the window created first, which is minimized and inactive at this point.
    ASSERT_EQ(WinSwitchToProgram(items[0].hswitch), 0u);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), first);
    SWP swp;
    WinQueryWindowPos(first, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    // A handle that belongs to no item must give an error code.
    EXPECT_NE(WinSwitchToProgram(0x7777), 0u);
}

}  // namespace
