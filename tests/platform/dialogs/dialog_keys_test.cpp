// The dialog keyboard on a small template: Tab order, groups and arrows,
// Enter, Esc, mnemonics and the entry field's select-all, all driven by
// keys inside the dialog's modal loop.
#include <string>
#include <utility>
#include <vector>

#include "dialog_fixture.h"

namespace {

using dlgtest::checked;
using dlgtest::focusId;
using dlgtest::kButtonFont;
using dlgtest::kTestModule;
using dlgtest::steps;
using pm::driver::pressChar;
using pm::driver::pressVirtualKey;

constexpr ULONG IDD_KEYS = 900;
constexpr ULONG IDD_EDITORS = 901;
constexpr ULONG ID_NAME_LABEL = 10;
constexpr ULONG ID_NAME = 11;
constexpr ULONG ID_COLOURS = 12;
constexpr ULONG ID_RED = 13;
constexpr ULONG ID_GREEN = 14;
constexpr ULONG ID_BLUE = 15;
constexpr ULONG ID_DISABLED = 16;
constexpr ULONG ID_HIDDEN = 17;
constexpr ULONG ID_APPLY = 20;

constexpr ULONG kText = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP;
constexpr ULONG kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr ULONG kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;

// Tab stops in order: Name, Red, Ok, Cancel, Apply. The disabled and the
// invisible field are tab stops that the keyboard must pass over.
constexpr DLGITEMDEF kKeyItems[] = {
    {WC_STATIC, ID_NAME_LABEL, "~Name:", 4, 80, 40, 8, kText | DT_MNEMONIC, nullptr, 0},
    {WC_ENTRYFIELD, ID_NAME, "", 50, 80, 100, 8, WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_MARGIN, nullptr, 0},
    {WC_STATIC, ID_COLOURS, "Colour", 4, 30, 100, 45, WS_VISIBLE | SS_GROUPBOX, nullptr, 0},
    {WC_BUTTON, ID_RED, "~Red", 8, 58, 60, 10, kRadio | WS_GROUP | WS_TABSTOP, nullptr, 0},
    {WC_BUTTON, ID_GREEN, "~Green", 8, 46, 60, 10, kRadio, nullptr, 0},
    {WC_BUTTON, ID_BLUE, "Blue", 8, 34, 60, 10, kRadio, nullptr, 0},
    {WC_ENTRYFIELD, ID_DISABLED, "", 110, 60, 50, 8, WS_VISIBLE | WS_GROUP | WS_TABSTOP | WS_DISABLED,
     nullptr, 0},
    {WC_ENTRYFIELD, ID_HIDDEN, "", 110, 45, 50, 8, WS_TABSTOP, nullptr, 0},
    {WC_BUTTON, DID_OK, "~Ok", 4, 4, 40, 14, kPush | WS_GROUP | BS_DEFAULT, kButtonFont, 1},
    {WC_BUTTON, DID_CANCEL, "~Cancel", 50, 4, 40, 14, kPush, kButtonFont, 1},
    {WC_BUTTON, ID_APPLY, "~Apply", 96, 4, 40, 14, kPush, kButtonFont, 1},
};
constexpr DLGTEMPLATEDEF kKeysDialog{IDD_KEYS,
                                     "Keys",
                                     20,
                                     20,
                                     170,
                                     110,
                                     WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
                                     FCF_TITLEBAR | FCF_SYSMENU,
                                     nullptr,
                                     0,
                                     kKeyItems,
                                     sizeof kKeyItems / sizeof kKeyItems[0]};

// Two multi-line fields: one takes Tab as text, the other leaves it to the
// dialog.
constexpr ULONG ID_NOTES = 30;
constexpr ULONG ID_LOG = 31;
constexpr DLGITEMDEF kEditorItems[] = {
    {WC_MLE, ID_NOTES, "", 4, 50, 150, 40, WS_VISIBLE | WS_GROUP | WS_TABSTOP | MLS_BORDER, nullptr, 0},
    {WC_MLE, ID_LOG, "", 4, 22, 150, 24, WS_VISIBLE | WS_TABSTOP | MLS_BORDER | MLS_IGNORETAB, nullptr, 0},
    {WC_BUTTON, DID_OK, "~Ok", 4, 4, 40, 14, kPush | WS_GROUP, kButtonFont, 1},
};
constexpr DLGTEMPLATEDEF kEditorsDialog{
    IDD_EDITORS,  "Editors", 20, 20,           170, 100, WS_VISIBLE | FS_DLGBORDER,
    FCF_TITLEBAR, nullptr,   0,  kEditorItems, 3};

constexpr PMRESOURCE kResources[] = {
    {RT_DIALOG, IDD_KEYS, &kKeysDialog, 0},
    {RT_DIALOG, IDD_EDITORS, &kEditorsDialog, 0},
};

// What the dialog procedure saw. Apply is handled without closing the
// dialog; every other command goes to the default processing, which closes
// it with the command's id.
struct Seen {
    std::vector<std::pair<USHORT, USHORT>> commands;  // id, source
    std::vector<std::pair<USHORT, USHORT>> controls;  // id, notification
    std::string initialText;                          // set into the Name field at WM_INITDLG
    HWND dialog = NULLHANDLE;
};
Seen gSeen;

MRESULT EXPENTRY keysDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            gSeen.dialog = hwnd;
            if (!gSeen.initialText.empty()) {
                WinSetDlgItemText(hwnd, ID_NAME, gSeen.initialText.c_str());
            }
            break;
        case WM_COMMAND:
            gSeen.commands.emplace_back(SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
            if (SHORT1FROMMP(mp1) == ID_APPLY) {
                return nullptr;
            }
            break;
        case WM_CONTROL:
            gSeen.controls.emplace_back(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
            return nullptr;
        default:
            break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DialogKeysTest : public dlgtest::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        static const bool registered = PmRegisterResources(kTestModule, kResources, 2) != 0;
        ASSERT_TRUE(registered);
        gSeen = Seen{};
    }
    static ULONG run(ULONG id = IDD_KEYS) {
        return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, keysDlgProc, kTestModule, id, nullptr);
    }
    static std::vector<ULONG> checkedRadios() {
        std::vector<ULONG> on;
        for (ULONG id : {ID_RED, ID_GREEN, ID_BLUE}) {
            if (checked(gSeen.dialog, id)) {
                on.push_back(id);
            }
        }
        return on;
    }
};

