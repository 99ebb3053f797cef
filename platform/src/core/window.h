// The window record of the window manager: one per window handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/region.h"
#include "pmwin.h"

namespace pm::core {

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWindowData = 0;
};

// State that a built-in class, a dialog or the presenter keeps with a window.
class WindowExtension {
  public:
    virtual ~WindowExtension() = default;
};

struct PresParam {
    ULONG id = 0;
    std::vector<BYTE> value;
};

struct Window {
    HWND hwnd = NULLHANDLE;
    // Shared with the class table: a class registered again is a new
    // record, and the windows made earlier keep the one they were made with.
    std::shared_ptr<const WindowClass> cls;
    PFNWP proc = nullptr;
    HWND parent = NULLHANDLE;
    HWND owner = NULLHANDLE;
    std::vector<HWND> children;  // in z-order, frontmost first
    ULONG style = 0;
    ULONG id = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    std::string text;
    std::vector<PresParam> presParams;
    HMQ hmq = NULLHANDLE;
    std::thread::id thread;   // the thread of its queue, on which alone its procedure runs
    std::vector<BYTE> words;  // the class's window words, QWL_USER at offset 0

    // The built-in class's own state (list box items, frame layout, ...).
    std::unique_ptr<WindowExtension> control;
    // A dialog's state, when the window is a dialog.
    std::unique_ptr<WindowExtension> dialog;

    // Where a minimised or maximised frame goes back to on SWP_RESTORE.
    LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0;
    // The window inside this top-level window that had the focus last.
    HWND lastFocus = NULLHANDLE;
    // What needs painting, in the window's own coordinates (core/paint.h).
    graphics::Region invalid;
    // What a WM_PAINT that the queue handed out is for: WinBeginPaint paints
    // it, and until then the window is not asked again for the same pixels.
    graphics::Region paintDue;
    bool destroying = false;

    bool hasStyle(ULONG bits) const { return (style & bits) == bits; }
    bool isClass(PCSZ className) const;

    template <class T>
    T* controlAs() const {
        return dynamic_cast<T*>(control.get());
    }
};

}  // namespace pm::core
