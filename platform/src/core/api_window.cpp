// The window calls of the API: classes, creation and destruction, the window
// tree, text and window words.
#include <algorithm>
#include <cstring>

#include "core/desktop.h"
#include "core/lifecycle.h"
#include "core/paint.h"

using pm::core::desktop;
using pm::core::Window;

namespace {

Window* windowOf(HWND hwnd) {
    return desktop().find(hwnd);
}

// The bytes of a window word, or null when index and size don't fit.
BYTE* wordAt(Window& w, LONG index, size_t size) {
    // The sign is tested before the cast, which would turn a negative index into a huge offset.
    // With 8 bytes of words, a 4-byte value fits at index 4 (4 + 4 = 8) but not at index 5. Named
    // words such as QWL_STYLE have to be picked out by the callers first.
    if (index < 0 || static_cast<size_t>(index) + size > w.words.size()) {
        return nullptr;
    }
    // The index need not be aligned for the value's type, which is why the callers copy with
    // memcpy instead of casting this pointer.
    return w.words.data() + index;
}

}  // namespace

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    if (hab == NULLHANDLE || pszClassName == nullptr) {
        return FALSE;
    }
    return desktop().registerClass(pszClassName, pfnWndProc, flStyle, cbWindowData) ? TRUE : FALSE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
    pm::core::CreateParams params;
    params.parent = hwndParent;
    params.className = pszClass;
    params.text = pszName;
    params.style = flStyle;
    params.x = x;
    params.y = y;
    params.cx = cx;
    params.cy = cy;
    params.owner = hwndOwner;
    params.insertBehind = hwndInsertBehind;
    params.id = id;
    params.ctlData = pCtlData;
    params.presParams = pPresParams;
    return pm::core::createWindow(params);
}

BOOL WinDestroyWindow(HWND hwnd) {
    return pm::core::destroyWindow(hwnd) ? TRUE : FALSE;
}

// The caller has to keep the returned procedure if it wants to pass messages on to it. When the
// window or pfnwp is refused, nullptr comes back and the window keeps its procedure.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || pfnwp == nullptr) {
        return nullptr;
    }
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    Window* w = desktop().resolve(hwnd);
    if (w == nullptr) {
        return NULLHANDLE;
    }
    auto& d = desktop();
    // Children are kept topmost first, so +1 is the sibling just below and -1 the one just above.
    // For children A, B, C, the next of B is C; the next of C would be index 3, equal to the size,
    // and gives NULLHANDLE.
    auto siblingAt = [&](int delta) -> HWND {
        Window* parent = d.resolve(w->parent);
        if (parent == nullptr) {
            return NULLHANDLE;
        }
        auto& s = parent->children;
        auto it = std::find(s.begin(), s.end(), hwnd);
        if (it == s.end()) {
            return NULLHANDLE;
        }
        // Stays signed until the range check is done, as the predecessor of the first child has
        // index -1.
        auto index = (it - s.begin()) + delta;
        return index < 0 || index >= static_cast<long>(s.size()) ? NULLHANDLE : s[static_cast<size_t>(index)];
    };
    switch (cmd) {
        case QW_NEXT:
            return siblingAt(1);
        case QW_PREV:
            return siblingAt(-1);
        case QW_TOP:
            return w->children.empty() ? NULLHANDLE : w->children.front();
        case QW_BOTTOM:
            return w->children.empty() ? NULLHANDLE : w->children.back();
        case QW_OWNER:
            return w->owner;
        case QW_PARENT:
            return w->parent;
        case QW_FRAMEOWNER:
            // Goes from the owner, which may be a control deep in a tree, to the top-level window
            // that d.topLevelOf finds for it.
            return w->owner == NULLHANDLE ? NULLHANDLE : d.topLevelOf(w->owner);
        default:
            return NULLHANDLE;
    }
}