TEST_F(DialogKeysTest, TabAndShiftTabWalkTheTabStopsInTemplateOrderAndWrap) {
    std::vector<USHORT> seen;
    auto lookThen = [&](USHORT vk, USHORT modifiers = 0) {
        return [&seen, vk, modifiers] {
            seen.push_back(focusId());
            pressVirtualKey(vk, modifiers);
        };
    };
    steps({lookThen(VK_TAB), lookThen(VK_TAB), lookThen(VK_TAB), lookThen(VK_TAB), lookThen(VK_TAB),
           lookThen(VK_TAB, KC_SHIFT), lookThen(VK_BACKTAB), lookThen(VK_BACKTAB), lookThen(VK_ESC)});
    EXPECT_EQ(run(), DID_CANCEL);
    // The disabled and the invisible field are passed over; statics and the
    // group box are never stops.
    EXPECT_EQ(seen, (std::vector<USHORT>{ID_NAME, ID_RED, DID_OK, DID_CANCEL, ID_APPLY, ID_NAME, ID_APPLY,
                                         DID_CANCEL, DID_OK}));
}

TEST_F(DialogKeysTest, ArrowsMoveWithinTheGroupAndCheckTheRadioButtonMovedTo) {
    std::vector<std::vector<ULONG>> checks;
    std::vector<USHORT> focus;
    auto lookThen = [&](USHORT vk) {
        return [&, vk] {
            checks.push_back(checkedRadios());
            focus.push_back(focusId());
            pressVirtualKey(vk);
        };
    };
    steps({[] { pressVirtualKey(VK_TAB); }, lookThen(VK_DOWN), lookThen(VK_RIGHT), lookThen(VK_DOWN),
           lookThen(VK_UP), lookThen(VK_TAB), lookThen(VK_LEFT), lookThen(VK_ESC)});
    EXPECT_EQ(run(), DID_CANCEL);
    // Tab onto Red does not check it; each arrow checks the button it moves
    // to, wrapping at the group's ends, and only one is checked at a time.
    // The arrows then move among the push buttons of the next group.
    EXPECT_EQ(focus, (std::vector<USHORT>{ID_RED, ID_GREEN, ID_BLUE, ID_RED, ID_BLUE, DID_OK, ID_APPLY}));
    EXPECT_EQ(checks, (std::vector<std::vector<ULONG>>{
                          {}, {ID_GREEN}, {ID_BLUE}, {ID_RED}, {ID_BLUE}, {ID_BLUE}, {ID_BLUE}}));
    // Each button moved to told the dialog it was clicked.
    std::vector<USHORT> clicked;
    for (auto [id, code] : gSeen.controls) {
        if (id >= ID_RED && id <= ID_BLUE && code == BN_CLICKED) {
            clicked.push_back(id);
        }
    }
    EXPECT_EQ(clicked, (std::vector<USHORT>{ID_GREEN, ID_BLUE, ID_RED, ID_BLUE}));
}

