/*
 * Creates and destroys windows and keeps each parent's list of children in z-order, front window
 * first. createWindow fills a Window, hands it to the desktop and lists it under its parent before
 * it calls the window's procedure. destroyWindow calls the procedure first, then takes down the
 * children, and unlinks and removes the window last. A procedure called on the way may itself
 * destroy windows, so the code holds on to the handle and looks the pointer up again afterwards.
 */
#include "core/lifecycle.h"

#include <algorithm>

#include "core/desktop.h"
#include "core/paint.h"
#include "core/presparams.h"

namespace pm::core {

void placeInZOrder(Window& window, HWND insertBehind) {
    Window* parent = desktop().resolve(window.parent);
    if (parent == nullptr) {
        return;
    }
    auto& siblings = parent->children;
    // Taken out before a position is sought, so that the window is not listed twice and the
    // iterator found below stays valid. With children A, B, C, placing C behind A leaves A, B here
    // and gives A, C, B at the end.
    std::erase(siblings, window.hwnd);
    if (insertBehind == HWND_BOTTOM) {
        siblings.push_back(window.hwnd);
        return;
    }
    auto it = siblings.begin();
    // An insertBehind that is not among the siblings leaves the window on top.
    if (insertBehind != HWND_TOP) {
        auto behind = std::find(siblings.begin(), siblings.end(), insertBehind);
        if (behind != siblings.end()) {
            it = std::next(behind);
        }
    }
    siblings.insert(it, window.hwnd);
}

HWND createWindow(const CreateParams& params) {
    Desktop& d = desktop();
    Window* parent = d.resolve(params.parent);
    if (parent == nullptr || params.className == nullptr) {
        return NULLHANDLE;
    }
    std::shared_ptr<const WindowClass> cls = d.findClass(params.className);
    if (cls == nullptr) {
        return NULLHANDLE;
    }
    MessageQueue* queue = d.queueOfThread();
    if (queue == nullptr) {
        return NULLHANDLE;  // windows belong to a thread with a message queue
    }

    auto owned = std::make_unique<Window>();
    owned->cls = cls;
    owned->proc = cls->proc;
    owned->parent = parent->hwnd;
    owned->owner = params.owner == HWND_DESKTOP ? NULLHANDLE : params.owner;
    // The class styles that are also window styles apply to every window of it.
    owned->style =
        params.style | (cls->style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS));
    owned->id = params.id;
    owned->x = params.x;
    owned->y = params.y;
    owned->cx = params.cx;
    owned->cy = params.cy;
    owned->text = params.text != nullptr ? params.text : "";
    owned->hmq = queue->handle();
    owned->thread = queue->thread();
    owned->words.assign(std::max<ULONG>(cls->cbWindowData, 0), 0);
    applyPresParamBlock(*owned, static_cast<const PRESPARAMS*>(params.presParams));

    Window* window = d.add(std::move(owned));
    HWND hwnd = window->hwnd;
    placeInZOrder(*window, params.insertBehind);
    // The presenter knows a top-level window before its procedure runs, so
    // that whatever WM_CREATE does to it reaches a window the presenter has.
    if (window->parent == HWND_DESKTOP) {
        if (presenter::Presenter* p = d.listener()) {
            p->windowCreated(hwnd);
        }
    }

    CREATESTRUCT cs{};
    cs.pPresParams = params.presParams;
    cs.pCtlData = params.ctlData;
    cs.id = params.id;
    cs.hwndInsertBehind = params.insertBehind;
    cs.hwndOwner = window->owner;
    cs.cx = params.cx;
    cs.cy = params.cy;
    cs.x = params.x;
    cs.y = params.y;
    cs.flStyle = window->style;
    cs.pszText = params.text;
    cs.pszClass = params.className;
    cs.hwndParent = parent->hwnd;
    // The window is already registered and listed by now, so a refusal has to go through
    // destroyWindow, which also sends WM_DESTROY.
    if (d.callWindowProc(*window, WM_CREATE, params.ctlData, &cs) != nullptr) {
        destroyWindow(hwnd);  // a procedure that answers TRUE refuses to be created
        return NULLHANDLE;
    }
    window = d.find(hwnd);
    if (window == nullptr) {
        return NULLHANDLE;
    }
    // The size is read from the window, not from params, since WM_CREATE may have changed it.
    if (window->cx != 0 || window->cy != 0) {
        d.callWindowProc(*window, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(window->cx, window->cy));
    }
    if ((window = d.find(hwnd)) != nullptr) {
        invalidate(*window, nullptr, true);  // a new visible window needs its pixels
    }
    return hwnd;
}

bool destroyWindow(HWND hwnd) {
    Desktop& d = desktop();
    Window* window = d.find(hwnd);
    if (window == nullptr) {
        return false;
    }
    // A procedure that destroys its own window again while it handles WM_DESTROY ends up here, so
    // the teardown is not started twice.
    if (window->destroying) {
        return true;
    }
    window->destroying = true;
    windowLeaving(*window);
    d.focusLeaving(hwnd);
    d.removeSwitchItemsOf(hwnd);

    // The window hears of its destruction before its children do.
    d.callWindowProc(*window, WM_DESTROY, nullptr, nullptr);

    // Window and front child are fetched anew each round, since destroying one child may take
    // siblings or this window with it.
    for (;;) {
        window = d.find(hwnd);
        if (window == nullptr || window->children.empty()) {
            break;
        }
        HWND child = window->children.front();
        // False means that the handle names no window; left in the list, it would be at the front
        // again in the next round.
        if (!destroyWindow(child)) {
            std::erase(window->children, child);
        }
    }
    window = d.find(hwnd);
    if (window == nullptr) {
        return true;
    }
    if (d.capture() == hwnd) {
        d.setCapture(NULLHANDLE);
    }
    if (window->parent == HWND_DESKTOP) {
        if (presenter::Presenter* p = d.listener()) {
            p->windowDestroyed(hwnd);
        }
    }
    if (Window* parent = d.resolve(window->parent)) {
        std::erase(parent->children, hwnd);
    }
    // Windows that it owned stay, without an owner.
    for (HWND other : d.allWindows()) {
        if (Window* w = d.find(other); w != nullptr && w->owner == hwnd) {
            w->owner = NULLHANDLE;
        }
    }
    // Comes last, as the steps above still read the window's parent.
    d.remove(hwnd);
    return true;
}

}  // namespace pm::core
