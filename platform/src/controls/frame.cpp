// The frame window (WC_FRAME) and WinCreateStdWindow.
//
// A frame owns its decorations as child windows with the FID_ ids: system
// menu, title bar, minimise/maximise buttons and menu bar. The client window
// (FID_CLIENT) fills the rest, inside the border.
#include <unistd.h>

#include <algorithm>
#include <array>

#include "controls/frame.h"
#include "controls/menu.h"
#include "core/builtin.h"
#include "core/desktop.h"
#include "core/metrics.h"
#include "pmdlg.h"

namespace pm::controls {

using core::desktop;
using core::Window;

namespace {

// The ids are the SC_ commands that sysCommand() switches on, so an item added here needs a case
// there: its default does nothing.
constexpr std::array<MENUITEMDEF, 6> kSystemMenuItems{{
    {"~Restore", SC_RESTORE, MIS_TEXT | MIS_SYSCOMMAND, 0, nullptr, 0},
    {"~Move", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND, 0, nullptr, 0},
    {"~Size", SC_SIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, nullptr, 0},
    {"Mi~nimize", SC_MINIMIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, nullptr, 0},
    {"Ma~ximize", SC_MAXIMIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, nullptr, 0},
    {"~Close", SC_CLOSE, MIS_TEXT | MIS_SYSCOMMAND, 0, nullptr, 0},
}};
// The pull-down's length comes from the array itself, so adding an item above needs no count
// changed here.
constexpr MENUITEMDEF kSystemMenuRoot[] = {
    {"", 0x8007, MIS_SUBMENU | MIS_SYSCOMMAND, 0, kSystemMenuItems.data(), kSystemMenuItems.size()}};
constexpr MENUTEMPLATEDEF kSystemMenu{FID_SYSMENU, kSystemMenuRoot, 1};

constexpr MENUITEMDEF kMinItem[] = {{"", SC_MINIMIZE, MIS_SYSCOMMAND, 0, nullptr, 0}};
constexpr MENUITEMDEF kMaxItem[] = {{"", SC_MAXIMIZE, MIS_SYSCOMMAND, 0, nullptr, 0}};
constexpr MENUITEMDEF kMinMaxItems[] = {{"", SC_MINIMIZE, MIS_SYSCOMMAND, 0, nullptr, 0},
                                        {"", SC_MAXIMIZE, MIS_SYSCOMMAND, 0, nullptr, 0}};
// The last number is the length of the item array, written by hand, so it must change with the
// array. All three templates use FID_MINMAX, so layoutFrame() finds the buttons under one id
// whichever set was chosen.
constexpr MENUTEMPLATEDEF kMinButton{FID_MINMAX, kMinItem, 1};
constexpr MENUTEMPLATEDEF kMaxButton{FID_MINMAX, kMaxItem, 1};
constexpr MENUTEMPLATEDEF kMinMaxButtons{FID_MINMAX, kMinMaxItems, 2};

// Looks through the frame's direct children in order and answers the first with this id. Handles
// that the desktop no longer knows are skipped.
HWND child(const Window& frame, ULONG id) {
    for (HWND c : frame.children) {
        Window* w = desktop().find(c);
        if (w != nullptr && w->id == id) {
            return c;
        }
    }
    return NULLHANDLE;
}

// Ignores NULLHANDLE, so layoutFrame() can pass a child that the frame does not have. Sizes below
// zero become 0: a frame of width 0 with border b would otherwise ask for a client of width -2b.
void place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
    if (hwnd != NULLHANDLE) {
        WinSetWindowPos(hwnd, NULLHANDLE, x, y, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0),
                        SWP_MOVE | SWP_SIZE);
    }
}

// The frame is both parent and owner, so what a control tells its owner arrives in frameProc().
// The size starts at zero, as layoutFrame() places the control later, and the handle is dropped
// because later code finds the control by its id.
void createControl(HWND frame, PCSZ cls, ULONG style, ULONG id, PCSZ text, const void* ctlData) {
    WinCreateWindow(frame, cls, text, style | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, id,
                    const_cast<void*>(ctlData), nullptr);
}

