// The one way input enters the desktop: a presenter or the driver hands over
// a key or a mouse event, and the core routes it as the window manager does.
#pragma once

#include "core/export.h"
#include "pmwin.h"
#include "presenter/presenter.h"

namespace pm::core {

// One WM_CHAR as the keyboard produced it.
struct KeyEvent {
    USHORT flags = 0;  // KC_
    UCHAR repeat = 1;
    UCHAR scan = 0;
    USHORT ch = 0;
    USHORT vk = 0;

    MPARAM mp1() const { return MPFROMSH2CH(flags, repeat, scan); }
    MPARAM mp2() const { return MPFROM2SHORT(ch, vk); }
};

// Offers a key to a window, as the presenter does with a key it grabbed for
// the window that has the host's focus. A key for a window of ours is posted
// to its queue, where the input hooks see it when it is retrieved: the key
// is ours and the answer is Consumed. A key for a host window runs the hooks
// at once, as that application's queue would; what no hook consumes is
// handed on through the presenter's replayKey and answered PassedOn. The
// hooks see each key exactly once. A key that no window can take (no such
// window, or one disabled) is PassedOn, and nothing is replayed.
PM_PRESENTER_API presenter::KeyVerdict deliverKeyTo(HWND target, const KeyEvent& key);

// Routes a key to the focus window (or, without one, the active window), as
// deliverKeyTo does. Answers false when no window could take the key.
bool deliverKey(const KeyEvent& key);

enum class MouseAction { Move, Button1Down, Button1Up, Button1DoubleClick, Button2Down, Button2Up };

// Routes a mouse event at a point of the screen to the window under it, or
// to the window that holds the capture. A press activates the top-level
// window it lands in. A window that is
// disabled, or inside a disabled window, takes no mouse input.
PM_PRESENTER_API bool deliverMouse(MouseAction action, LONG screenX, LONG screenY, USHORT keyFlags = 0);

// The window under a point of the screen, deepest child first; NULLHANDLE
// over the bare desktop.
HWND windowAtPoint(LONG screenX, LONG screenY);

// True when the window and every window that contains it take input.
bool acceptsInput(HWND hwnd);

// The host's time stamp of the user input that the calling thread acts on,
// 0 when it acts on none: the input being handled, inside an
// InputTimeScope, or the input that the message being dispatched or hooked
// came from. A message carries it in QMSG.reserved: an input message that
// input, a posted message the one its poster acted on, so that what a hook
// posts for a key keeps the key's time however late it is handled. The
// presenter asks the host with it, so that a late request is known as late.
PM_PRESENTER_API ULONG currentInputTime();

// The calling thread handles input with this host time while one is open.
class PM_PRESENTER_API InputTimeScope {
  public:
    explicit InputTimeScope(ULONG time);
    ~InputTimeScope();
    InputTimeScope(const InputTimeScope&) = delete;
    InputTimeScope& operator=(const InputTimeScope&) = delete;

  private:
    ULONG saved_ = 0;
};

}  // namespace pm::core
