// The Help menu's two dialogs in the running program: the manual viewer,
// which shows HKL.DOC from the program's folder, and the product
// information.
#include <optional>
#include <string>
#include <vector>

#include "hkl.h"
#include "hklprogram.h"
#include "messagebox.h"

namespace {

using shelltest::ProgramTest;

// The tests find the viewer by this title on each lookup, so it has to match the dialog's title
// exactly.
const char kManualTitle[] = "Quintelbarrow - Help";

// Looks the viewer up afresh on each call, so it belongs inside a step that runs while the viewer
// is open.
std::string manualText() {
    return pm::driver::windowText(WinWindowFromID(pm::driver::findWindow(kManualTitle), IDC_MANUAL_TEXT));
}

// Numbered lines of 99 characters and CR LF, to this many characters; then
// a last line of lastLength characters, when given.
std::string longManual(size_t size, size_t lastLength = 0) {
    std::string text;
    // Stops at the first total that reaches size, so only whole lines of 101 characters are added:
    // 20000 gives 199 lines, 20099 characters in all, while 119 * 101 gives exactly 119 lines.
    for (int line = 0; text.size() < size; ++line) {
        std::string number = std::to_string(line);
        text += number + std::string(99 - number.size(), '.') + "\r\n";
    }
    if (lastLength > 0) {
        text += std::string(lastLength, '+') + "\r\n";
    }
    return text;
}

// The viewer's text for a manual: each line followed by one line feed.
std::string shownFor(const std::string& file) {
    // Dropping the carriage returns is all that happens here. The viewer's extra line feed at the
    // end, its limit of 12000 characters and its splitting of long lines are left to the expected
    // values of the callers.
    std::string text;
    for (char c : file) {
        if (c != '\r') {
            text += c;
        }
    }
    return text;
}

// A manual file (none: missing) and what the viewer shows of it.
struct ManualCase {
    // Becomes part of the generated test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // A missing file and an empty one are different cases: nullopt expects no text at all, ""
    // expects a single line feed.
    std::optional<std::string> file;
    std::string shown;
};

class ManualTest : public ProgramTest, public ::testing::WithParamInterface<ManualCase> {};

TEST_P(ManualTest, TheViewerShowsTheManualAsItsLinesWithLineFeeds) {
    const ManualCase& c = GetParam();
    // The program folder starts out with a linked manual, which has to go or the "missing" case
    // would show that one.
    removeFromProgramFolder("HKL.DOC");
    if (c.file) {
        writeProgramFile("HKL.DOC", *c.file);
    }
    std::string text;
    shelltest::Shown viewer;
    SWP placement{};
    // This and the steps below are only queued. They run inside runProgram(), which fills the
    // locals captured by reference, so the checks come after it.
    choose("Help/User's Manual...");
    step([&] {
        text = manualText();
        HWND dialog = pm::driver::findWindow(kManualTitle);
        HWND owner = WinQueryWindow(dialog, QW_OWNER);
        // Either handle means that no window of the program owns the viewer, which is why the main
        // window can stay enabled.
        viewer.ownedByDesktop = owner == HWND_DESKTOP || owner == NULLHANDLE;
        viewer.mainWindowEnabled = WinIsWindowEnabled(mainFrame()) != FALSE;
        WinQueryWindowPos(dialog, &placement);
        pm::driver::clickControl(dialog, DID_OK);
    });
    MRESULT ping = nullptr;
    // Runs once the viewer has been closed. An answer of 1 shows that the client window still
    // handles messages before the program is told to quit.
    step([&] { ping = WinSendMsg(mainClient(), UM_PING, MPVOID, MPVOID); });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(text.size(), c.shown.size());
    // Comparing inside EXPECT_TRUE prints the shown text once on failure, instead of both long
    // strings.
    EXPECT_TRUE(text == c.shown) << "shown:\n" << text;
    EXPECT_TRUE(viewer.ownedByDesktop);
    EXPECT_TRUE(viewer.mainWindowEnabled);
    // The headless desktop is 1024 by 768. A viewer 264 high, for example, must sit at y = (768 -
    // 264) / 2 = 252.
    EXPECT_EQ(placement.x, (1024 - placement.cx) / 2);
    EXPECT_EQ(placement.y, (768 - placement.cy) / 2);
    EXPECT_EQ(LONGFROMMR(ping), 1u) << "the program goes on";
}

// Text after the last line feed counts as one more line, even when empty, so "Second\r\n" ends in
// two line feeds and "Second" in one. A line of 300 is split into 255 and 45. In "one_over" the
// lines alone make 119 * 100 + 99 + 1 = 12000 characters, so the closing line feed no longer fits
// and is not expected. "twenty_thousand" has 19900 characters to show and is cut after 12000,
// which is 120 whole lines.
INSTANTIATE_TEST_SUITE_P(
    Files, ManualTest,
    ::testing::Values(
        ManualCase{"missing", std::nullopt, ""}, ManualCase{"empty", "", "\n"},
        ManualCase{"two_lines", "First\r\nSecond\r\n", "First\nSecond\n\n"},
        ManualCase{"bare_line_feeds", "First\nSecond\n", "First\nSecond\n\n"},
        ManualCase{"last_line_without_line_end", "First\r\nSecond", "First\nSecond\n"},
        ManualCase{"null_line", "NULL\r\n", "NULL\n\n"},
        ManualCase{"line_of_300", std::string(300, 'x') + "\r\n",
                   std::string(255, 'x') + "\n" + std::string(45, 'x') + "\n\n"},
        // 119 lines of 100 shown characters, one of 98 and its line
        // feed, and the empty line: 12000 characters, all shown.
        ManualCase{"fills_the_text", longManual(119 * 101, 98), shownFor(longManual(119 * 101, 98)) + "\n"},
        ManualCase{"one_over", longManual(119 * 101, 99), shownFor(longManual(119 * 101, 99))},
        ManualCase{"twenty_thousand", longManual(20000), shownFor(longManual(20000)).substr(0, 12000)}),
    [](const auto& param) { return std::string(param.param.name); });

class ShippedManualTest : public ProgramTest {};

TEST_F(ShippedManualTest, TheManualBesideTheProgramIsShownWholeAndHasCrLfLines) {
    const std::string file = readProgramFile("HKL.DOC");
    std::string text;
    choose("Help/User's Manual...");
    step([&] {
        text = manualText();
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    // Has to stop the test here: a missing manual reads as an empty string, and the substr at the
    // end throws when the file has fewer than two characters.
    ASSERT_GT(file.size(), 2000u);
    // The added 1 is the viewer's closing line feed. Staying below the limit means that the
    // comparison which follows covers the whole manual; it would also fail on a line long enough
    // to be split, since shownFor() splits nothing.
    EXPECT_LT(shownFor(file).size() + 1, 12000u) << "the viewer shows all of it";
    EXPECT_EQ(text, shownFor(file) + "\n");
    for (size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1)) {
        // The test of at comes first because a line feed at offset 0 has no character before it.
        ASSERT_TRUE(at > 0 && file[at - 1] == '\r') << "a bare line feed at " << at;
    }
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
}

TEST_F(ShippedManualTest, WhatIsTypedIntoTheViewerIsNotKept) {
    writeProgramFile("HKL.DOC", "Line one\r\nLine two\r\n");
    std::string edited;
    std::string reopened;
    choose("Help/User's Manual...");
    step([] {
        HWND field = WinWindowFromID(pm::driver::findWindow(kManualTitle), IDC_MANUAL_TEXT);
        // Typed characters go to the window with the focus, so the text field needs it first.
        WinSetFocus(HWND_DESKTOP, field);
        pm::driver::typeText("EDITED ");
    });
    // A separate step, so that the program has handled the typed keys before the text is read.
    step([&] {
        edited = manualText();
        pm::driver::clickControl(pm::driver::findWindow(kManualTitle), DID_OK);
    });
    choose("Help/User's Manual...");
    step([&] {
        reopened = manualText();
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    // Shows that the typing did reach the field; otherwise the check of the reopened text would
    // pass without proving anything.
    EXPECT_NE(edited.find("EDITED "), std::string::npos);
    EXPECT_EQ(reopened, "Line one\nLine two\n\n");
    EXPECT_EQ(readProgramFile("HKL.DOC"), "Line one\r\nLine two\r\n");
}

TEST_F(ShippedManualTest, TheMainWindowsMenuWorksWhileTheViewerIsOpen) {
    std::vector<std::string> titles;
    SWP viewer{};
    choose("Help/User's Manual...");
    // The centred viewer covers the main window: the user moves it up out
    // of the way with its system menu's Move, 25 arrows of 8 pixels.
    step([] { pm::driver::pressVirtualKey(VK_SPACE, KC_ALT); });
    step([] { pm::driver::pressChar('m'); });
    step([&] {
        for (int i = 0; i < 25; ++i) {
            pm::driver::pressVirtualKey(VK_UP);
        }
        pm::driver::pressVirtualKey(VK_NEWLINE);
    });
    // Then clicks the main window below it; it comes to the front, and its
    // menu is used.
    step([&] {
        // Read after the move has ended, as the last check compares this position with the centred
        // one.
        WinQueryWindowPos(pm::driver::findWindow(kManualTitle), &viewer);
        // Window coordinates count from the bottom left, so this point lies just above the frame's
        // lower edge, which the raised viewer no longer covers.
        EXPECT_TRUE(pm::driver::click(mainFrame(), 150, 3));
    });
    choose("Help/Product Information...");
    step([&] {
        for (HWND top : pm::driver::topLevelWindows()) {
            titles.push_back(pm::driver::windowText(top));
        }
        pm::driver::pressVirtualKey(VK_ESC);
    });
    step([] {
        // The main window was used last, so the viewer must get the focus back or Esc would not
        // reach it.
        WinSetFocus(HWND_DESKTOP, pm::driver::findWindow(kManualTitle));
        pm::driver::pressVirtualKey(VK_ESC);
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    // The order matters too: the product information in front, then the main window, with the
    // viewer behind both.
    EXPECT_EQ(titles, (std::vector<std::string>{"Product Information...", "Quintelbarrow", kManualTitle}));
    // Upwards is positive: 252 when centred, plus 25 * 8 = 200, gives 452.
    EXPECT_EQ(viewer.y, (768 - 264) / 2 + 200);
}

// The product information, opened as the command opens it, and closed.
struct InfoClose {
    const char* name;
    bool okButton;  // else Esc
    // What WinDlgBox must return: the id of the button pressed, or DID_CANCEL for Esc.
    ULONG result;
};

class ProductInfoTest : public ProgramTest, public ::testing::WithParamInterface<InfoClose> {};

TEST_P(ProductInfoTest, IsCentredShowsTheIconAndClosesWithTheButtonsId) {
    const InfoClose& c = GetParam();
    ULONG result = 0;
    SWP placement{};
    ULONG icon = 0;
    std::string product;
    std::string platform;
    // Starts as true so that the final check fails if the step that reads it never runs.
    bool mainEnabled = true;
    step([&] {
        // Does not return until the dialog is closed, so the next step runs in the dialog's own
        // loop, nested in this one, and result is set after it.
        result = WinDlgBox(HWND_DESKTOP, mainClient(), SimpleDlgProc, NULLHANDLE, IDD_PRODUCT_INFO, nullptr);
    });
    step([&] {
        HWND dialog = pm::driver::findWindow("Product Information...");
        WinQueryWindowPos(dialog, &placement);
        for (HWND child : pm::driver::children(dialog)) {
            // Children without an image answer 0 and are passed over.
            if (pm::driver::shownImage(child) != 0) {
                icon = pm::driver::shownImage(child);
            }
        }
        product = pm::driver::windowText(WinWindowFromID(dialog, IDC_INFO_PRODUCT));
        platform = pm::driver::windowText(WinWindowFromID(dialog, IDC_INFO_PLATFORM));
        mainEnabled = WinIsWindowEnabled(mainFrame()) != FALSE;
        if (c.okButton) {
            pm::driver::clickControl(dialog, IDC_PRODUCT_INFO_OK);
        } else {
            pm::driver::pressVirtualKey(VK_ESC);
        }
    });
    quit();
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(placement.x, (1024 - placement.cx) / 2);
    EXPECT_EQ(placement.y, (768 - placement.cy) / 2);
    EXPECT_EQ(icon, ULONG(ID_MAIN_WINDOW));
    EXPECT_EQ(product, "Quintelbarrow, Version 1.1");
    EXPECT_EQ(platform, "for 32-bit OS/2 Presentation Manager");
    EXPECT_FALSE(mainEnabled) << "owned by the main window";
}

INSTANTIATE_TEST_SUITE_P(Closing, ProductInfoTest,
                         ::testing::Values(InfoClose{"ok", true, IDC_PRODUCT_INFO_OK},
                                           InfoClose{"escape", false, DID_CANCEL}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
