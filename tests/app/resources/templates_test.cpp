// The program's dialogs as the platform makes them from the program's
// templates, read back from the created windows: each frame and each control
// with its class, id, text, position and size (one dialog unit is two
// pixels), style, font and colour, in template order.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "hkl.h"
#include "testdesktop.h"

namespace {

// Colours are plain numbers, 0x00RRGGBB. Black is therefore 0, which is why a missing colour needs
// its own mark in Control.
constexpr LONG kRed = 0x00FF0000;
constexpr LONG kBlack = 0x00000000;

// Bits that a window class adds to every window of it; the templates do not
// name them.
constexpr ULONG kClassBits = WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_PARENTCLIP | WS_SYNCPAINT;

// What one created control must look like. The lists below follow the template order, and the test
// pairs them with the windows by index, since ids can repeat.
struct Control {
    std::string cls;
    USHORT id;
    std::string text;
    LONG x, y, cx, cy;  // dialog units
    ULONG style;
    std::string font;              // empty: none of its own
    // nullopt demands that the control has no colour set on itself, which is not the same as
    // kBlack, a colour that is set and happens to be 0.
    std::optional<LONG> colour{};  // the foreground colour of its own
};

// The position is in dialog units from the bottom left of the screen, and y may be negative: -40
// stands for 80 pixels below the lower edge.
struct Dialog {
    USHORT id;
    std::string title;
    LONG x, y, cx, cy;
    ULONG style;
    std::string font;
    std::vector<Control> controls;
};

// The platform's own window classes go by number and are reported as "#" and that number. The
// dialogs themselves are of the frame class, "#1".
const std::string kStatic = "#5";
const std::string kButton = "#3";
const std::string kEntryField = "#6";
const std::string kMle = "#10";

constexpr ULONG kText = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP;
constexpr ULONG kCentred = WS_VISIBLE | SS_TEXT | DT_CENTER | WS_GROUP;
constexpr ULONG kGroupBox = WS_VISIBLE | SS_GROUPBOX;
// The bits that the push buttons here share. BS_DEFAULT and WS_GROUP are added for each control,
// since they depend on its place in the dialog.
constexpr ULONG kPush = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
constexpr ULONG kField = WS_VISIBLE | ES_LEFT | ES_MARGIN | ES_AUTOSCROLL;
// An automatic radio button clears the others of its group when it is chosen, so the WS_GROUP bits
// added later decide which buttons exclude each other.
constexpr ULONG kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
// WS_CLIPSIBLINGS is named here because a dialog's style is compared with just WS_CLIPCHILDREN
// masked out; for the controls it belongs to kClassBits.
constexpr ULONG kDialogStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_SCREENALIGN;

// WS_GROUP on ~Yes starts a group that takes in the two buttons after it. The picture's text,
// "#511", names its image by number, and the control's id is the same number.
const Dialog kQueryBox{
    IDD_QUERY_BOX,
    "",
    57,
    16,
    148,
    84,
    kDialogStyle | FS_NOMOVEWITHOWNER,
    "",
    {
        {kStatic, 301, "", 3, 27, 140, 56, kGroupBox | WS_GROUP, ""},
        {kButton, 1, "~Yes", 9, 4, 40, 14, kPush | BS_DEFAULT | WS_GROUP, "10.Helv"},
        {kButton, 7, "~No", 54, 4, 40, 14, kPush, "10.Helv"},
        {kButton, 2, "Cancel", 99, 4, 40, 14, kPush, "10.Helv"},
        {kStatic, 303, "", 48, 39, 89, 26, kText | DT_WORDBREAK | DT_MNEMONIC | WS_GROUP, "8.Helv", kBlack},
        {kStatic, 511, "#511", 8, 37, 21, 16, WS_VISIBLE | SS_BITMAP | WS_GROUP, ""},
    }};

// Not simply the query box with fewer buttons: the text control 303 here has neither DT_MNEMONIC
// nor WS_GROUP, and the exact style comparison would notice either.
const Dialog kNoticeBox{IDD_NOTICE_BOX,
                        "",
                        25,
                        8,
                        148,
                        74,
                        kDialogStyle | FS_NOMOVEWITHOWNER,
                        "",
                        {
                            {kStatic, 301, "", 6, 22, 140, 51, kGroupBox | WS_GROUP, ""},
                            {kButton, 1, "~Ok", 51, 3, 40, 14, kPush | BS_DEFAULT | WS_GROUP, "10.Helv"},
                            {kStatic, 303, "", 53, 27, 90, 30, kText | DT_WORDBREAK, "8.Helv", kBlack},
                            {kStatic, 510, "#510", 11, 29, 21, 16, WS_VISIBLE | SS_BITMAP | WS_GROUP, ""},
                        }};

// One centred line of 8 units, 16 pixels, in height. Its black is set on the control itself, so
// the test expects to find that colour there.
Control line(USHORT id, const char* text, LONG x, LONG y, LONG cx) {
    return Control{kStatic, id, text, x, y, cx, 8, kCentred, "8.Helv", kBlack};
}

const Dialog kProductInfo{
    IDD_PRODUCT_INFO,
    "Product Information...",
    32,
    -40,
    196,
    182,
    kDialogStyle,
    "",
    {
        {kStatic, 301, "", 8, 19, 182, 163, kGroupBox | WS_GROUP, ""},
        {kStatic, 302, "Quintelbarrow, Version 1.1", 14, 164, 171, 8, kCentred, "10.Helv", kRed},
        {kStatic, 303, "for 32-bit OS/2 Presentation Manager", 14, 156, 171, 8, kCentred, "10.Helv", kRed},
        {kStatic, 305, "A hot-key launcher for your programs", 14, 104, 171, 8, kCentred, "10.Helv"},
        {kButton, 304, "~Ok", 79, 2, 40, 14, kPush | BS_DEFAULT, "10.Helv"},
        {kStatic, 306, "", 75, 115, 48, 40, kGroupBox | WS_GROUP, ""},
        line(102, "Press Ctrl+Shift and an entry's letter anywhere", 20, 81, 158),
        line(103, "on the desktop to bring its program to the front,", 20, 73, 158),
        line(104, "or to start it when it is not running yet.", 20, 65, 158),
        line(105, "The entries are kept in HKL.DAT beside it.", 20, 57, 158),
        line(106, "Copyright (C) the Quintelbarrow developers", 20, 40, 158),
        line(107, "Built for Linux with its own Presentation Manager", 12, 32, 174),
        line(108, "See Help, User's Manual... for the details.", 12, 24, 174),
        {kStatic, 0xFFFF, "#256", 89, 125, 21, 16, WS_VISIBLE | SS_ICON | WS_GROUP, ""},
    }};

// The labels share the id 0xFFFF and so cannot be told apart by it; just their place in the list
// identifies them. The empty font means that they inherit the dialog's.
Control label(const char* text, LONG x, LONG y, LONG cx) {
    return Control{kStatic, 0xFFFF, text, x, y, cx, 8, kText, ""};
}
// The red belongs to the box's title. kGroupBox has no WS_GROUP, so these frames do not start a
// keyboard group.
Control group(USHORT id, const char* text, LONG x, LONG y, LONG cx, LONG cy) {
    return Control{kStatic, id, text, x, y, cx, cy, kGroupBox, "", kRed};
}
// The caller passes what differs between fields: a tab stop for those open to input, WS_DISABLED
// for the position and size fields.
Control field(USHORT id, LONG x, LONG y, LONG cx, ULONG more) {
    return Control{kEntryField, id, "", x, y, cx, 8, kField | more, ""};
}
// Both radio columns begin at x 225, so just the height on the dialog and the width are passed.
Control radio(USHORT id, const char* text, LONG y, LONG cx, ULONG more) {
    return Control{kButton, id, text, 225, y, cx, 10, kRadio | more, ""};
}

// y grows upwards, so the first row has the largest value: the program fields go from 110 down to
// 55 in steps of 11, each level with its label. The WS_GROUP on 212 opens the program types, and
// the next one, on ~Ok, closes them. Position, size and initial state start out disabled. The hot
// key field 222 swaps the left alignment of kField for a centred one.
const Dialog kEntryDialog{
    IDD_ENTRY,
    "Quintelbarrow - New Entry...",
    0,
    -34,
    339,
    132,
    kDialogStyle,
    "8.Helv",
    {
        group(201, "Program Information", 5, 49, 209, 78),
        label("Program Title:", 10, 110, 84),
        label("Path and Filename:", 10, 99, 84),
        label("Working Directory:", 10, 88, 84),
        label("Parameters:", 10, 77, 84),
        label("Switch List Text:", 10, 66, 84),
        label("Switch List Length:", 10, 55, 84),
        field(202, 96, 110, 106, WS_GROUP | WS_TABSTOP),
        field(203, 96, 99, 106, WS_TABSTOP),
        field(204, 96, 88, 106, WS_TABSTOP),
        field(205, 96, 77, 106, WS_TABSTOP),
        field(206, 96, 66, 106, WS_TABSTOP),
        field(207, 96, 55, 106, WS_TABSTOP),
        group(221, "Hot Key", 5, 6, 55, 38),
        group(211, "Program Type", 220, 49, 117, 78),
        radio(212, "WPS Object", 109, 110, WS_GROUP | WS_TABSTOP),
        radio(213, "OS/2 Full-Screen", 98, 110, WS_TABSTOP),
        radio(214, "OS/2 Window", 87, 110, WS_TABSTOP),
        radio(215, "Presentation Manager", 76, 105, WS_TABSTOP),
        radio(216, "DOS Full-Screen", 65, 110, WS_TABSTOP),
        radio(217, "DOS Window", 54, 110, WS_TABSTOP),
        {kButton, 1, "~Ok", 291, 25, 43, 14, kPush | BS_DEFAULT | WS_GROUP, "10.Helv"},
        {kButton, 2, "~Cancel", 291, 7, 43, 14, kPush, "10.Helv"},
        group(208, "Initial Position & Size", 65, 6, 149, 38),
        label("X Position:", 71, 26, 48),
        label("Y Position:", 71, 13, 48),
        field(241, 109, 26, 25, WS_DISABLED),
        field(242, 109, 13, 25, WS_DISABLED),
        label("Width:", 148, 26, 48),
        label("Height:", 148, 13, 48),
        field(243, 178, 26, 25, WS_DISABLED),
        field(244, 178, 13, 25, WS_DISABLED),
        {kEntryField, 222, "", 20, 20, 25, 8, (kField & ~ES_LEFT) | ES_CENTER | WS_TABSTOP, ""},
        group(220, "Initial State", 220, 6, 64, 38),
        radio(251, "Default", 28, 56, WS_GROUP | WS_DISABLED),
        radio(252, "Maximized", 18, 56, WS_DISABLED),
        radio(253, "Minimized", 8, 56, WS_DISABLED),
    }};

// The text field sets a font of its own over the dialog's 8.Helv. The button has no BS_DEFAULT
// here, unlike the ~Ok of the other dialogs.
const Dialog kManual{
    IDD_MANUAL,
    "Quintelbarrow - Help",
    17,
    24,
    335,
    120,
    kDialogStyle,
    "8.Helv",
    {
        {kMle, 601, "", 5, 21, 320, 97,
         WS_VISIBLE | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL | WS_GROUP | WS_TABSTOP,
         "5.System VIO"},
        {kButton, 1, "~Ok", 6, 4, 40, 14, kPush, "10.Helv"},
    }};

std::string ownFont(HWND hwnd) {
    char font[64] = {};
    // QPF_NOINHERIT limits the query to the window itself. Without it a label would report the
    // dialog's 8.Helv and its expected empty font would not match.
    ULONG cb = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, QPF_NOINHERIT);
    if (cb == 0) {
        return "";
    }
    // The size counts the terminating zero.
    EXPECT_EQ(cb, std::string(font).size() + 1) << font;
    return font;
}

