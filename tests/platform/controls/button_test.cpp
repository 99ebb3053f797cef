// Buttons: how a push button is pressed and what it tells its owner, radio
// groups, check boxes, the check and default state, and mnemonics.
#include <utility>
#include <vector>

#include "control_fixture.h"

namespace {

using ctltest::ownerLog;
using Pairs = std::vector<std::pair<USHORT, USHORT>>;

// The tests create buttons through button(), work them with messages or simulated input, and read
// back their check state, their dialog code or what ownerLog() has recorded. Push buttons show up
// there as commands, radio buttons and check boxes as control notifications, each entry pairing
// the button's id with a source or notification code. Posted input and posted commands take effect
// only once the queue is run, hence the calls of runUntilIdle().
class ButtonTest : public ctltest::ControlTest {
  protected:
    // Buttons are 28 high, so tests with several place them 30 apart to keep them from
    // overlapping; a click at one then cannot land on another.
    HWND button(ULONG id, ULONG style, PCSZ text = "~Press", LONG y = 10) const {
        return create(WC_BUTTON, text, style, id, 10, y, 120, 28);
    }
    static USHORT checkOf(HWND b) { return SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)); }
    // A press at one point and the release at another, in the button's coordinates.
    static void pressAndRelease(HWND b, SHORT downX, SHORT upX) {
        // Both messages are posted straight to the button, so it gets the release even when the
        // point lies outside it. With a width of 120, x 5 and 100 are inside and 500 is outside.
        WinPostMsg(b, WM_BUTTON1DOWN, MPFROM2SHORT(downX, 5), MPFROM2SHORT(HT_NORMAL, 0));
        WinPostMsg(b, WM_BUTTON1UP, MPFROM2SHORT(upX, 5), MPFROM2SHORT(HT_NORMAL, 0));
        pm::driver::runUntilIdle();
    }
};

TEST_F(ButtonTest, APushButtonCommandsItsOwnerWhenClickedOrPressed) {
    HWND b = button(7, BS_PUSHBUTTON);
    ASSERT_TRUE(pm::driver::click(b));
    pm::driver::runUntilIdle();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);  // a click gives it the focus
    key(VK_SPACE);
    key(VK_NEWLINE);
    key(VK_ENTER);
    pm::driver::pressChar(' ');
    pm::driver::runUntilIdle();
    WinSendMsg(b, BM_CLICK, nullptr, nullptr);
    pm::driver::runUntilIdle();
    // One command for each of the six ways used: the click, three virtual keys, the typed space
    // and BM_CLICK. The keys find the button because the click gave it the focus.
    EXPECT_EQ(ownerLog().commands, Pairs(6, {7, CMDSRC_PUSHBUTTON}));
    // The command is posted, as the real platform's buttons post it.
    WinSendMsg(b, BM_CLICK, nullptr, nullptr);
    // WinSendMsg has already returned, yet the log still holds six entries: the seventh waits in
    // the queue until it is run.
    EXPECT_EQ(ownerLog().commands.size(), 6u);
    pm::driver::runUntilIdle();
    EXPECT_EQ(ownerLog().commands.size(), 7u);
}

TEST_F(ButtonTest, OnlyAPressAndReleaseInsideTheButtonClicksIt) {
    HWND b = button(7, BS_PUSHBUTTON);
    pressAndRelease(b, 5, 500);  // released outside
    EXPECT_TRUE(ownerLog().commands.empty());
    // Coming after the cancelled press, this also shows that the button did not stay armed.
    WinPostMsg(b, WM_BUTTON1UP, MPFROM2SHORT(5, 5), MPFROM2SHORT(HT_NORMAL, 0));  // a release alone
    pm::driver::runUntilIdle();
    EXPECT_TRUE(ownerLog().commands.empty());
    pressAndRelease(b, 5, 100);
    EXPECT_EQ(ownerLog().commands, Pairs(1, {7, CMDSRC_PUSHBUTTON}));
}

TEST_F(ButtonTest, ADisabledButtonTakesNoInput) {
    HWND b = button(7, BS_PUSHBUTTON | WS_DISABLED);
    EXPECT_FALSE(pm::driver::click(b));
    // The refused click cannot be relied on to move the focus, so it is asked for directly before
    // the key is tried.
    WinSetFocus(HWND_DESKTOP, b);
    key(VK_SPACE);
    EXPECT_TRUE(ownerLog().commands.empty());
    WinEnableWindow(b, TRUE);
    EXPECT_TRUE(pm::driver::click(b));
    pm::driver::runUntilIdle();
    // Exactly one: the input given while the button was disabled was dropped and not kept for
    // later.
    EXPECT_EQ(ownerLog().commands.size(), 1u);
}

