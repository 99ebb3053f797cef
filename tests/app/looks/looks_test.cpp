// The program's windows as a user sees them, compared with their golden
// images (tests/golden): the main window with entries and a selection, its
// File menu open, the entry dialog in new and change mode, both message
// boxes, the product information and the manual. The program itself runs,
// from its own folder with its own profile and manual, and each picture is
// taken while the window waits for the user. Every dialog and box the
// program opens shows all of its controls inside its frame.
#include <string>
#include <vector>

#include "golden.h"
#include "hkl.h"
#include "hklprogram.h"

namespace {

const std::vector<shelltest::ProfileEntry> kEntries{
    {"/usr/bin/gedit", "", "", "Text Editor", "Text Editor", 11, 3, 'E'},
    {"/usr/bin/xterm", "C:\\HOME", "-geometry 80x25", "xterm", "Terminal", 5, 3, 'T'},
    {"<org.example.Mail>", "", "", "Mail", "Mail and News", 4, 727, 'M'},
    {"/usr/bin/thunar", "", "", "File Manager", "File Manager", 12, 3, 'F'},
};

class LooksTest : public shelltest::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        writeProfile(kEntries);
    }

    // Takes a picture of the active window (a box or a dialog) as it waits,
    // then presses Esc in it.
    void pictureOfActiveWindow(pm::driver::Image& into) {
        step([&into] {
            into = pm::driver::windowImage(pm::driver::activeWindow());
            pm::driver::pressVirtualKey(VK_ESC);
        });
    }

    void runAndQuit() {
        quit();
        EXPECT_EQ(runProgram(), 0);
    }
};

TEST_F(LooksTest, TheMainWindowWithEntriesAndASelection) {
    pm::driver::Image main;
    step([] { selectRow(2); });
    step([&] { main = pm::driver::windowImage(mainFrame()); });
    runAndQuit();
    EXPECT_TRUE(testsupport::matchesGolden(main, "main_window"));
}

TEST_F(LooksTest, TheMainWindowWithItsFileMenuOpen) {
    pm::driver::Image picture;
    step([] {
        HWND bar = WinWindowFromID(mainFrame(), FID_MENU);
        RECTL item{};
        WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_FILE, FALSE), MPFROMP(&item));
        pm::driver::click(bar, (item.xLeft + item.xRight) / 2, (item.yBottom + item.yTop) / 2);
    });
    step([&] {
        ASSERT_NE(pm::driver::openMenu(mainFrame()), NULLHANDLE);
        // The frame and the pop-up over it, as they stand on the screen.
        pm::driver::Image screen = pm::driver::screenImage();
        SWP swp;
        WinQueryWindowPos(mainFrame(), &swp);
        picture = testsupport::crop(screen, swp.x, screen.height - (swp.y + swp.cy), swp.cx, swp.cy);
        pm::driver::pressVirtualKey(VK_ESC);
    });
    runAndQuit();
    EXPECT_TRUE(testsupport::matchesGolden(picture, "main_window_file_menu"));
}

TEST_F(LooksTest, TheEntryDialogInNewMode) {
    pm::driver::Image dialog;
    choose("File/New Entry...");
    pictureOfActiveWindow(dialog);
    runAndQuit();
    EXPECT_TRUE(testsupport::matchesGolden(dialog, "entry_dialog_new"));
}

TEST_F(LooksTest, TheEntryDialogInChangeMode) {
    pm::driver::Image dialog;
    step([] { selectRow(2); });
    choose("Edit/Change Entry...");
    pictureOfActiveWindow(dialog);
    runAndQuit();
    EXPECT_TRUE(testsupport::matchesGolden(dialog, "entry_dialog_change"));
}

TEST_F(LooksTest, TheNoticeBox) {
    pm::driver::Image box;
    choose("Edit/Delete Entry...");  // nothing selected
    pictureOfActiveWindow(box);
    runAndQuit();
    EXPECT_TRUE(testsupport::matchesGolden(box, "notice_box"));
}