TEST_F(DialogKeysTest, EnterPressesTheDefaultButtonFromAnEntryField) {
    steps({[] { pm::driver::typeText("abc"); }, [] { pressVirtualKey(VK_NEWLINE); }});
    EXPECT_EQ(run(), DID_OK);
    EXPECT_EQ(gSeen.commands, (std::vector<std::pair<USHORT, USHORT>>{{DID_OK, CMDSRC_PUSHBUTTON}}));
}

TEST_F(DialogKeysTest, EnterAndSpacePressTheFocusedPushButton) {
    steps({[] { pressVirtualKey(VK_BACKTAB); },  // Name -> Apply
           [] { pressVirtualKey(VK_ENTER); },    // Apply, which does not close
           [] { pressVirtualKey(VK_BACKTAB); },  // -> Cancel
           [] { pressChar(' '); }});
    EXPECT_EQ(run(), DID_CANCEL);
    EXPECT_EQ(gSeen.commands, (std::vector<std::pair<USHORT, USHORT>>{{ID_APPLY, CMDSRC_PUSHBUTTON},
                                                                      {DID_CANCEL, CMDSRC_PUSHBUTTON}}));
}

TEST_F(DialogKeysTest, EscSendsDidCancelWhereverTheFocusIs) {
    // From the entry field, from a radio button and from a push button.
    for (int tabs : {0, 1, 3}) {
        gSeen.commands.clear();
        for (int i = 0; i < tabs; ++i) {
            pm::driver::whenIdle([] { pressVirtualKey(VK_TAB); });
        }
        pm::driver::whenIdle([] { pressVirtualKey(VK_ESC); });
        EXPECT_EQ(run(), DID_CANCEL) << tabs << " tabs";
        EXPECT_EQ(gSeen.commands, (std::vector<std::pair<USHORT, USHORT>>{{DID_CANCEL, CMDSRC_OTHER}}))
            << tabs << " tabs";
    }
}

TEST_F(DialogKeysTest, MnemonicsPressButtonsAndFocusTheControlAfterALabel) {
    std::vector<USHORT> focus;
    std::vector<std::vector<ULONG>> checks;
    std::string name;
    auto look = [&] {
        focus.push_back(focusId());
        checks.push_back(checkedRadios());
        name = pm::driver::windowText(WinWindowFromID(gSeen.dialog, ID_NAME));
    };
    steps({[] { pressVirtualKey(VK_TAB); },            // to Red
           [&] { look(), pressChar('G'); },            // a plain letter, either case: Green
           [&] { look(), pressChar('a', KC_ALT); },    // Alt+A: Apply, which stays open
           [&] { look(), pressChar('n', KC_ALT); },    // the label's mnemonic: the field after it
           [&] { look(), pressChar('c'); },            // the field types the letter itself
           [&] { look(), pressChar('c', KC_ALT); }});  // Alt+C: Cancel
    EXPECT_EQ(run(), DID_CANCEL);
    EXPECT_EQ(focus, (std::vector<USHORT>{ID_RED, ID_GREEN, ID_GREEN, ID_NAME, ID_NAME}));
    EXPECT_EQ(checks.back(), std::vector<ULONG>{ID_GREEN});
    EXPECT_EQ(gSeen.commands, (std::vector<std::pair<USHORT, USHORT>>{{ID_APPLY, CMDSRC_PUSHBUTTON},
                                                                      {DID_CANCEL, CMDSRC_PUSHBUTTON}}));
    EXPECT_EQ(name, "c");
}

