// The program's resources as plain data: the main window's menu, the five
// dialog templates, the two message-box bitmaps and the program's icon, in
// one table that is registered under the program's own module when the
// program is loaded.
//
// Positions and sizes are dialog units. Texts are the program's own, in code
// page 850.
#include "resources.h"

#include "hkl.h"
#include "hkl_icon_bmp.h"
#include "notice_bmp.h"
#include "query_bmp.h"

namespace {

// ---------------------------------------------------------------------------
// Presentation parameters. A font's size counts the terminating zero.

constexpr char kHelv8[] = "8.Helv";
// The texts are arrays rather than pointers, because sizeof is taken of them below: "10.Helv"
// gives 8 (seven characters and the zero), where a pointer would give the size of a pointer.
constexpr char kHelv10[] = "10.Helv";
constexpr char kSystemVio5[] = "5.System VIO";
// Colours are 0x00RRGGBB, so only the red byte is set here. They are objects and not macros
// because a presentation parameter needs the address of its value.
constexpr LONG kRed = 0x00FF0000;
constexpr LONG kBlack = 0x00000000;

// Each parameter is an id, the size of its value in bytes, and a pointer to the value. The pointer
// is kept and nothing is copied here, so the values must live as long as the templates do; as
// namespace-scope constants they do.
constexpr PRESPARAMDEF kFontHelv8[] = {{PP_FONTNAMESIZE, sizeof kHelv8, kHelv8}};
constexpr PRESPARAMDEF kFontHelv10[] = {{PP_FONTNAMESIZE, sizeof kHelv10, kHelv10}};
constexpr PRESPARAMDEF kFontSystemVio5[] = {{PP_FONTNAMESIZE, sizeof kSystemVio5, kSystemVio5}};
// Sets the colour and no font. The entry dialog's group boxes use it, and the font for that dialog
// is given once, in kEntry.
constexpr PRESPARAMDEF kRedCaption[] = {{PP_FOREGROUNDCOLOR, sizeof kRed, &kRed}};
constexpr PRESPARAMDEF kRedHelv10[] = {{PP_FOREGROUNDCOLOR, sizeof kRed, &kRed},
                                       {PP_FONTNAMESIZE, sizeof kHelv10, kHelv10}};
constexpr PRESPARAMDEF kBlackHelv8[] = {{PP_FOREGROUNDCOLOR, sizeof kBlack, &kBlack},
                                        {PP_FONTNAMESIZE, sizeof kHelv8, kHelv8}};

// Expands to two initialisers, the array and its element count, which fill two neighbouring
// fields: PARAMS(kRedHelv10) becomes kRedHelv10, 2. It needs a real array whose full definition
// comes earlier; with a pointer the count would be wrong.
#define PARAMS(array) array, sizeof(array) / sizeof((array)[0])
// Fills the same two fields as PARAMS. Leaving it out of a row that has further fields, as in
// kProductInfo, would shift those into the wrong places.
#define NO_PARAMS nullptr, 0
// Gives the count of menu items or controls in the same way, so a row added to an array is counted
// without any other change: ITEMS(kFileMenu) passes 3.
#define ITEMS(array) array, sizeof(array) / sizeof((array)[0])

// Styles that come back in many controls.
constexpr ULONG kText = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP;
// WS_GROUP is built in, so each centred line starts a group of its own. kText leaves it out, and a
// row that needs it adds it, as the query box's message text does.
constexpr ULONG kCentredText = WS_VISIBLE | SS_TEXT | DT_CENTER | WS_GROUP;
constexpr ULONG kGroupBox = WS_VISIBLE | SS_GROUPBOX;
// Has a tab stop but starts no group, so a button listed after a kDefaultButton stays in that
// button's group: No and Cancel belong with Yes in the query box.
constexpr ULONG kPushButton = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
// Enter presses the default button. WS_GROUP also ends the group before it; in the entry dialog
// this closes the group of program type radio buttons.
constexpr ULONG kDefaultButton = kPushButton | BS_DEFAULT | WS_GROUP;
// No tab stop here, since the four position and size fields are disabled and do without one; the
// other rows add WS_TABSTOP themselves. ES_AUTOSCROLL lets a text be longer than its field is
// wide.
constexpr ULONG kEntryField = WS_VISIBLE | ES_LEFT | ES_MARGIN | ES_AUTOSCROLL;
// Checking an automatic radio button unchecks the others in its group, and a group runs from one
// WS_GROUP to the next in template order. So only the first button of a set carries WS_GROUP, and
// a control with that style must not be put between the buttons of a set.
constexpr ULONG kRadioButton = WS_VISIBLE | BS_AUTORADIOBUTTON;

// FS_SCREENALIGN makes a template's x and y count from the screen's origin instead of the owner's.
constexpr ULONG kDialogStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_SCREENALIGN;
// The message boxes stay where they are when their owner window is moved.
constexpr ULONG kMessageBoxStyle = kDialogStyle | FS_NOMOVEWITHOWNER;
// Frame creation flags are a different set of bits from the window and frame styles, so they have
// a field of their own and must not be combined with kDialogStyle.
constexpr ULONG kDialogFrame = FCF_TITLEBAR | FCF_SYSMENU;

// ---------------------------------------------------------------------------
// The main window's menu.

constexpr MENUITEMDEF kFileMenu[] = {
    {"~New Entry...", IDM_NEW_ENTRY, MIS_TEXT, 0, nullptr, 0},
    {"~Save", IDM_SAVE, MIS_TEXT, 0, nullptr, 0},
    {"~Quit", IDM_QUIT, MIS_TEXT, 0, nullptr, 0},
};
// Both commands work on the selected entry. With none selected, deleteEntry shows a notice, while
// changeEntry returns without a word.
constexpr MENUITEMDEF kEditMenu[] = {
    {"~Delete Entry...", IDM_DELETE_ENTRY, MIS_TEXT, 0, nullptr, 0},
    {"~Change Entry...", IDM_CHANGE_ENTRY, MIS_TEXT, 0, nullptr, 0},
};
// Command ids and dialog ids are separate numbers: IDM_USERS_MANUAL (31) leads to IDD_MANUAL
// (600), and IDM_PRODUCT_INFO (32) to IDD_PRODUCT_INFO (100). handleCommand makes the connection,
// and an item without a case there does nothing.
constexpr MENUITEMDEF kHelpMenu[] = {
    {"~User's Manual...", IDM_USERS_MANUAL, MIS_TEXT, 0, nullptr, 0},
    {"~Product Information...", IDM_PRODUCT_INFO, MIS_TEXT, 0, nullptr, 0},
};
// Must follow the three submenus, whose sizes ITEMS takes. An entry with MIS_SUBMENU carries its
// items in the last two fields, which are nullptr and 0 in a plain item.
constexpr MENUITEMDEF kActionBar[] = {
    {"~File", IDM_FILE, MIS_TEXT | MIS_SUBMENU, 0, ITEMS(kFileMenu)},
    {"~Edit", IDM_EDIT, MIS_TEXT | MIS_SUBMENU, 0, ITEMS(kEditMenu)},
    {"~Help", IDM_HELP, MIS_TEXT | MIS_SUBMENU, 0, ITEMS(kHelpMenu)},
};
// The icon has the same id, 256. The two do not clash, because a resource is identified by its
// type and id together.
constexpr MENUTEMPLATEDEF kMainMenu{ID_MAIN_WINDOW, ITEMS(kActionBar)};

// ---------------------------------------------------------------------------
// The product information dialog.

constexpr DLGITEMDEF kProductInfoItems[] = {
    {WC_STATIC, IDC_INFO_GROUP, nullptr, 8, 19, 182, 163, kGroupBox | WS_GROUP, NO_PARAMS},
    {WC_STATIC, IDC_INFO_PRODUCT, "Quintelbarrow, Version 1.1", 14, 164, 171, 8, kCentredText,
     PARAMS(kRedHelv10)},
    {WC_STATIC, IDC_INFO_PLATFORM, "for 32-bit OS/2 Presentation Manager", 14, 156, 171, 8, kCentredText,
     PARAMS(kRedHelv10)},
    {WC_STATIC, IDC_INFO_NOTICE, "A hot-key launcher for your programs", 14, 104, 171, 8, kCentredText,
     PARAMS(kFontHelv10)},
    {WC_BUTTON, IDC_PRODUCT_INFO_OK, "~Ok", 79, 2, 40, 14, kPushButton | BS_DEFAULT, PARAMS(kFontHelv10)},
    {WC_STATIC, IDC_INFO_ICON_GROUP, nullptr, 75, 115, 48, 40, kGroupBox | WS_GROUP, NO_PARAMS},
    {WC_STATIC, IDC_INFO_LINE_1, "Press Ctrl+Shift and an entry's letter anywhere", 20, 81, 158, 8,
     kCentredText, PARAMS(kBlackHelv8)},
    {WC_STATIC, IDC_INFO_LINE_2, "on the desktop to bring its program to the front,", 20, 73, 158, 8,
     kCentredText, PARAMS(kBlackHelv8)},
    {WC_STATIC, IDC_INFO_LINE_3, "or to start it when it is not running yet.", 20, 65, 158, 8, kCentredText,
     PARAMS(kBlackHelv8)},
    {WC_STATIC, IDC_INFO_LINE_4, "The entries are kept in HKL.DAT beside it.", 20, 57, 158, 8, kCentredText,
     PARAMS(kBlackHelv8)},
    {WC_STATIC, IDC_INFO_LINE_5, "Copyright (C) the Quintelbarrow developers", 20, 40, 158, 8, kCentredText,
     PARAMS(kBlackHelv8)},
    {WC_STATIC, IDC_INFO_LINE_6, "Built for Linux with its own Presentation Manager", 12, 32, 174, 8,
     kCentredText, PARAMS(kBlackHelv8)},
    {WC_STATIC, IDC_INFO_LINE_7, "See Help, User's Manual... for the details.", 12, 24, 174, 8, kCentredText,
     PARAMS(kBlackHelv8)},
    {WC_STATIC, DID_NONE, "#256", 89, 125, 21, 16, WS_VISIBLE | SS_ICON | WS_GROUP, NO_PARAMS},
};
// The origin is at the lower left, so the Ok button at y 2 lies below the rest. Notice lines are 8
// high and 8 apart (81, 73, 65, 57); the step from 57 to 40 separates the two blocks. The icon is
// named by the text "#256", which must be changed along with ID_MAIN_WINDOW.
constexpr DLGTEMPLATEDEF kProductInfo{
    IDD_PRODUCT_INFO, "Product Information...", 32, -40, 196, 182, kDialogStyle, kDialogFrame,
    NO_PARAMS,        ITEMS(kProductInfoItems)};

// ---------------------------------------------------------------------------
// The entry dialog. The template order is the order of the tab stops.

constexpr DLGITEMDEF kEntryItems[] = {
    {WC_STATIC, IDC_PROGRAM_INFO_GROUP, "Program Information", 5, 49, 209, 78, kGroupBox,
     PARAMS(kRedCaption)},
    {WC_STATIC, DID_NONE, "Program Title:", 10, 110, 84, 8, kText, NO_PARAMS},
    {WC_STATIC, DID_NONE, "Path and Filename:", 10, 99, 84, 8, kText, NO_PARAMS},
    {WC_STATIC, DID_NONE, "Working Directory:", 10, 88, 84, 8, kText, NO_PARAMS},
    {WC_STATIC, DID_NONE, "Parameters:", 10, 77, 84, 8, kText, NO_PARAMS},
    {WC_STATIC, DID_NONE, "Switch List Text:", 10, 66, 84, 8, kText, NO_PARAMS},
    {WC_STATIC, DID_NONE, "Switch List Length:", 10, 55, 84, 8, kText, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_TITLE, nullptr, 96, 110, 106, 8, kEntryField | WS_GROUP | WS_TABSTOP, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_FILENAME, nullptr, 96, 99, 106, 8, kEntryField | WS_TABSTOP, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_DIRECTORY, nullptr, 96, 88, 106, 8, kEntryField | WS_TABSTOP, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_PARAMETERS, nullptr, 96, 77, 106, 8, kEntryField | WS_TABSTOP, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_SWITCH_TEXT, nullptr, 96, 66, 106, 8, kEntryField | WS_TABSTOP, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_SWITCH_LENGTH, nullptr, 96, 55, 106, 8, kEntryField | WS_TABSTOP, NO_PARAMS},
    {WC_STATIC, IDC_HOT_KEY_GROUP, "Hot Key", 5, 6, 55, 38, kGroupBox, PARAMS(kRedCaption)},
    {WC_STATIC, IDC_PROGRAM_TYPE_GROUP, "Program Type", 220, 49, 117, 78, kGroupBox, PARAMS(kRedCaption)},
    {WC_BUTTON, IDC_TYPE_WPS, "WPS Object", 225, 109, 110, 10, kRadioButton | WS_GROUP | WS_TABSTOP,
     NO_PARAMS},
    {WC_BUTTON, IDC_TYPE_OS2_FULLSCREEN, "OS/2 Full-Screen", 225, 98, 110, 10, kRadioButton | WS_TABSTOP,
     NO_PARAMS},
    {WC_BUTTON, IDC_TYPE_OS2_WINDOW, "OS/2 Window", 225, 87, 110, 10, kRadioButton | WS_TABSTOP, NO_PARAMS},
    {WC_BUTTON, IDC_TYPE_PM, "Presentation Manager", 225, 76, 105, 10, kRadioButton | WS_TABSTOP, NO_PARAMS},
    {WC_BUTTON, IDC_TYPE_DOS_FULLSCREEN, "DOS Full-Screen", 225, 65, 110, 10, kRadioButton | WS_TABSTOP,
     NO_PARAMS},
    {WC_BUTTON, IDC_TYPE_DOS_WINDOW, "DOS Window", 225, 54, 110, 10, kRadioButton | WS_TABSTOP, NO_PARAMS},
    {WC_BUTTON, DID_OK, "~Ok", 291, 25, 43, 14, kDefaultButton, PARAMS(kFontHelv10)},
    {WC_BUTTON, DID_CANCEL, "~Cancel", 291, 7, 43, 14, kPushButton, PARAMS(kFontHelv10)},
    {WC_STATIC, IDC_POSITION_GROUP, "Initial Position & Size", 65, 6, 149, 38, kGroupBox,
     PARAMS(kRedCaption)},
    {WC_STATIC, DID_NONE, "X Position:", 71, 26, 48, 8, kText, NO_PARAMS},
    {WC_STATIC, DID_NONE, "Y Position:", 71, 13, 48, 8, kText, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_X_POSITION, nullptr, 109, 26, 25, 8, kEntryField | WS_DISABLED, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_Y_POSITION, nullptr, 109, 13, 25, 8, kEntryField | WS_DISABLED, NO_PARAMS},
    {WC_STATIC, DID_NONE, "Width:", 148, 26, 48, 8, kText, NO_PARAMS},
    {WC_STATIC, DID_NONE, "Height:", 148, 13, 48, 8, kText, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_WIDTH, nullptr, 178, 26, 25, 8, kEntryField | WS_DISABLED, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_HEIGHT, nullptr, 178, 13, 25, 8, kEntryField | WS_DISABLED, NO_PARAMS},
    {WC_ENTRYFIELD, IDC_HOT_KEY, nullptr, 20, 20, 25, 8,
     WS_VISIBLE | ES_CENTER | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, NO_PARAMS},
    {WC_STATIC, IDC_INITIAL_STATE_GROUP, "Initial State", 220, 6, 64, 38, kGroupBox, PARAMS(kRedCaption)},
    {WC_BUTTON, IDC_STATE_DEFAULT, "Default", 225, 28, 56, 10, kRadioButton | WS_GROUP | WS_DISABLED,
     NO_PARAMS},
    {WC_BUTTON, IDC_STATE_MAXIMIZED, "Maximized", 225, 18, 56, 10, kRadioButton | WS_DISABLED, NO_PARAMS},
    {WC_BUTTON, IDC_STATE_MINIMIZED, "Minimized", 225, 8, 56, 10, kRadioButton | WS_DISABLED, NO_PARAMS},
};
// New Entry and Change Entry both open this template; entryDialogMode, set before the dialog
// opens, tells them apart. The position and size fields and the initial state buttons start out
// disabled. The Helv 8 font is for the dialog as a whole, and the two push buttons name Helv 10
// for themselves.
constexpr DLGTEMPLATEDEF kEntry{IDD_ENTRY,
                                "Quintelbarrow - New Entry...",
                                0,
                                -34,
                                339,
                                132,
                                kDialogStyle,
                                kDialogFrame,
                                PARAMS(kFontHelv8),
                                ITEMS(kEntryItems)};

// ---------------------------------------------------------------------------
// The message boxes. Their titles and texts are set when they are shown.

constexpr DLGITEMDEF kQueryBoxItems[] = {
    {WC_STATIC, IDC_MESSAGE_GROUP, nullptr, 3, 27, 140, 56, kGroupBox | WS_GROUP, NO_PARAMS},
    {WC_BUTTON, DID_OK, "~Yes", 9, 4, 40, 14, kDefaultButton, PARAMS(kFontHelv10)},
    {WC_BUTTON, MBID_NO, "~No", 54, 4, 40, 14, kPushButton, PARAMS(kFontHelv10)},
    {WC_BUTTON, DID_CANCEL, "Cancel", 99, 4, 40, 14, kPushButton, PARAMS(kFontHelv10)},
    {WC_STATIC, IDC_MESSAGE_TEXT, nullptr, 48, 39, 89, 26, kText | DT_WORDBREAK | DT_MNEMONIC | WS_GROUP,
     PARAMS(kBlackHelv8)},
    {WC_STATIC, IDB_QUERY, "#511", 8, 37, 21, 16, WS_VISIBLE | SS_BITMAP | WS_GROUP, NO_PARAMS},
};
// The Yes button has the id DID_OK, and that is the answer deleteEntry tests for before it
// deletes; another id here would make every deletion look refused. The picture's text "#511"
// repeats IDB_QUERY in digits, so the two must change together.
constexpr DLGTEMPLATEDEF kQueryBox{
    IDD_QUERY_BOX,        nullptr, 57, 16, 148, 84, kMessageBoxStyle, kDialogFrame, NO_PARAMS,
    ITEMS(kQueryBoxItems)};

// The notice box's text shows a tilde as it is: no mnemonic processing.
constexpr DLGITEMDEF kNoticeBoxItems[] = {
    {WC_STATIC, IDC_MESSAGE_GROUP, nullptr, 6, 22, 140, 51, kGroupBox | WS_GROUP, NO_PARAMS},
    {WC_BUTTON, DID_OK, "~Ok", 51, 3, 40, 14, kDefaultButton, PARAMS(kFontHelv10)},
    {WC_STATIC, IDC_MESSAGE_TEXT, nullptr, 53, 27, 90, 30, kText | DT_WORDBREAK, PARAMS(kBlackHelv8)},
    {WC_STATIC, IDB_NOTICE, "#510", 11, 29, 21, 16, WS_VISIBLE | SS_BITMAP | WS_GROUP, NO_PARAMS},
};
// Group and text have the same ids as in the query box. The ids 301 and 303 also occur in the
// product information dialog, which is harmless, as a control's id needs to be unique only within
// its own dialog. "#510" stands for IDB_NOTICE.
constexpr DLGTEMPLATEDEF kNoticeBox{
    IDD_NOTICE_BOX,        nullptr, 25, 8, 148, 74, kMessageBoxStyle, kDialogFrame, NO_PARAMS,
    ITEMS(kNoticeBoxItems)};

// ---------------------------------------------------------------------------
// The user's manual viewer. Its text field is editable; what is typed there
// is lost when the viewer closes.

constexpr DLGITEMDEF kManualItems[] = {
    {WC_MLE, IDC_MANUAL_TEXT, nullptr, 5, 21, 320, 97,
     WS_VISIBLE | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL | WS_GROUP | WS_TABSTOP,
     PARAMS(kFontSystemVio5)},
    {WC_BUTTON, DID_OK, "~Ok", 6, 4, 40, 14, kPushButton, PARAMS(kFontHelv10)},
};
// The Ok button lacks BS_DEFAULT, unlike those of the other dialogs. The text field has a
// fixed-pitch font of its own, so columns in the manual line up; the dialog's Helv 8 does not
// apply to it.
constexpr DLGTEMPLATEDEF kManual{
    IDD_MANUAL,         "Quintelbarrow - Help", 17, 24, 335, 120, kDialogStyle, kDialogFrame,
    PARAMS(kFontHelv8), ITEMS(kManualItems)};

// ---------------------------------------------------------------------------
// The table.

constexpr PMRESOURCE kResources[] = {
    {RT_MENU, ID_MAIN_WINDOW, &kMainMenu, sizeof kMainMenu},
    {RT_POINTER, ID_MAIN_WINDOW, kHklIconBmp, sizeof kHklIconBmp},
    {RT_DIALOG, IDD_PRODUCT_INFO, &kProductInfo, sizeof kProductInfo},
    {RT_DIALOG, IDD_ENTRY, &kEntry, sizeof kEntry},
    {RT_DIALOG, IDD_QUERY_BOX, &kQueryBox, sizeof kQueryBox},
    {RT_DIALOG, IDD_NOTICE_BOX, &kNoticeBox, sizeof kNoticeBox},
    {RT_DIALOG, IDD_MANUAL, &kManual, sizeof kManual},
    {RT_BITMAP, IDB_NOTICE, kNoticeBmp, sizeof kNoticeBmp},
    {RT_BITMAP, IDB_QUERY, kQueryBmp, sizeof kQueryBmp},
};

}  // namespace

// Dialogs are later asked for with NULLHANDLE and an id, as in commands.cpp, so a new template
// also needs a row in kResources. The size in a menu or dialog row covers just the top structure,
// whose pointers lead on to the items.
PM_PROGRAM_RESOURCES(kResources)

const PMRESOURCE* hklResources(ULONG* count) {
    // A caller that wants only the table may pass null. Otherwise the count is the number of rows,
    // 9 at present, not a size in bytes.
    if (count != nullptr) {
        *count = sizeof kResources / sizeof kResources[0];
    }
    // The table has no closing row, so a caller must use the count to know where it ends. It is
    // constant static data and is not to be freed.
    return kResources;
}