TEST_F(LooksTest, TheQuestionWithThreeButtons) {
    pm::driver::Image box;
    step([] { selectRow(2); });
    choose("Edit/Delete Entry...");
    pictureOfActiveWindow(box);
    runAndQuit();
    EXPECT_TRUE(testsupport::matchesGolden(box, "query_box"));
}

TEST_F(LooksTest, TheProductInformation) {
    pm::driver::Image dialog;
    choose("Help/Product Information...");
    pictureOfActiveWindow(dialog);
    runAndQuit();
    EXPECT_TRUE(testsupport::matchesGolden(dialog, "product_information"));
}

TEST_F(LooksTest, TheManualWithText) {
    pm::driver::Image dialog;
    choose("Help/User's Manual...");
    pictureOfActiveWindow(dialog);
    runAndQuit();
    EXPECT_TRUE(testsupport::matchesGolden(dialog, "manual"));
}

// A control of a dialog that reaches out of the area inside the frame: under
// the title bar, or into the border.
struct Outside {
    std::string dialog;
    USHORT id;
    std::string text;
    bool operator==(const Outside&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outside& o) {
    return os << o.dialog << ": control " << o.id << " \"" << o.text << "\"";
}

// The area inside the frame, from where the frame laid out its title bar:
// the system menu stands in the top left corner inside the border.
RECTL areaInsideFrame(HWND dlg) {
    SWP frame{};
    SWP sysMenu{};
    WinQueryWindowPos(dlg, &frame);
    WinQueryWindowPos(WinWindowFromID(dlg, FID_SYSMENU), &sysMenu);
    const LONG border = sysMenu.x;
    return RECTL{border, border, frame.cx - border, sysMenu.y};
}

void noteControlsOutside(HWND dlg, std::vector<Outside>& outside, int& controls) {
    const RECTL area = areaInsideFrame(dlg);
    for (HWND child : pm::driver::children(dlg)) {
        const USHORT id = WinQueryWindowUShort(child, QWS_ID);
        if (id >= FID_SYSMENU && id <= FID_CLIENT) {
            continue;
        }
        ++controls;
        SWP c{};
        WinQueryWindowPos(child, &c);
        if (c.x < area.xLeft || c.y < area.yBottom || c.x + c.cx > area.xRight || c.y + c.cy > area.yTop) {
            outside.push_back({pm::driver::windowText(dlg), id, pm::driver::windowText(child).substr(0, 30)});
        }
    }
}

TEST_F(LooksTest, EveryDialogAndBoxShowsEachControlInsideItsFrame) {
    std::vector<Outside> outside;
    std::vector<std::string> dialogs;
    int controls = 0;
    auto look = [&] {
        step([&] {
            HWND dlg = pm::driver::activeWindow();
            dialogs.push_back(pm::driver::windowText(dlg));
            noteControlsOutside(dlg, outside, controls);
            pm::driver::pressVirtualKey(VK_ESC);
        });
    };
    choose("File/New Entry...");
    look();
    choose("File/Save");  // "Profile Saved!"
    look();
    choose("Edit/Delete Entry...");  // nothing selected: a notice
    look();
    step([] { selectRow(2); });
    choose("Edit/Change Entry...");
    look();
    choose("Edit/Delete Entry...");  // the question
    look();
    choose("Help/User's Manual...");
    look();
    choose("Help/Product Information...");
    look();
    runAndQuit();
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Quintelbarrow - New Entry...", "Quintelbarrow - Notice",
                                                 "Quintelbarrow - Notice", "Quintelbarrow - New Entry...",
                                                 "Quintelbarrow - Warning", "Quintelbarrow - Help",
                                                 "Product Information..."}));
    // 37 controls in the entry dialog, 4 in the notice box, 6 in the
    // question, 2 in the manual, 14 in the product information.
    EXPECT_EQ(controls, 37 * 2 + 4 * 2 + 6 + 2 + 14);
    EXPECT_EQ(outside, std::vector<Outside>{});
}

}  // namespace