// Looks at direct children only, topmost first, so among siblings that share an id the topmost
// wins.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    Window* parent = desktop().resolve(hwndParent);
    if (parent == nullptr) {
        return NULLHANDLE;
    }
    for (HWND child : parent->children) {
        Window* c = windowOf(child);
        if (c != nullptr && c->id == id) {
            return child;
        }
    }
    return NULLHANDLE;
}

// The anchor block is not kept in the window but found through its message queue; if that queue is
// gone, the answer is NULLHANDLE.
HAB WinQueryAnchorBlock(HWND hwnd) {
    Window* w = desktop().resolve(hwnd);
    if (w == nullptr) {
        return NULLHANDLE;
    }
    if (w->hmq == NULLHANDLE) {
        return desktop().habOfThread();  // the desktop belongs to every thread
    }
    auto* queue = desktop().queue(w->hmq);
    return queue == nullptr ? NULLHANDLE : queue->hab();
}

BOOL WinIsWindow(HAB, HWND hwnd) {
    return windowOf(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
    return hwnd != hwndParent && desktop().isAncestor(hwndParent, hwnd) ? TRUE : FALSE;
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
    Window* w = windowOf(hwnd);
    Window* parent = desktop().resolve(hwndNewParent);
    // Refusing a parent that lies below hwnd keeps the tree free of cycles.
    if (w == nullptr || parent == nullptr || desktop().isAncestor(hwnd, parent->hwnd)) {
        return FALSE;
    }
    // The listener hears only of top-level windows, so it is told just when the move crosses that
    // border. A window leaving the desktop is reported before the tree changes, one arriving there
    // after it has its new parent and place.
    bool wasTop = w->parent == HWND_DESKTOP;
    bool isTop = parent->hwnd == HWND_DESKTOP;
    if (wasTop && !isTop) {
        if (auto* p = desktop().listener()) {
            p->windowDestroyed(hwnd);  // no longer a window of the presenter's
        }
    }
    // The old parent's list has to be cleaned while w->parent still names it. placeInZOrder is
    // given only the window, so the new parent must be set before that call.
    if (Window* old = desktop().resolve(w->parent)) {
        std::erase(old->children, hwnd);
    }
    w->parent = parent->hwnd;
    pm::core::placeInZOrder(*w, HWND_TOP);
    if (isTop && !wasTop) {
        if (auto* p = desktop().listener()) {
            p->windowCreated(hwnd);
        }
    }
    return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    // The desktop as owner is stored as no owner, so QW_OWNER then answers NULLHANDLE.
    w->owner = hwndNewOwner == HWND_DESKTOP ? NULLHANDLE : hwndNewOwner;
    return TRUE;
}

// cchMax counts the terminator: a name of 8 characters with cchMax 5 yields 4 characters and
// returns 4.
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || pch == nullptr || cchMax <= 0) {
        return 0;
    }
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(pch, w->cls->name.data(), n);
    pch[n] = '\0';
    return static_cast<LONG>(n);
}

HWND WinQueryDesktopWindow(HAB, ULONG) {
    return HWND_DESKTOP;
}

// --- text: through WM_QUERYWINDOWPARAMS and WM_SETWINDOWPARAMS, so that a
// control may keep its text its own way -------------------------------------------

