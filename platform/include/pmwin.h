// Window manager API: anchor blocks, message queues, window classes, windows,
// messages, placement, focus, presentation parameters, keyboard and mouse
// input, and the input hook chain.
//
// Coordinates are in pixels, with the origin at the lower left corner of the
// parent window and y growing upwards.
#ifndef PM_PMWIN_H
#define PM_PMWIN_H

#include "pmdef.h"

// ---------------------------------------------------------------------------
// Reserved window handles

#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// ---------------------------------------------------------------------------
// Messages

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_PRESPARAMCHANGED 0x002F
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_QUERYDLGCODE 0x003A
#define WM_INITDLG 0x003B
#define WM_MATCHMNEMONIC 0x003D
#define WM_FORMATFRAME 0x0041
#define WM_MINMAXFRAME 0x0046
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A

// First message number free for an application's private messages.
#define WM_USER 0x1000

// WM_SYSCOMMAND command values
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008

// Sources of WM_COMMAND (SHORT1FROMMP(mp2))
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3

// ---------------------------------------------------------------------------
// Window styles (the high 16 bits are common, the low 16 bits belong to the class)

#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

// Class styles
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

// Built-in window classes
#define WC_FRAME ((PCSZ) "#1")
#define WC_COMBOBOX ((PCSZ) "#2")
#define WC_BUTTON ((PCSZ) "#3")
#define WC_MENU ((PCSZ) "#4")
#define WC_STATIC ((PCSZ) "#5")
#define WC_ENTRYFIELD ((PCSZ) "#6")
#define WC_LISTBOX ((PCSZ) "#7")
#define WC_SCROLLBAR ((PCSZ) "#8")
#define WC_TITLEBAR ((PCSZ) "#9")
#define WC_MLE ((PCSZ) "#10")

// Frame styles
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL
#define FS_AUTOICON 0x00001000UL

// Frame creation flags
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_SYSMODAL 0x00010000UL
#define FCF_SCREENALIGN 0x00020000UL
#define FCF_MOUSEALIGN 0x00040000UL
#define FCF_AUTOICON 0x40000000UL
#define FCF_STANDARD 0x0000CC3FUL

// Ids of the frame controls
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// What WM_CREATE carries in mp2.
typedef struct _CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

// The control data of a frame (WinCreateWindow with WC_FRAME).
typedef struct _FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    HMODULE hmodResources;
    ULONG idResources;
} FRAMECDATA, *PFRAMECDATA;

// WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS: how the window text reaches a
// window procedure, so that a control can keep its text its own way.
typedef struct _WNDPARAMS {
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;

#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

// ---------------------------------------------------------------------------
// Queue messages

typedef struct _QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
} QMSG, *PQMSG;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ---------------------------------------------------------------------------
// Window placement

typedef struct _SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
} SWP, *PSWP;

#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
#define SWP_FOCUSACTIVATE 0x2000
#define SWP_FOCUSDEACTIVATE 0x4000

// WinQueryWindow relationships
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// Window words beyond the class's own (WinQueryWindowULong and friends)
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)

// System values
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXDBLCLK 22
#define SV_CYDBLCLK 23
#define SV_DBLCLKTIME 24
#define SV_CYTITLEBAR 33
#define SV_CYMENU 35
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_CXDLGFRAME 8
#define SV_CYDLGFRAME 9

// ---------------------------------------------------------------------------
// Presentation parameters

#define PP_FOREGROUNDCOLOR 1UL
#define PP_FOREGROUNDCOLORINDEX 2UL
#define PP_BACKGROUNDCOLOR 3UL
#define PP_BACKGROUNDCOLORINDEX 4UL
#define PP_HILITEFOREGROUNDCOLOR 5UL
#define PP_HILITEBACKGROUNDCOLOR 7UL
#define PP_DISABLEDFOREGROUNDCOLOR 9UL
#define PP_BORDERCOLOR 13UL
#define PP_FONTNAMESIZE 15UL

#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008

// One presentation parameter, and a block of them in the layout that
// WinCreateWindow takes: each PARAM is followed directly by the next one,
// 8 bytes of header plus cb bytes of value.
typedef struct _PARAM {
    ULONG id;
    ULONG cb;
    BYTE ab[1];
} PARAM, *PPARAM;