TEST_F(ButtonTest, AnAutoRadioButtonChecksItselfAndUnchecksItsGroup) {
    // Two groups: 1 to 3, and 4 to 5.
    HWND r1 = button(1, BS_AUTORADIOBUTTON | WS_GROUP, "One", 10);
    // A group runs from a button with WS_GROUP up to the next one that has it, so this button and
    // r3 belong to r1, and r5 belongs to r4.
    HWND r2 = button(2, BS_AUTORADIOBUTTON, "Two", 40);
    HWND r3 = button(3, BS_AUTORADIOBUTTON, "Three", 70);
    HWND r4 = button(4, BS_AUTORADIOBUTTON | WS_GROUP, "Four", 100);
    HWND r5 = button(5, BS_AUTORADIOBUTTON, "Five", 130);
    // The starting state is 1 and 4 checked. The click on r3 then moves the first group's check
    // from 1 to 3 and leaves 4 alone.
    WinSendMsg(r1, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinSendMsg(r4, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    ASSERT_TRUE(pm::driver::click(r3));
    pm::driver::runUntilIdle();
    EXPECT_EQ((std::vector<USHORT>{checkOf(r1), checkOf(r2), checkOf(r3), checkOf(r4), checkOf(r5)}),
              (std::vector<USHORT>{0, 0, 1, 1, 0}));
    // Only the clicked button notifies; r1 loses its check without an entry in the log.
    EXPECT_EQ(ownerLog().controls, Pairs(1, {3, BN_CLICKED}));
    EXPECT_TRUE(ownerLog().commands.empty());
    // Space on the focused one clicks it too.
    WinSetFocus(HWND_DESKTOP, r5);
    key(VK_SPACE);
    // Space moves the second group's check from 4 to 5, while 3 keeps its own.
    EXPECT_EQ((std::vector<USHORT>{checkOf(r3), checkOf(r4), checkOf(r5)}), (std::vector<USHORT>{1, 0, 1}));
}

TEST_F(ButtonTest, SetCheckChangesOnlyTheButtonItIsSentToAndAnswersThePreviousState) {
    HWND r1 = button(1, BS_AUTORADIOBUTTON | WS_GROUP, "One", 10);
    HWND r2 = button(2, BS_AUTORADIOBUTTON, "Two", 40);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r1, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r2, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 0);
    EXPECT_EQ(checkOf(r1), 1);
    // Two buttons of one group are now checked at once: BM_SETCHECK bypasses the unchecking that a
    // click brings.
    EXPECT_EQ(checkOf(r2), 1);
    // The answer is the state before the message, 1, although the button is unchecked by the time
    // it returns.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r2, BM_SETCHECK, MPFROMSHORT(0), nullptr)), 1);
    EXPECT_EQ(checkOf(r2), 0);
    EXPECT_TRUE(ownerLog().controls.empty());  // setting is not clicking
}

TEST_F(ButtonTest, CheckBoxesToggleWhenAutomaticAndOnlyNotifyOtherwise) {
    HWND autoBox = button(1, BS_AUTOCHECKBOX, "Auto", 10);
    HWND plainBox = button(2, BS_CHECKBOX, "Plain", 40);
    // An odd number of clicks: the automatic box goes 1, 0, 1 and ends checked, whereas an even
    // number would look the same as never toggling. The plain box stays at 0, since changing it is
    // left to its owner.
    for (int i = 0; i < 3; ++i) {
        WinSendMsg(autoBox, BM_CLICK, nullptr, nullptr);
        WinSendMsg(plainBox, BM_CLICK, nullptr, nullptr);
    }
    EXPECT_EQ(checkOf(autoBox), 1);
    EXPECT_EQ(checkOf(plainBox), 0);
    // The queue has not been run, so these notifications arrived during the clicks themselves,
    // unlike a push button's command.
    EXPECT_EQ(ownerLog().controls, (Pairs{{1, BN_CLICKED},
                                          {2, BN_CLICKED},
                                          {1, BN_CLICKED},
                                          {2, BN_CLICKED},
                                          {1, BN_CLICKED},
                                          {2, BN_CLICKED}}));
}

TEST_F(ButtonTest, TheDialogCodeTellsTheKindAndTheDefault) {
    auto code = [](HWND b) { return LONGFROMMR(WinSendMsg(b, WM_QUERYDLGCODE, nullptr, nullptr)); };
    HWND push = button(1, BS_PUSHBUTTON);
    HWND radio = button(2, BS_AUTORADIOBUTTON, "r", 40);
    HWND check = button(3, BS_AUTOCHECKBOX, "c", 70);
    // The codes are compared whole, so a stray bit such as DLGC_DEFAULT fails as surely as a
    // missing one.
    EXPECT_EQ(code(push), static_cast<ULONG>(DLGC_BUTTON | DLGC_PUSHBUTTON));
    EXPECT_EQ(code(radio), static_cast<ULONG>(DLGC_BUTTON | DLGC_RADIOBUTTON));
    EXPECT_EQ(code(check), static_cast<ULONG>(DLGC_BUTTON | DLGC_CHECKBOX));
    WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(TRUE), nullptr);
    EXPECT_EQ(code(push), static_cast<ULONG>(DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT));
    // The default state has to appear in the window's style as well as in the dialog code.
    EXPECT_TRUE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
    WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(FALSE), nullptr);
    EXPECT_EQ(code(push), static_cast<ULONG>(DLGC_BUTTON | DLGC_PUSHBUTTON));
}

TEST_F(ButtonTest, TheTildeMarksTheMnemonicAndIsNotShown) {
    HWND b = button(1, BS_PUSHBUTTON, "Save ~As");
    pm::driver::ShownText shown = pm::driver::shownText(b);
    EXPECT_EQ(shown.text, "Save As");
    // A position in the shown text, counted from 0: the A of "Save As" is at 5, where the tilde
    // stood in the original.
    EXPECT_EQ(shown.mnemonic, 5);
    EXPECT_EQ(pm::driver::windowText(b), "Save ~As");  // the text itself keeps it
    EXPECT_TRUE(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMSHORT('a'), nullptr));
    EXPECT_TRUE(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMSHORT('A'), nullptr));
    // The shown text begins with an S, but only the character after the tilde counts, in either
    // case.
    EXPECT_FALSE(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMSHORT('s'), nullptr));
}

}  // namespace