std::optional<LONG> ownColour(HWND hwnd) {
    LONG colour = 0;
    // A result of any size but that of a LONG counts as no colour, so an explicit black, which is
    // 0, is still told apart from none.
    if (WinQueryPresParam(hwnd, PP_FOREGROUNDCOLOR, 0, nullptr, sizeof colour, &colour, QPF_NOINHERIT) !=
        sizeof colour) {
        return std::nullopt;
    }
    return colour;
}

// The parts a frame makes for itself have ids in this range. The 0xFFFF of labels and icons lies
// above it, so those controls are kept.
bool isFrameControl(HWND hwnd) {
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    return id >= FID_SYSMENU && id <= FID_CLIENT;
}

// The controls in the order the template made them: each went in front of
// the ones before it.
std::vector<HWND> controlsOf(HWND dlg) {
    // The children come front to back, so the newest is first. Removing the frame's parts keeps
    // the order of the rest, and the reversal then puts the template's first control at index 0.
    std::vector<HWND> all = pm::driver::children(dlg);
    std::erase_if(all, isFrameControl);
    std::reverse(all.begin(), all.end());
    return all;
}

// A template's size is the area inside the frame: the dialog border (3
// pixels) goes round it and the title bar (18) above it, and the controls
// count from the area's lower left corner.
constexpr LONG kBorder = 3;
constexpr LONG kTitleBar = 18;