typedef struct _PRESPARAMS {
    ULONG cb;  // bytes of aparam that follow
    PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;

// Colours are 0x00RRGGBB.
#define RGB_BLACK 0x00000000L
#define RGB_WHITE 0x00FFFFFFL
#define RGB_RED 0x00FF0000L
#define RGB_GREEN 0x0000FF00L
#define RGB_BLUE 0x000000FFL

// ---------------------------------------------------------------------------
// Keyboard: WM_CHAR carries mp1 = flags | repeat << 16 | scan code << 24 and
// mp2 = character | virtual key << 16.

#define KC_NONE 0x0000
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE 0x1000
#define KC_INVALIDCHAR 0x2000

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

// Hit-test results (SHORT1FROMMP(mp2) of mouse messages)
#define HT_NORMAL 0
#define HT_TRANSPARENT (-1)
#define HT_DISCARD (-2)
#define HT_ERROR (-3)

// ---------------------------------------------------------------------------
// Hooks

#define HK_SENDMSG 0
#define HK_INPUT 1
#define HK_MSGFILTER 2

// An input hook: the anchor block of the queue that retrieves the message and
// the message itself. TRUE consumes the message.
typedef BOOL(EXPENTRY* PFNINPUTHOOK)(HAB hab, PQMSG pqmsg);

PM_BEGIN_DECLS

// ---------------------------------------------------------------------------
// Anchor blocks and queues

PMAPI HAB WinInitialize(ULONG flOptions);
PMAPI BOOL WinTerminate(HAB hab);
PMAPI HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
PMAPI BOOL WinDestroyMsgQueue(HMQ hmq);
PMAPI BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
PMAPI BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                      ULONG fl);
PMAPI MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
PMAPI BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI ULONG WinQueryMsgTime(HAB hab);
PMAPI BOOL WinQueryQueueStatus(HWND hwndDesktop);

// ---------------------------------------------------------------------------
// Classes and windows

PMAPI BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
PMAPI HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                           LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                           PVOID pPresParams);
PMAPI HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                              PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                              PHWND phwndClient);
PMAPI BOOL WinDestroyWindow(HWND hwnd);
PMAPI MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

PMAPI HWND WinQueryWindow(HWND hwnd, LONG cmd);
PMAPI HWND WinWindowFromID(HWND hwndParent, ULONG id);
PMAPI HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);
PMAPI HAB WinQueryAnchorBlock(HWND hwnd);
PMAPI BOOL WinIsWindow(HAB hab, HWND hwnd);
PMAPI BOOL WinIsChild(HWND hwnd, HWND hwndParent);
PMAPI BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
PMAPI BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
PMAPI LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
PMAPI HWND WinQueryDesktopWindow(HAB hab, ULONG hdc);

PMAPI LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
PMAPI LONG WinQueryWindowTextLength(HWND hwnd);
PMAPI BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);

PMAPI ULONG WinQueryWindowULong(HWND hwnd, LONG index);
PMAPI BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
PMAPI USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
PMAPI BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PMAPI PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
PMAPI BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PMAPI BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

// ---------------------------------------------------------------------------
// Placement, visibility, enabling, focus and activation

PMAPI BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
PMAPI BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
PMAPI BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);
PMAPI BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
PMAPI BOOL WinShowWindow(HWND hwnd, BOOL fShow);
PMAPI BOOL WinIsWindowVisible(HWND hwnd);
PMAPI BOOL WinIsWindowShowing(HWND hwnd);
PMAPI BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
PMAPI BOOL WinIsWindowEnabled(HWND hwnd);
PMAPI BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
PMAPI BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
PMAPI HWND WinQueryFocus(HWND hwndDesktop);
PMAPI BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
PMAPI HWND WinQueryCapture(HWND hwndDesktop);
PMAPI BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
PMAPI HWND WinQueryActiveWindow(HWND hwndDesktop);
PMAPI LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
// The state of a key: 0x0001 while VK_CAPSLOCK's lock is on. Which keys are
// held down is not followed (0x8000 is never set).
PMAPI LONG WinGetKeyState(HWND hwndDesktop, LONG vkey);

// ---------------------------------------------------------------------------
// Presentation parameters

PMAPI BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
PMAPI ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                              ULONG fs);
PMAPI BOOL WinRemovePresParam(HWND hwnd, ULONG id);

// ---------------------------------------------------------------------------
// Input hooks
//
// A hook from a module (hmod not NULLHANDLE) holds a use of that module until
// it is released, so DosFreeModule while it is set does not unload its code;
// a handle that names no loaded module is refused. The chain may be run by
// any thread's queue while it changes.

PMAPI BOOL WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
PMAPI BOOL WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);

/* Which Ctrl+Shift character keys the system input hook is offered from
   every window of the desktop. */
#define HOOKKEYS_ALL 0x0000UL    /* every Ctrl+Shift character key (the default) */
#define HOOKKEYS_LISTED 0x0001UL /* only the characters in pszKeys */
PMAPI BOOL WinSetHookKeys(HAB hab, ULONG flKeys, PCSZ pszKeys);

/* Asks the program whose system input hook is set on this desktop to see
   Ctrl+Shift with chKey as if it had been typed, from another process: the
   platform listens for this while the hook is set. NO_ERROR once that
   program has it; ERROR_INVALID_PARAMETER for a key that is not a visible
   ASCII character (the blank is none), ERROR_FILE_NOT_FOUND when no program listens on this
   desktop, ERROR_PATH_NOT_FOUND without a runtime folder ($XDG_RUNTIME_DIR),
   and ERROR_ACCESS_DENIED when that folder is not the user's alone. */
PMAPI APIRET PmSendHotKey(CHAR chKey);

PM_END_DECLS

#endif
