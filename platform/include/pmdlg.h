// Dialogs, and the resources that a program or module carries: dialog and menu
// templates, bitmaps and icons.
//
// Templates are plain data, declared once in the program's resources and
// turned into windows by WinLoadDlg (dialogs) and by the frame (menus).
// Positions and sizes in dialog templates are dialog units; one dialog unit is
// PM_DLGUNIT_CX x PM_DLGUNIT_CY pixels.
#ifndef PM_PMDLG_H
#define PM_PMDLG_H

#include "pmctl.h"

#define PM_DLGUNIT_CX 2
#define PM_DLGUNIT_CY 2

#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// The id of a template control that names none.
#define DID_NONE 0xFFFF

// Message box styles and results of the platform.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

// Replies to WM_QUERYDLGCODE: what kind of control a dialog is dealing with.
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

// Resource types
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5

// ---------------------------------------------------------------------------
// Templates

// One presentation parameter of a template: a font name and size ("8.Helv",
// cb counting the terminating zero) or a colour (a LONG 0x00RRGGBB, cb 4).
typedef struct _PRESPARAMDEF {
    ULONG id;
    ULONG cb;
    const void* pv;
} PRESPARAMDEF;
typedef const PRESPARAMDEF* PCPRESPARAMDEF;

typedef struct _DLGITEMDEF {
    PCSZ pszClass;  // WC_BUTTON, WC_STATIC, ...
    ULONG id;       // DID_NONE for a control without an id
    PCSZ pszText;   // for SS_BITMAP and SS_ICON: "#<resource id>"
    LONG x, y, cx, cy;
    ULONG flStyle;
    PCPRESPARAMDEF aPresParams;
    ULONG cPresParams;
} DLGITEMDEF;
typedef const DLGITEMDEF* PCDLGITEMDEF;

typedef struct _DLGTEMPLATEDEF {
    ULONG id;
    PCSZ pszTitle;
    LONG x, y, cx, cy;
    ULONG flStyle;        // WS_ and FS_ styles of the dialog frame
    ULONG flCreateFlags;  // FCF_ frame controls
    PCPRESPARAMDEF aPresParams;
    ULONG cPresParams;
    PCDLGITEMDEF aItems;
    ULONG cItems;
} DLGTEMPLATEDEF;
typedef const DLGTEMPLATEDEF* PCDLGTEMPLATEDEF;

typedef struct _MENUITEMDEF {
    PCSZ pszText;
    USHORT id;
    USHORT afStyle;                        // MIS_
    USHORT afAttribute;                    // MIA_
    const struct _MENUITEMDEF* aSubItems;  // for MIS_SUBMENU
    ULONG cSubItems;
} MENUITEMDEF;
typedef const MENUITEMDEF* PCMENUITEMDEF;

typedef struct _MENUTEMPLATEDEF {
    ULONG id;
    PCMENUITEMDEF aItems;
    ULONG cItems;
} MENUTEMPLATEDEF;
typedef const MENUTEMPLATEDEF* PCMENUTEMPLATEDEF;

// One resource of a program or module. For RT_DIALOG pv is a DLGTEMPLATEDEF,
// for RT_MENU a MENUTEMPLATEDEF, for RT_BITMAP and RT_POINTER the bytes of a
// BMP file (cb of them).
typedef struct _PMRESOURCE {
    ULONG type;
    ULONG id;
    const void* pv;
    ULONG cb;
} PMRESOURCE;
typedef const PMRESOURCE* PCPMRESOURCE;

PM_BEGIN_DECLS

// ---------------------------------------------------------------------------
// Resources

// Makes a table of resources known under a module handle (NULLHANDLE: the
// program itself). The table must outlive every use; PM_PROGRAM_RESOURCES
// registers the program's table before main runs.
PMAPI BOOL PmRegisterResources(HMODULE hmod, PCPMRESOURCE aResources, ULONG cResources);
PMAPI PCPMRESOURCE PmFindResource(HMODULE hmod, ULONG type, ULONG id);

// ---------------------------------------------------------------------------
// Dialogs

PMAPI HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                      PVOID pCreateParams);
PMAPI HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PCDLGTEMPLATEDEF pdlgt,
                        PVOID pCreateParams);
PMAPI ULONG WinProcessDlg(HWND hwndDlg);
PMAPI ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                      PVOID pCreateParams);
PMAPI BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
PMAPI MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
PMAPI ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
PMAPI BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
PMAPI BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);

PM_END_DECLS

#ifdef __cplusplus
#define PM_RESOURCES_CONCAT2(a, b) a##b
#define PM_RESOURCES_CONCAT(a, b) PM_RESOURCES_CONCAT2(a, b)
// Registers the program's resource table when the program is loaded.
#define PM_PROGRAM_RESOURCES(table)                                                                 \
    namespace {                                                                                     \
    const bool PM_RESOURCES_CONCAT(pmResourcesRegistered_, __LINE__) =                              \
        PmRegisterResources(NULLHANDLE, (table), (ULONG)(sizeof(table) / sizeof((table)[0]))) != 0; \
    }
#endif

#endif