void expectPlace(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
    EXPECT_EQ(swp.x, x * 2 + kBorder);
    EXPECT_EQ(swp.y, y * 2 + kBorder);
    EXPECT_EQ(swp.cx, cx * 2);
    EXPECT_EQ(swp.cy, cy * 2);
}

void expectFramePlace(HWND dlg, LONG x, LONG y, LONG cx, LONG cy) {
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(dlg, &swp));
    EXPECT_EQ(swp.x, x * 2);
    EXPECT_EQ(swp.y, y * 2);
    EXPECT_EQ(swp.cx, cx * 2 + 2 * kBorder);
    EXPECT_EQ(swp.cy, cy * 2 + 2 * kBorder + kTitleBar);
}

class TemplateTest : public testsupport::DesktopTest {};

TEST_F(TemplateTest, EveryDialogIsMadeAsItsTemplateSays) {
    for (const Dialog* d : {&kQueryBox, &kNoticeBox, &kProductInfo, &kEntryDialog, &kManual}) {
        SCOPED_TRACE(d->id);
        // The default dialog procedure leaves the dialog where its template
        // puts it: relative to the screen, as FS_SCREENALIGN says.
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, d->id, nullptr);
        ASSERT_NE(dlg, NULLHANDLE);
        EXPECT_EQ(WinQueryWindowUShort(dlg, QWS_ID), d->id);
        EXPECT_EQ(pm::driver::className(dlg), "#1");
        EXPECT_EQ(pm::driver::windowText(dlg), d->title);
        expectFramePlace(dlg, d->x, d->y, d->cx, d->cy);
        EXPECT_EQ(WinQueryWindowULong(dlg, QWL_STYLE) & ~WS_CLIPCHILDREN, d->style);
        EXPECT_EQ(ownFont(dlg), d->font);
        // A title bar and a system menu, and no other frame control.
        EXPECT_NE(WinWindowFromID(dlg, FID_TITLEBAR), NULLHANDLE);
        EXPECT_NE(WinWindowFromID(dlg, FID_SYSMENU), NULLHANDLE);
        EXPECT_EQ(WinWindowFromID(dlg, FID_MENU), NULLHANDLE);
        EXPECT_EQ(WinWindowFromID(dlg, FID_MINMAX), NULLHANDLE);

        std::vector<HWND> controls = controlsOf(dlg);
        ASSERT_EQ(controls.size(), d->controls.size());
        for (size_t i = 0; i < controls.size(); ++i) {
            const Control& c = d->controls[i];
            HWND hwnd = controls[i];
            SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(c.id) + " " + c.text + ")");
            EXPECT_EQ(pm::driver::className(hwnd), c.cls);
            EXPECT_EQ(WinQueryWindowUShort(hwnd, QWS_ID), c.id);
            EXPECT_EQ(pm::driver::windowText(hwnd), c.text);
            expectPlace(hwnd, c.x, c.y, c.cx, c.cy);
            EXPECT_EQ(WinQueryWindowULong(hwnd, QWL_STYLE) & ~kClassBits, c.style);
            EXPECT_EQ(ownFont(hwnd), c.font);
            EXPECT_EQ(ownColour(hwnd), c.colour);
        }
        WinDestroyWindow(dlg);
    }
}