void createFrameControls(HWND hwnd, const FRAMECDATA& fcd) {
    Window* frame = desktop().find(hwnd);
    if (frame == nullptr) {
        return;
    }
    ULONG fl = fcd.flCreateFlags;
    // A copy, so that the text passed to the title bar does not depend on the window record while
    // the system menu is being created.
    std::string title = frame->text;
    if (fl & FCF_SYSMENU) {
        createControl(hwnd, WC_MENU, MS_TITLEBUTTON, FID_SYSMENU, nullptr, &kSystemMenu);
        // A size border may come from the style or from the create flag, the same pair that
        // borderWidth() accepts.
        if (!(frame->style & FS_SIZEBORDER) && !(fl & FCF_SIZEBORDER)) {
            // Only a size border makes a frame sizable: its Size shows so.
            WinSendMsg(WinWindowFromID(hwnd, FID_SYSMENU), MM_SETITEMATTR, MPFROM2SHORT(SC_SIZE, TRUE),
                       MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
        }
    }
    if (fl & FCF_TITLEBAR) {
        createControl(hwnd, WC_TITLEBAR, 0, FID_TITLEBAR, title.c_str(), nullptr);
    }
    if (fl & (FCF_MINBUTTON | FCF_MAXBUTTON)) {
        // FCF_MINMAX is both button bits together, hence the comparison with ==. With only one bit
        // set, a missing FCF_MINBUTTON means it must be FCF_MAXBUTTON, since the test above let
        // one of them through.
        const MENUTEMPLATEDEF* buttons = (fl & FCF_MINMAX) == FCF_MINMAX ? &kMinMaxButtons
                                         : (fl & FCF_MINBUTTON)          ? &kMinButton
                                                                         : &kMaxButton;
        createControl(hwnd, WC_MENU, MS_TITLEBUTTON, FID_MINMAX, nullptr, buttons);
    }
    if (fl & FCF_MENU) {
        // The menu is looked up under the frame's own resource id. If there is none, the menu bar
        // is still requested, with null data.
        const PMRESOURCE* menu = PmFindResource(fcd.hmodResources, RT_MENU, fcd.idResources);
        createControl(hwnd, WC_MENU, MS_ACTIONBAR, FID_MENU, nullptr, menu != nullptr ? menu->pv : nullptr);
    }
}

// Sends rather than posts, so the client's answer becomes the frame's own. Without a client the
// answer is 0.
MRESULT passToClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    return client != NULLHANDLE ? WinSendMsg(client, msg, mp1, mp2) : nullptr;
}

MRESULT sysCommand(HWND hwnd, USHORT command, bool byPointer) {
    switch (command) {
        case SC_MOVE:
        case SC_SIZE:
            trackFrame(hwnd, command == SC_SIZE, byPointer);
            return nullptr;
        case SC_CLOSE: {
            HWND client = WinWindowFromID(hwnd, FID_CLIENT);
            // Posted, not sent, so this handler has returned before anyone acts on WM_CLOSE, which
            // may destroy the frame. The client gets it first so that the program decides; a frame
            // without a client gets it itself.
            WinPostMsg(client != NULLHANDLE ? client : hwnd, WM_CLOSE, nullptr, nullptr);
            return nullptr;
        }
        case SC_MINIMIZE:
            // The zero position and size are ignored, because neither SWP_MOVE nor SWP_SIZE is
            // given. Unlike maximising and restoring, minimising does not ask for activation.
            WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
            return nullptr;
        case SC_MAXIMIZE:
            WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ACTIVATE);
            return nullptr;
        case SC_RESTORE:
            WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE);
            return nullptr;
        default:
            return nullptr;
    }
}

MRESULT setText(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // The default procedure must run first: the title bar is then given frame->text as it stands
    // afterwards, not the text in wp.
    MRESULT result = WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
    const auto* wp = static_cast<const WNDPARAMS*>(mp1);
    if (wp != nullptr && (wp->fsStatus & WPM_TEXT)) {
        if (HWND title = WinWindowFromID(hwnd, FID_TITLEBAR)) {
            Window* frame = desktop().find(hwnd);
            WinSetWindowText(title, frame != nullptr ? frame->text.c_str() : "");
        }
    }
    return result;
}

