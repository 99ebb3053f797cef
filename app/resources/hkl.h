// The ids of the program's resources: its menu and icon, its dialogs with
// their controls, its bitmaps, and the private messages of the main client
// window.
#ifndef HKL_RESOURCES_HKL_H
#define HKL_RESOURCES_HKL_H

#include "hklhook.h"  // UM_HOTKEY, which the hook library posts
#include "pm.h"

// ---------------------------------------------------------------------------
// The main window: its menu and icon, and the list box of the client area.

#define ID_MAIN_WINDOW 256
#define IDC_ENTRY_LISTBOX 257

// Private messages of the main client window (UM_HOTKEY comes from hklhook.h).
#define UM_INSTALL_HOOK (WM_USER + 2)
#define UM_REFRESH_LIST (WM_USER + 3)
#define UM_PING (WM_USER + 4)

// ---------------------------------------------------------------------------
// The menu (resource ID_MAIN_WINDOW): submenus and their items.

#define IDM_FILE 10
#define IDM_NEW_ENTRY 11
#define IDM_QUIT 12
#define IDM_SAVE 13

#define IDM_EDIT 20
#define IDM_DELETE_ENTRY 22
#define IDM_CHANGE_ENTRY 23

#define IDM_HELP 30
#define IDM_USERS_MANUAL 31
#define IDM_PRODUCT_INFO 32

// ---------------------------------------------------------------------------
// The product information dialog.

#define IDD_PRODUCT_INFO 100
#define IDC_INFO_GROUP 301     // frames everything but the Ok button
#define IDC_INFO_PRODUCT 302   // the product's name and version
#define IDC_INFO_PLATFORM 303  // the platform it is made for
#define IDC_PRODUCT_INFO_OK 304
#define IDC_INFO_NOTICE 305      // the first notice line, below the icon
#define IDC_INFO_ICON_GROUP 306  // frames the icon
#define IDC_INFO_LINE_1 102      // two blocks of notice lines: 102 to 105 ...
#define IDC_INFO_LINE_2 103
#define IDC_INFO_LINE_3 104
#define IDC_INFO_LINE_4 105
#define IDC_INFO_LINE_5 106  // ... and 106 to 108
#define IDC_INFO_LINE_6 107
#define IDC_INFO_LINE_7 108

// ---------------------------------------------------------------------------
// The entry dialog.

#define IDD_ENTRY 200
#define IDC_PROGRAM_INFO_GROUP 201
#define IDC_TITLE 202
#define IDC_FILENAME 203
#define IDC_DIRECTORY 204
#define IDC_PARAMETERS 205
#define IDC_SWITCH_TEXT 206
#define IDC_SWITCH_LENGTH 207
#define IDC_POSITION_GROUP 208
#define IDC_PROGRAM_TYPE_GROUP 211
#define IDC_TYPE_WPS 212
#define IDC_TYPE_OS2_FULLSCREEN 213
#define IDC_TYPE_OS2_WINDOW 214
#define IDC_TYPE_PM 215
#define IDC_TYPE_DOS_FULLSCREEN 216
#define IDC_TYPE_DOS_WINDOW 217
#define IDC_INITIAL_STATE_GROUP 220
#define IDC_HOT_KEY_GROUP 221
#define IDC_HOT_KEY 222
#define IDC_X_POSITION 241
#define IDC_Y_POSITION 242
#define IDC_WIDTH 243
#define IDC_HEIGHT 244
#define IDC_STATE_DEFAULT 251
#define IDC_STATE_MAXIMIZED 252
#define IDC_STATE_MINIMIZED 253

// ---------------------------------------------------------------------------
// The message boxes: the query box (Yes, No and Cancel) and the notice box
// (Ok). Their buttons have the platform's ids DID_OK, MBID_NO and DID_CANCEL.

#define IDD_QUERY_BOX 300
#define IDD_NOTICE_BOX 400
#define IDC_MESSAGE_GROUP 301
#define IDC_MESSAGE_TEXT 303

// The pictures of the two boxes; each box's bitmap control has the same id.
#define IDB_NOTICE 510
#define IDB_QUERY 511

// ---------------------------------------------------------------------------
// The user's manual viewer.

#define IDD_MANUAL 600
#define IDC_MANUAL_TEXT 601

#endif