TEST_F(TemplateTest, TheMessageBoxPicturesAndTheProgramIconAreFound) {
    // The icon can be looked up by 0xFFFF because the product information dialog has just one
    // control with that id; in the entry dialog the labels share it. Its image is the icon
    // registered under ID_MAIN_WINDOW.
    const struct {
        ULONG dialog;
        USHORT control;
        ULONG image;
    } pictures[] = {
        {IDD_QUERY_BOX, IDB_QUERY, IDB_QUERY},
        {IDD_NOTICE_BOX, IDB_NOTICE, IDB_NOTICE},
        {IDD_PRODUCT_INFO, 0xFFFF, ID_MAIN_WINDOW},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.dialog);
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, p.dialog, nullptr);
        ASSERT_NE(dlg, NULLHANDLE);
        EXPECT_EQ(pm::driver::shownImage(WinWindowFromID(dlg, p.control)), p.image);
        WinDestroyWindow(dlg);
    }
}

TEST_F(TemplateTest, TheNoticeLinesFitTheirControls) {
    // Ours to word; each must be there and fit on its one line.
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, IDD_PRODUCT_INFO, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    const struct {
        USHORT id;
        LONG averageCharWidth;  // pixels, of the line's font
    } lines[] = {{305, 7}, {102, 6}, {103, 6}, {104, 6}, {105, 6}, {106, 6}, {107, 6}, {108, 6}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.id);
        HWND hwnd = WinWindowFromID(dlg, l.id);
        ASSERT_NE(hwnd, NULLHANDLE);
        std::string text = pm::driver::windowText(hwnd);
        SWP swp;
        ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
        // Ten characters as the least, so that an empty or lost line does not pass the width check
        // by being short.
        EXPECT_GE(text.size(), 10u);
        EXPECT_LE(static_cast<LONG>(text.size()) * l.averageCharWidth, swp.cx) << text;
        // These controls lack DT_MNEMONIC, so a tilde would be drawn as a character and not
        // underline the next one.
        EXPECT_EQ(text.find('~'), std::string::npos);
    }
    WinDestroyWindow(dlg);
}

}  // namespace