MRESULT EXPENTRY frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            FrameState state;
            // The data belongs to the creator and may live only as long as the create call, as the
            // local fcd in WinCreateStdWindow does, so the values are copied into the state. A
            // frame created without it gets a default state and no controls.
            if (const auto* fcd = static_cast<const FRAMECDATA*>(mp1)) {
                state.createFlags = fcd->flCreateFlags;
                state.hmodResources = fcd->hmodResources;
                state.idResources = fcd->idResources;
                if (Window* w = desktop().find(hwnd)) {
                    // The state is attached before the controls are created, so that a call to
                    // frameState() or layoutFrame() in the meantime already sees the create flags.
                    w->control = std::make_unique<FrameState>(state);
                }
                createFrameControls(hwnd, *fcd);
            } else if (Window* w = desktop().find(hwnd)) {
                w->control = std::make_unique<FrameState>(state);
            }
            return nullptr;
        }
        case WM_SIZE:
            layoutFrame(hwnd);
            return nullptr;
        case WM_COMMAND:
        case WM_CONTROL:
            return passToClient(hwnd, msg, mp1, mp2);
        case WM_CHAR:
            // Keys that no window of the frame used: the menu bar may start on them.
            if (HWND bar = WinWindowFromID(hwnd, FID_MENU);
                bar != NULLHANDLE && offerFrameKey(bar, mp1, mp2)) {
                return MRFROMSHORT(TRUE);
            }
            // Tried after the menu bar, so a key that the bar takes does not open the system menu
            // as well.
            if (offerSystemMenuKey(hwnd, mp1, mp2)) {
                return MRFROMSHORT(TRUE);
            }
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        case WM_SYSCOMMAND:
            return sysCommand(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp2) != FALSE);
        case WM_SETWINDOWPARAMS:
            return setText(hwnd, mp1, mp2);
        case WM_MINMAXFRAME:
            return nullptr;
        case WM_PAINT:
            paintFrame(hwnd);
            return nullptr;
        case WM_ACTIVATE:
            // The title bar shows whether the frame is active.
            if (HWND title = WinWindowFromID(hwnd, FID_TITLEBAR)) {
                WinInvalidateRect(title, nullptr, FALSE);
            }
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY titleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The title bar shows its text; the presenters move the frame when it is dragged.
    if (msg == WM_PAINT) {
        paintTitleBar(hwnd);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

const core::BuiltinClass kFrameClass{WC_FRAME, frameProc, CS_FRAME | CS_CLIPCHILDREN,
                                     core::kBuiltinWindowWords};
const core::BuiltinClass kTitleBarClass{WC_TITLEBAR, titleBarProc, CS_CLIPSIBLINGS | CS_PARENTCLIP,
                                        core::kBuiltinWindowWords};

}  // namespace

// The first match wins: a frame with both FCF_SIZEBORDER and FCF_BORDER gets kSizeBorder. Both
// sources are checked because a frame made directly through WinCreateWindow may carry only the
// style.
LONG borderWidth(ULONG frameStyle, ULONG createFlags) {
    if ((createFlags & FCF_SIZEBORDER) || (frameStyle & FS_SIZEBORDER)) {
        return core::kSizeBorder;
    }
    if ((createFlags & FCF_DLGBORDER) || (frameStyle & FS_DLGBORDER)) {
        return core::kDialogBorder;
    }
    if ((createFlags & FCF_BORDER) || (frameStyle & FS_BORDER)) {
        return core::kThinBorder;
    }
    return 0;
}

// Works from the flags alone, while layoutFrame() goes by the children that exist, so a change to
// the heights in one must be made in the other. The title bar row counts once however many of its
// parts are present: FCF_BORDER, FCF_TITLEBAR and FCF_MENU together give a top of kThinBorder +
// kTitleBarHeight + kMenuHeight.
FrameInsets frameInsets(ULONG frameStyle, ULONG createFlags) {
    const LONG b = borderWidth(frameStyle, createFlags);
    FrameInsets insets{b, b, b, b};
    if (createFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON)) {
        insets.top += core::kTitleBarHeight;
    }
    if (createFlags & FCF_MENU) {
        insets.top += core::kMenuHeight;
    }
    return insets;
}

// Places the children from the top edge down, with y counting upwards from the bottom; left, right
// and top shrink to the space still free. Without a state the border follows the style alone.
void layoutFrame(HWND hwnd) {
    Window* frame = desktop().find(hwnd);
    if (frame == nullptr) {
        return;
    }
    auto* state = frame->controlAs<FrameState>();
    LONG b = borderWidth(frame->style, state != nullptr ? state->createFlags : 0);
    LONG cx = frame->cx;
    LONG cy = frame->cy;
    HWND sysMenu = child(*frame, FID_SYSMENU);
    HWND title = child(*frame, FID_TITLEBAR);
    HWND minMax = child(*frame, FID_MINMAX);
    HWND menu = child(*frame, FID_MENU);
    HWND client = child(*frame, FID_CLIENT);

    LONG th = (sysMenu || title || minMax) ? core::kTitleBarHeight : 0;
    LONG top = cy - b;  // the inner top edge
    LONG left = b;
    LONG right = cx - b;
    if (sysMenu) {
        place(sysMenu, left, top - th, th, th);
        left += th;
    }
    if (minMax) {
        // The number of buttons comes from the create flags, and each is a square of the title
        // bar's height.
        LONG buttons = state != nullptr && (state->createFlags & FCF_MINMAX) == FCF_MINMAX ? 2 : 1;
        place(minMax, right - buttons * th, top - th, buttons * th, th);
        right -= buttons * th;
    }
    // The title takes what is left of its row. If cx were 200, b 4 and th 20, with a system menu
    // and two buttons, left would be 24 and right 156, so the title would be 132 wide.
    place(title, left, top - th, right - left, th);
    top -= th;
    if (menu) {
        // Uses b and cx, since left and right were narrowed for the title row and the menu bar
        // spans the full inner width.
        place(menu, b, top - core::kMenuHeight, cx - 2 * b, core::kMenuHeight);
        top -= core::kMenuHeight;
    }
    place(client, b, b, cx - 2 * b, top - b);
}