TEST_F(DialogKeysTest, AMnemonicOfAButtonTheKeyboardCannotReachDoesNothing) {
    // Tab to Red, make Cancel unusable, then its mnemonic and Esc.
    steps({[] { pressVirtualKey(VK_TAB); },
           [] {
               WinEnableWindow(WinWindowFromID(gSeen.dialog, DID_CANCEL), FALSE);
               pressChar('c');
           },
           [] { pressVirtualKey(VK_ESC); }});
    EXPECT_EQ(run(), DID_CANCEL);
    EXPECT_EQ(gSeen.commands, (std::vector<std::pair<USHORT, USHORT>>{{DID_CANCEL, CMDSRC_OTHER}}));
}

TEST_F(DialogKeysTest, AnEntryFieldReachedByTabHasItsTextSelected) {
    gSeen.initialText = "hello";
    std::vector<std::pair<USHORT, USHORT>> selections;
    std::string typed;
    auto selection = [&] {
        MRESULT sel = WinSendDlgItemMsg(gSeen.dialog, ID_NAME, EM_QUERYSEL, nullptr, nullptr);
        selections.emplace_back(SHORT1FROMMR(sel), SHORT2FROMMR(sel));
    };
    steps({[&] { selection(), pressVirtualKey(VK_END); },  // the initial focus selected it all
           [&] { selection(), pressVirtualKey(VK_TAB); }, [] { pressVirtualKey(VK_BACKTAB); },
           [&] { selection(), pressChar('x'); },  // typing replaces the selection
           [&] {
               char text[16];
               WinQueryDlgItemText(gSeen.dialog, ID_NAME, sizeof text, text);
               typed = text;
               pressVirtualKey(VK_ESC);
           }});
    EXPECT_EQ(run(), DID_CANCEL);
    EXPECT_EQ(selections, (std::vector<std::pair<USHORT, USHORT>>{{0, 5}, {5, 5}, {0, 5}}));
    EXPECT_EQ(typed, "x");
}

TEST_F(DialogKeysTest, AMultiLineFieldKeepsTabUnlessItIgnoresTab) {
    std::vector<USHORT> focus;
    std::string notes;
    steps({[&] { focus.push_back(focusId()), pressVirtualKey(VK_TAB); },  // typed into the notes
           [&] {
               focus.push_back(focusId());
               notes = pm::driver::windowText(WinWindowFromID(gSeen.dialog, ID_NOTES));
               WinSetFocus(HWND_DESKTOP, WinWindowFromID(gSeen.dialog, ID_LOG));
               pressVirtualKey(VK_TAB);  // the log leaves Tab to the dialog
           },
           [&] { focus.push_back(focusId()), pressVirtualKey(VK_BACKTAB); },
           [&] { focus.push_back(focusId()), pressVirtualKey(VK_BACKTAB); },
           [&] { focus.push_back(focusId()), pressVirtualKey(VK_BACKTAB); },  // Shift+Tab leaves the notes
           [&] { focus.push_back(focusId()), pressVirtualKey(VK_ESC); }});
    EXPECT_EQ(run(IDD_EDITORS), DID_CANCEL);
    EXPECT_EQ(notes, "\t");
    EXPECT_EQ(focus, (std::vector<USHORT>{ID_NOTES, ID_NOTES, DID_OK, ID_LOG, ID_NOTES, DID_OK}));
}

}  // namespace
