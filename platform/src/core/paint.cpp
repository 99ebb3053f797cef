/*
 * Tracks which areas of windows need painting and finds the next window due for WM_PAINT. Areas
 * are marked by invalidate and unmarked by validate; nextWindowToPaint and updateWindow read what
 * is left. Code that moves, sizes, shows or hides a window takes a placementOf snapshot first and
 * passes it to placementChanged afterwards, while windowLeaving has to run before the window is
 * hidden or unlinked. Rectangles travel down the tree by being shifted into each child's
 * coordinates.
 */
#include "core/paint.h"

#include <thread>

#include "core/desktop.h"

namespace pm::core {

using graphics::Rect;
using graphics::Region;

namespace {

Window* parentOf(const Window& window) {
    if (window.parent == HWND_DESKTOP || window.parent == NULLHANDLE) {
        return nullptr;
    }
    return desktop().find(window.parent);
}

Rect ownRect(const Window& window) {
    return Rect{0, 0, window.cx, window.cy};
}

// Reaches hidden children too, so that no old area is left over when the subtree is shown again.
void clearSubtree(Window& window) {
    window.invalid.clear();
    window.paintDue.clear();
    for (HWND c : window.children) {
        if (Window* child = desktop().find(c)) {
            clearSubtree(*child);
        }
    }
}

// Searches depth first, the window itself before its children. A hidden window cuts off its whole
// subtree, but one that belongs to another thread or fails the filter is only passed over: its
// children are still searched.
Window* firstToPaint(Window& window, std::thread::id thread, HWND filter) {
    if (!window.hasStyle(WS_VISIBLE)) {
        return nullptr;
    }
    if (window.thread == thread && !window.invalid.empty() &&
        (filter == NULLHANDLE || filter == window.hwnd)) {
        return &window;
    }
    // Children in z-order are frontmost first; paint the ones behind first.
    for (auto it = window.children.rbegin(); it != window.children.rend(); ++it) {
        if (Window* child = desktop().find(*it)) {
            if (Window* found = firstToPaint(*child, thread, filter)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

bool isShowing(const Window& window) {
    const Window* w = &window;
    for (;;) {
        if (!w->hasStyle(WS_VISIBLE)) {
            return false;
        }
        // Only a top-level window is tested for WS_MINIMIZED; on a child the style does not count
        // here.
        if (w->parent == HWND_DESKTOP) {
            return !w->hasStyle(WS_MINIMIZED);
        }
        w = desktop().find(w->parent);
        if (w == nullptr) {
            return false;  // under the object window, or an orphan
        }
    }
}

Rect paintArea(const Window& window) {
    if (window.hasStyle(WS_PARENTCLIP)) {
        if (Window* parent = parentOf(window)) {
            // The parent's rectangle seen from the window: at 10, 20 in a parent of 100 by 80, the
            // area runs from -10, -20 to 90, 60.
            return Rect{-window.x, -window.y, parent->cx - window.x, parent->cy - window.y};
        }
    }
    return ownRect(window);
}

void invalidate(Window& window, const Rect* rect, bool includeChildren) {
    if (!isShowing(window)) {
        return;
    }
    // A given rectangle is cut to the paint area, which WS_PARENTCLIP can make larger than the
    // window. Without one, just the window's own rectangle is marked.
    Rect r = rect != nullptr ? graphics::intersect(*rect, paintArea(window)) : ownRect(window);
    if (r.empty()) {
        return;
    }
    window.invalid.add(r);
    desktop().presenter().invalidated(window.hwnd, RECTL{r.x0, r.y0, r.x1, r.y1});
    if (includeChildren || !window.hasStyle(WS_CLIPCHILDREN)) {
        for (HWND c : window.children) {
            Window* child = desktop().find(c);
            if (child == nullptr || !child->hasStyle(WS_VISIBLE)) {
                continue;
            }
            // For a child at 30, 10, the area 0, 0 to 50, 50 becomes -30, -10 to 20, 40; the
            // nested call then cuts it to the child's paint area and stops if nothing remains.
            Rect inChild = r.offset(-child->x, -child->y);
            invalidate(*child, &inChild, includeChildren);
        }
    }
}

// Works on hidden windows as well, and WS_CLIPCHILDREN plays no part: includeChildren alone
// decides. A null rectangle is passed down as null, so descendants are cleared completely, even
// where they reach outside their parent.
void validate(Window& window, const Rect* rect, bool includeChildren) {
    if (rect == nullptr) {
        window.invalid.clear();
        window.paintDue.clear();
    } else {
        window.invalid.subtract(*rect);
        window.paintDue.subtract(*rect);
    }
    if (includeChildren) {
        for (HWND c : window.children) {
            if (Window* child = desktop().find(c)) {
                Rect inChild = rect != nullptr ? rect->offset(-child->x, -child->y) : Rect{};
                validate(*child, rect != nullptr ? &inChild : nullptr, true);
            }
        }
    }
}

HWND nextWindowToPaint(HWND hwndFilter) {
    Window& top = desktop().desktopWindow();
    auto thread = std::this_thread::get_id();
    for (auto it = top.children.rbegin(); it != top.children.rend(); ++it) {
        Window* w = desktop().find(*it);
        if (w == nullptr || w->hasStyle(WS_MINIMIZED)) {
            continue;
        }
        if (Window* found = firstToPaint(*w, thread, hwndFilter)) {
            return found->hwnd;
        }
    }
    return NULLHANDLE;
}

void updateWindow(HWND hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr || !isShowing(*w)) {
        return;
    }
    if (!w->invalid.empty()) {
        desktop().callWindowProc(*w, WM_PAINT, nullptr, nullptr);
    }
    // The window procedure may have destroyed the window during WM_PAINT, so the old pointer must
    // not be used.
    if ((w = desktop().find(hwnd)) == nullptr) {
        return;
    }
    // A copy, back to front, because the procedures called in the loop may change the child list.
    // A handle that has gone by its turn is not found and is skipped.
    std::vector<HWND> children(w->children.rbegin(), w->children.rend());
    for (HWND c : children) {
        updateWindow(c);
    }
}

POINTL originInTopLevel(const Window& window) {
    POINTL origin{0, 0};
    const Window* w = &window;
    // The top-level window's own position is left out: a window at 5, 5 in a child at 10, 20 of
    // the frame gives 15, 25.
    while (w->parent != HWND_DESKTOP) {
        origin.x += w->x;
        origin.y += w->y;
        w = desktop().find(w->parent);
        if (w == nullptr) {
            break;
        }
    }
    return origin;
}

Region visibleRegion(const Window& window) {
    POINTL origin = originInTopLevel(window);
    Region region(paintArea(window).offset(origin.x, origin.y));
    // Up the chain: each level clips to its parent, and to the siblings in
    // front of it when it clips siblings.
    const Window* w = &window;
    POINTL at = origin;
    while (Window* parent = parentOf(*w)) {
        // Taking off the window's offset gives its parent's origin, still in top-level
        // coordinates, and siblings are placed relative to that.
        POINTL parentAt{at.x - w->x, at.y - w->y};
        region.intersect(ownRect(*parent).offset(parentAt.x, parentAt.y));
        if (w->hasStyle(WS_CLIPSIBLINGS)) {
            for (HWND s : parent->children) {
                // Children are listed frontmost first, so those before the window itself are the
                // ones in front of it.
                if (s == w->hwnd) {
                    break;
                }
                Window* sibling = desktop().find(s);
                if (sibling != nullptr && sibling->hasStyle(WS_VISIBLE)) {
                    region.subtract(
                        Rect{sibling->x, sibling->y, sibling->x + sibling->cx, sibling->y + sibling->cy}
                            .offset(parentAt.x, parentAt.y));
                }
            }
        }
        w = parent;
        at = parentAt;
    }
    region.intersect(ownRect(*w));  // the top-level window itself
    if (window.hasStyle(WS_CLIPCHILDREN)) {
        for (HWND c : window.children) {
            Window* child = desktop().find(c);
            if (child != nullptr && child->hasStyle(WS_VISIBLE)) {
                region.subtract(Rect{child->x, child->y, child->x + child->cx, child->y + child->cy}.offset(
                    origin.x, origin.y));
            }
        }
    }
    return region;
}

Placement placementOf(const Window& window) {
    return Placement{window.x, window.y, window.cx, window.cy, isShowing(window)};
}

void placementChanged(Window& window, const Placement& before, bool zOrderChanged) {
    Placement now = placementOf(window);
    if (!before.showing && !now.showing) {
        return;
    }
    // Must come before the parent is invalidated below, and drops painting that was pending when
    // the window was hidden.
    if (!now.showing) {
        clearSubtree(window);
    }
    bool moved = now.x != before.x || now.y != before.y;
    bool sized = now.cx != before.cx || now.cy != before.cy;
    Window* parent = parentOf(window);
    if (parent == nullptr) {
        // A top-level window has pixels of its own: moving it or changing
        // its place in the z-order shows them elsewhere without painting.
        if (now.showing && (!before.showing || sized)) {
            invalidate(window, nullptr, true);
        }
        return;
    }
    // The old rectangle is in the parent's coordinates, as a window's position is. Children are
    // included so that siblings that were covered there are painted too.
    if (before.showing && (moved || sized || !now.showing)) {
        Rect old{before.x, before.y, before.x + before.cx, before.y + before.cy};
        invalidate(*parent, &old, true);
    }
    if (now.showing && (!before.showing || moved || sized || zOrderChanged)) {
        invalidate(window, nullptr, true);
    }
}

// Does nothing once the window no longer shows, hence the call before destruction. A top-level
// window has no parent window to repaint.
void windowLeaving(Window& window) {
    Window* parent = parentOf(window);
    if (parent == nullptr || !isShowing(window)) {
        return;
    }
    Rect where{window.x, window.y, window.x + window.cx, window.y + window.cy};
    invalidate(*parent, &where, true);
}

}  // namespace pm::core