bool offerSystemMenuKey(HWND frame, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    // Compared for equality below, so an extra modifier rules the key out: Ctrl+Alt+Space does not
    // open the menu.
    const USHORT modifiers = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    const bool virtualKey = (flags & KC_VIRTUALKEY) != 0;
    // Space can arrive as a virtual key or as a plain character, so both forms are recognised.
    const bool space =
        virtualKey ? SHORT2FROMMP(mp2) == VK_SPACE : (flags & KC_CHAR) && SHORT1FROMMP(mp2) == ' ';
    const bool esc = virtualKey && SHORT2FROMMP(mp2) == VK_ESC;
    // Alt+Space, or Shift+Esc where a window manager keeps Alt+Space for its own menu.
    if ((flags & KC_KEYUP) || !((space && modifiers == KC_ALT) || (esc && modifiers == KC_SHIFT))) {
        return false;
    }
    HWND sysMenu = WinWindowFromID(frame, FID_SYSMENU);
    return sysMenu != NULLHANDLE && openSystemMenuByKeys(sysMenu);
}

// The window owns the state, so the pointer must not be kept beyond the window's life. It is null
// for an unknown handle.
FrameState* frameState(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    return w == nullptr ? nullptr : w->controlAs<FrameState>();
}

}  // namespace pm::controls

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
    ULONG fl = pflCreateFlags != nullptr ? *pflCreateFlags : 0;
    FRAMECDATA fcd{};
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = fl;
    fcd.hmodResources = hmod;
    fcd.idResources = idResources;

    struct FlagStyle {
        ULONG flag;
        ULONG style;
    };
    // Only flags with a matching frame style are listed. Others, such as FCF_TITLEBAR and
    // FCF_MENU, reach the frame through fcd alone.
    constexpr FlagStyle kStyles[] = {
        {FCF_TASKLIST, FS_TASKLIST},
        {FCF_SIZEBORDER, FS_SIZEBORDER},
        {FCF_DLGBORDER, FS_DLGBORDER},
        {FCF_BORDER, FS_BORDER},
        {FCF_SCREENALIGN, FS_SCREENALIGN},
        {FCF_NOMOVEWITHOWNER, FS_NOMOVEWITHOWNER},
        {FCF_ICON, FS_ICON},
        {FCF_SHELLPOSITION, FS_SHELLPOSITION},
        {FCF_SYSMODAL, FS_SYSMODAL},
        {FCF_MOUSEALIGN, FS_MOUSEALIGN},
    };
    // WS_VISIBLE is held back so that the frame appears only at the end, once its controls, client
    // and layout are in place.
    ULONG frameStyle = flStyle & ~WS_VISIBLE;
    for (const FlagStyle& fs : kStyles) {
        if (fl & fs.flag) {
            frameStyle |= fs.style;
        }
    }
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, frameStyle, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                                 idResources, &fcd, nullptr);
    // Cleared before the failure check, so the caller reads NULLHANDLE whenever no client gets
    // created.
    if (phwndClient != nullptr) {
        *phwndClient = NULLHANDLE;
    }
    if (frame == NULLHANDLE) {
        return NULLHANDLE;
    }
    if (auto* state = pm::controls::frameState(frame)) {
        state->iconId = (fl & FCF_ICON) ? idResources : 0;
        pm::core::desktop().noteIcon(frame, hmod, state->iconId);
    }
    // A null or empty class name means a frame without a client. If creating the client fails, the
    // frame is still returned.
    if (pszClientClass != nullptr && *pszClientClass != '\0') {
        HWND client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, 0, 0,
                                      frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (phwndClient != nullptr) {
            *phwndClient = client;
        }
    }
    if (fl & FCF_TASKLIST) {
        pm::core::SwitchItem item;
        item.hwnd = frame;
        item.pid = static_cast<PID>(getpid());
        item.title = pszTitle != nullptr ? pszTitle : "";
        pm::core::desktop().addSwitchItem(item);
    }
    if (fl & FCF_SHELLPOSITION) {
        LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        LONG sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        // Leaves an eighth of the screen free on every side: on 1600 by 1200 the frame stands at
        // 200, 150 and measures 1200 by 900.
        WinSetWindowPos(frame, NULLHANDLE, sx / 8, sy / 8, sx * 3 / 4, sy * 3 / 4, SWP_MOVE | SWP_SIZE);
    }
    // Called directly because without FCF_SHELLPOSITION nothing above has sized the frame, and the
    // client was created after the controls with a size of zero.
    pm::controls::layoutFrame(frame);
    if (flStyle & WS_VISIBLE) {
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE);
    }
    return frame;
}
