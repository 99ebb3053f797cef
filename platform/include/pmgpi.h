// Painting: the window manager's calls that make and end a presentation
// space for a window, the drawing calls of the window manager (text, borders,
// rectangles, bitmaps and pointers), the system colours, and the subset of
// the graphics programming interface (Gpi) that the built-in controls and
// programs draw with.
//
// A presentation space draws in the window's own coordinates: the origin at
// its lower left corner, y upwards, one unit a pixel. Rectangles include
// their left and bottom edges and exclude their right and top edges; Gpi
// points and boxes include both corners.
//
// Colours are indexes (CLR_, SYSCLR_) until GpiCreateLogColorTable switches
// the presentation space to RGB (LCOLF_RGB); then they are 0x00RRGGBB, and
// SYSCLR_ values still name the system colours.
#ifndef PM_PMGPI_H
#define PM_PMGPI_H

#include "pmctl.h"
#include "pmwin.h"

typedef const CHAR* PCCH;

// ---------------------------------------------------------------------------
// Colour indexes

#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

// System colours (WinQuerySysColor, and any colour argument)
#define SYSCLR_SHADOWHILITEBGND (-100L)
#define SYSCLR_SHADOWHILITEFGND (-99L)
#define SYSCLR_SHADOWTEXT (-98L)
#define SYSCLR_ENTRYFIELD (-97L)
#define SYSCLR_MENUDISABLEDTEXT (-96L)
#define SYSCLR_MENUHILITE (-95L)
#define SYSCLR_MENUHILITEBGND (-94L)
#define SYSCLR_PAGEBACKGROUND (-93L)
#define SYSCLR_FIELDBACKGROUND (-92L)
#define SYSCLR_BUTTONLIGHT (-91L)
#define SYSCLR_BUTTONMIDDLE (-90L)
#define SYSCLR_BUTTONDARK (-89L)
#define SYSCLR_BUTTONDEFAULT (-88L)
#define SYSCLR_TITLEBOTTOM (-87L)
#define SYSCLR_SHADOW (-86L)
#define SYSCLR_ICONTEXT (-85L)
#define SYSCLR_DIALOGBACKGROUND (-84L)
#define SYSCLR_HILITEFOREGROUND (-83L)
#define SYSCLR_HILITEBACKGROUND (-82L)
#define SYSCLR_INACTIVETITLETEXTBGND (-81L)
#define SYSCLR_ACTIVETITLETEXTBGND (-80L)
#define SYSCLR_INACTIVETITLETEXT (-79L)
#define SYSCLR_ACTIVETITLETEXT (-78L)
#define SYSCLR_OUTPUTTEXT (-77L)
#define SYSCLR_WINDOWSTATICTEXT (-76L)
#define SYSCLR_SCROLLBAR (-75L)
#define SYSCLR_BACKGROUND (-74L)
#define SYSCLR_ACTIVETITLE (-73L)
#define SYSCLR_INACTIVETITLE (-72L)
#define SYSCLR_MENU (-71L)
#define SYSCLR_WINDOW (-70L)
#define SYSCLR_WINDOWFRAME (-69L)
#define SYSCLR_MENUTEXT (-68L)
#define SYSCLR_WINDOWTEXT (-67L)
#define SYSCLR_TITLETEXT (-66L)
#define SYSCLR_ACTIVEBORDER (-65L)
#define SYSCLR_INACTIVEBORDER (-64L)
#define SYSCLR_APPWORKSPACE (-63L)
#define SYSCLR_HELPBACKGROUND (-62L)
#define SYSCLR_HELPTEXT (-61L)
#define SYSCLR_HELPHILITE (-60L)
#define SYSCLR_DISABLEDTEXT (-59L)
#define SYSCLR_CSYSCOLORS 42L

// GpiCreateLogColorTable
#define LCOL_RESET 0x0001UL
#define LCOL_REALIZABLE 0x0002UL
#define LCOL_PURECOLOR 0x0004UL
#define LCOLF_DEFAULT 0L
#define LCOLF_INDRGB 1L
#define LCOLF_CONSECRGB 2L
#define LCOLF_RGB 3L

// ---------------------------------------------------------------------------
// WinDrawText (the DT_ flags are in pmctl.h, as statics take them in their style)
// WinDrawBorder
#define DB_PATCOPY 0x0000UL
#define DB_PATINVERT 0x0001UL
#define DB_DESTINVERT 0x0002UL
#define DB_AREAMIXMODE 0x0003UL
#define DB_ROP 0x0007UL
#define DB_INTERIOR 0x0008UL
#define DB_AREAATTRS 0x0010UL
#define DB_STANDARD 0x0100UL
#define DB_DLGBORDER 0x0200UL
// A bevel: light above and to the left, dark below and to the right
// (DB_RAISED), or the other way round (DB_DEPRESSED).
#define DB_RAISED 0x0400UL
#define DB_DEPRESSED 0x0800UL