LONG WinQueryWindowTextLength(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return 0;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    // The window's procedure writes the length into wp; if it leaves the query unanswered, the
    // length stays 0.
    desktop().callWindowProc(*w, WM_QUERYWINDOWPARAMS, &wp, nullptr);
    return static_cast<LONG>(wp.cchText);
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
    Window* w = windowOf(hwnd);
    if (pchBuffer == nullptr || cchBufferMax <= 0) {
        return 0;
    }
    // Emptied before the window is checked, so a caller with a bad handle still reads a valid,
    // empty string.
    pchBuffer[0] = '\0';
    if (w == nullptr) {
        return 0;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    // On the way in, cchText is the size of the buffer.
    wp.cchText = static_cast<ULONG>(cchBufferMax);
    wp.pszText = pchBuffer;
    desktop().callWindowProc(*w, WM_QUERYWINDOWPARAMS, &wp, nullptr);
    // The procedure may be the program's own, so the end is forced here and the length is counted
    // from the buffer, not taken from cchText.
    pchBuffer[cchBufferMax - 1] = '\0';
    return static_cast<LONG>(strnlen(pchBuffer, static_cast<size_t>(cchBufferMax)));
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.pszText = const_cast<PSZ>(pszText != nullptr ? pszText : "");
    wp.cchText = static_cast<ULONG>(std::strlen(wp.pszText));
    BOOL done = desktop().callWindowProc(*w, WM_SETWINDOWPARAMS, &wp, nullptr) != nullptr ? TRUE : FALSE;
    // The procedure may have destroyed the window during the call, so the old pointer must not be
    // used; it is looked up again.
    if ((w = windowOf(hwnd)) != nullptr) {
        pm::core::invalidate(*w, nullptr, false);
    }
    return done;
}

// --- window words ------------------------------------------------------------------

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (index == QWL_STYLE) {
        return w->style;
    }
    if (index == QWL_HMQ) {
        return w->hmq;
    }
    ULONG value = 0;
    if (BYTE* p = wordAt(*w, index, sizeof value)) {
        std::memcpy(&value, p, sizeof value);
    }
    return value;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (index == QWL_STYLE) {
        ULONG was = w->style;
        // Has to be taken before the style is overwritten, since placementChanged needs the state
        // from before the change.
        const pm::core::Placement before = pm::core::placementOf(*w);
        w->style = ul;
        // A window shown or hidden by its style bit alone is painted and told
        // to the host as one shown or hidden by its placement.
        if ((was ^ ul) & WS_VISIBLE) {
            pm::core::placementChanged(*w, before, false);
            desktop().notePlacement(hwnd, (ul & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE);
        }
        return TRUE;
    }
    BYTE* p = wordAt(*w, index, sizeof ul);
    if (p == nullptr) {
        return FALSE;
    }
    std::memcpy(p, &ul, sizeof ul);
    return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (index == QWS_ID) {
        // Only the low 16 bits of the id are returned, while WinWindowFromID compares the whole
        // id.
        return static_cast<USHORT>(w->id);
    }
    USHORT value = 0;
    if (BYTE* p = wordAt(*w, index, sizeof value)) {
        std::memcpy(&value, p, sizeof value);
    }
    return value;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    BYTE* p = wordAt(*w, index, sizeof us);
    if (p == nullptr) {
        return FALSE;
    }
    std::memcpy(p, &us, sizeof us);
    return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    // After subclassing, this is the new procedure, not the one from the class.
    if (index == QWP_PFNWP) {
        return reinterpret_cast<PVOID>(w->proc);
    }
    PVOID value = nullptr;
    if (BYTE* p = wordAt(*w, index, sizeof value)) {
        std::memcpy(&value, p, sizeof value);
    }
    return value;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID ptr) {
    Window* w = windowOf(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (index == QWP_PFNWP) {
        w->proc = reinterpret_cast<PFNWP>(ptr);
        return TRUE;
    }
    // A pointer needs sizeof ptr bytes of window words: where that is 8, a class with 8 bytes has
    // room for one, at index 0 only.
    BYTE* p = wordAt(*w, index, sizeof ptr);
    if (p == nullptr) {
        return FALSE;
    }
    std::memcpy(p, &ptr, sizeof ptr);
    return TRUE;
}

// Bits outside flMask keep their value: 1100 with mask 0110 and data 0010 becomes 1000 | 0010 =
// 1010. Because it writes through WinSetWindowULong, flipping WS_VISIBLE in QWL_STYLE here also
// shows or hides the window.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    ULONG value = WinQueryWindowULong(hwnd, index);
    return WinSetWindowULong(hwnd, index, (value & ~flMask) | (flData & flMask));
}
