// Anchor blocks, queues and message calls.
//
// Every message that a queue hands out (WinGetMsg, WinPeekMsg with PM_REMOVE)
// first passes the input hook chain; a hook that answers TRUE consumes it and
// the caller never sees it.
#include "core/builtin.h"
#include "core/desktop.h"
#include "core/input.h"
#include "core/paint.h"

using pm::core::desktop;
using pm::core::Window;

namespace {

pm::core::MessageQueue* callersQueue(HAB hab) {
    auto* queue = desktop().queueOfThread();
    return queue != nullptr && queue->hab() == hab ? queue : nullptr;
}

// WM_PAINT is not posted: when the queue holds nothing else, a window of the
// thread that has an invalid region gets one, as the real platform does. It
// comes from no input, so the input hooks do not see it. Once handed out, the
// region is due for that WM_PAINT's WinBeginPaint; a window that never paints
// is not asked again for the same pixels, so a loop that only peeks ends.
bool takePaint(QMSG& out, HWND hwnd, ULONG first, ULONG last, bool remove) {
    if (!pm::core::MessageQueue::inRange(WM_PAINT, first, last)) {
        return false;
    }
    HWND dirty = pm::core::nextWindowToPaint(hwnd);
    if (dirty == NULLHANDLE) {
        return false;
    }
    out = QMSG{};
    out.hwnd = dirty;
    out.msg = WM_PAINT;
    out.time = desktop().presenter().now();
    if (remove) {
        if (Window* w = desktop().find(dirty)) {
            w->paintDue.add(w->invalid);
            w->invalid.clear();
        }
    }
    return true;
}

// Takes the next message that passes the filter and the hooks.
bool takeMessage(pm::core::MessageQueue& queue, QMSG& out, HWND hwnd, ULONG first, ULONG last, bool remove) {
    while (queue.take(out, hwnd, first, last, remove)) {
        if (!remove) {
            return true;
        }
        // The hooks act on what the message came from: what they post
        // carries it on.
        const ULONG outer = queue.inputTime();
        queue.setInputTime(out.reserved);
        const bool consumed = desktop().runInputHooks(queue.hab(), out);
        queue.setInputTime(outer);
        if (!consumed) {
            return true;
        }
    }
    return takePaint(out, hwnd, first, last, remove);
}

}  // namespace

HAB WinInitialize(ULONG) {
    HAB hab = desktop().initialize();
    pm::core::registerBuiltinClasses();
    return hab;
}

BOOL WinTerminate(HAB hab) {
    return desktop().terminate(hab) ? TRUE : FALSE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
    return desktop().createQueue(hab);
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    return desktop().destroyQueue(hmq) ? TRUE : FALSE;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
    auto* queue = callersQueue(hab);
    if (queue == nullptr || pqmsg == nullptr) {
        return FALSE;
    }
    for (;;) {
        desktop().answerEndRequest(*queue);
        if (takeMessage(*queue, *pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, true)) {
            break;
        }
        desktop().presenter().waitForInput(*queue, std::nullopt);
    }
    return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
}

BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl) {
    auto* queue = callersQueue(hab);
    if (queue == nullptr || pqmsg == nullptr) {
        return FALSE;
    }
    // A program that only peeks still sees the host's input.
    desktop().presenter().pump();
    desktop().answerEndRequest(*queue);
    return takeMessage(*queue, *pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, (fl & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (pqmsg == nullptr) {
        return nullptr;
    }
    Window* w = desktop().find(pqmsg->hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    // Its procedure acts on the input the message came from, until it returns.
    pm::core::InputTimeScope input(pqmsg->reserved);
    return desktop().callWindowProc(*w, pqmsg->msg, pqmsg->mp1, pqmsg->mp2, pm::core::Delivery::Posted);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return desktop().post(hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* queue = desktop().queue(hmq);
    if (queue == nullptr) {
        return FALSE;
    }
    QMSG q{};
    q.msg = msg;
    q.mp1 = mp1;
    q.mp2 = mp2;
    q.time = desktop().presenter().now();
    q.reserved = pm::core::currentInputTime();
    queue->post(q);
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    // A window's procedure runs on its own thread only; sending across
    // threads is not offered, posting is.
    if (w->thread != std::this_thread::get_id()) {
        return nullptr;
    }
    return desktop().callWindowProc(*w, msg, mp1, mp2);
}

ULONG WinQueryMsgTime(HAB) {
    return desktop().presenter().now();
}

BOOL WinQueryQueueStatus(HWND) {
    auto* queue = desktop().queueOfThread();
    return queue != nullptr && !queue->empty() ? TRUE : FALSE;
}