// WinDrawBitmap
#define DBM_NORMAL 0x0000UL
#define DBM_INVERT 0x0001UL
#define DBM_HALFTONE 0x0002UL
#define DBM_STRETCH 0x0004UL
#define DBM_IMAGEATTRS 0x0008UL

// WinDrawPointer
#define DP_NORMAL 0x0000UL
#define DP_HALFTONED 0x0001UL
#define DP_INVERTED 0x0002UL

// GpiBox
#define DRO_FILL 1L
#define DRO_OUTLINE 2L
#define DRO_OUTLINEFILL 3L

// GpiSetLineType
#define LINETYPE_DEFAULT 0L
#define LINETYPE_DOT 1L
#define LINETYPE_SHORTDASH 2L
#define LINETYPE_DASHDOT 3L
#define LINETYPE_DOUBLEDOT 4L
#define LINETYPE_LONGDASH 5L
#define LINETYPE_DASHDOUBLEDOT 6L
#define LINETYPE_SOLID 7L
#define LINETYPE_INVISIBLE 8L
#define LINETYPE_ALTERNATE 9L

// Results of the Gpi drawing calls
#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_HITS 2L

// GpiQueryTextBox: the corners of a string's box, relative to its start
// point on the baseline.
#define TXTBOX_TOPLEFT 0L
#define TXTBOX_BOTTOMLEFT 1L
#define TXTBOX_TOPRIGHT 2L
#define TXTBOX_BOTTOMRIGHT 3L
#define TXTBOX_CONCAT 4L
#define TXTBOX_COUNT 5L

// FONTMETRICS.fsType
#define FM_TYPE_FIXED 0x0001

#define FACESIZE 32

// The metrics of the font a presentation space draws with, in pixels.
typedef struct _FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sNominalPointSize;
    USHORT fsType;
} FONTMETRICS, *PFONTMETRICS;

typedef struct _BITMAPINFOHEADER {
    ULONG cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER;

PM_BEGIN_DECLS

// ---------------------------------------------------------------------------
// Painting a window

// Hands out a presentation space for painting the invalid region of the
// window, which it validates; prclUpdate receives the region's bounds.
PMAPI HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclUpdate);
PMAPI BOOL WinEndPaint(HPS hps);
// A presentation space for drawing in a window outside WM_PAINT, clipped to
// what of it is visible.
PMAPI HPS WinGetPS(HWND hwnd);
PMAPI BOOL WinReleasePS(HPS hps);

PMAPI BOOL WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
// The bounds of the window's invalid region; FALSE when nothing is invalid.
PMAPI BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
// Paints the window and its descendants now, where they are invalid.
PMAPI BOOL WinUpdateWindow(HWND hwnd);

// ---------------------------------------------------------------------------
// The window manager's drawing calls

PMAPI BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
// Draws one line of text in the rectangle and answers how many characters
// of it were drawn: the text ends at a line feed or carriage return, and
// with DT_WORDBREAK after the last word that fits. cchText -1: up to the
// terminating zero. With DT_QUERYEXTENT nothing is drawn and prcl receives
// the box the text would fill.
PMAPI LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                       ULONG flCmd);
PMAPI BOOL WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd);
// pwrcSrc: the part of the bitmap (NULL: all of it); pptlDst: the lower left
// corner, or with DBM_STRETCH a PRECTL to fill.
PMAPI BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack,
                         ULONG fl);
PMAPI BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
PMAPI LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);

// Icons from a module's resources (RT_POINTER).
PMAPI HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
PMAPI BOOL WinDestroyPointer(HPOINTER hptr);

// ---------------------------------------------------------------------------
// Gpi

PMAPI BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                                  PLONG alTable);
// The RGB value that a colour of the presentation space stands for.
PMAPI LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColor);
PMAPI BOOL GpiSetColor(HPS hps, LONG lColor);
PMAPI LONG GpiQueryColor(HPS hps);
PMAPI BOOL GpiSetBackColor(HPS hps, LONG lColor);
PMAPI LONG GpiQueryBackColor(HPS hps);
PMAPI BOOL GpiSetLineType(HPS hps, LONG lLineType);
PMAPI BOOL GpiMove(HPS hps, PPOINTL pptlPoint);
PMAPI BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
PMAPI LONG GpiLine(HPS hps, PPOINTL pptlEndPoint);
PMAPI LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);
PMAPI LONG GpiSetPel(HPS hps, PPOINTL pptlPoint);
PMAPI BOOL GpiErase(HPS hps);
PMAPI LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString);
PMAPI LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCCH pchString);
PMAPI BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
PMAPI BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints);

PMAPI HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG ulId, LONG lWidth, LONG lHeight);
PMAPI BOOL GpiDeleteBitmap(HBITMAP hbm);
PMAPI BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);

PM_END_DECLS

#endif
