// The desktop: the one model of windows, classes, queues, focus, hooks and the
// switch list that every API call of a process works on.
//
// Everything but posting runs on the thread that owns the desktop's windows;
// the handle table and the queues are guarded so that WinPostMsg works from
// any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/hook_chain.h"
#include "core/hook_keys.h"
#include "core/program_start.h"
#include "core/queue.h"
#include "core/remote_keys.h"
#include "core/window.h"
#include "host/end_signals.h"
#include "pmshapi.h"
#include "presenter/presenter.h"

namespace pm::core {

// How the message that a window procedure handles reached it.
enum class Delivery { Sent, Posted };

struct SwitchItem {
    HSWITCH hswitch = NULLHANDLE;
    HWND hwnd = NULLHANDLE;
    PID pid = 0;
    std::string title;
    ULONG visibility = SWL_VISIBLE;
    ULONG jump = SWL_JUMPABLE;
};

class Desktop {
  public:
    static Desktop& instance();

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // --- presenter -------------------------------------------------------
    // Made on first use, once, whichever thread asks first. A presenter's
    // constructor must not call into the desktop.
    presenter::Presenter& presenter();
    // Puts another presenter in place; answers the one it replaces.
    std::unique_ptr<presenter::Presenter> setPresenter(std::unique_ptr<presenter::Presenter> presenter);
    // The presenter to tell of a change: NULL while a change that came from
    // the presenter is applied (see FromPresenter).
    presenter::Presenter* listener();
    void enterFromPresenter() { ++fromPresenter_; }
    void leaveFromPresenter() { --fromPresenter_; }

    // The one place that tells the presenter how a top-level window was
    // placed: fl holds the SWP_ flags that took effect. Inside a placement
    // batch the flags of one window gather into one report at its end.
    void notePlacement(HWND hwnd, ULONG fl);
    void beginPlacement() { ++placementDepth_; }
    void endPlacement();
    // The icon of a frame changed: a resource of hmod (NULLHANDLE: the
    // program), id 0 for none.
    void noteIcon(HWND hwnd, HMODULE hmod, ULONG iconId);
    // The text of a window changed; cp850 is the text as the window keeps it.
    void noteText(HWND hwnd, std::string_view cp850);

    // --- anchor blocks and queues ----------------------------------------
    HAB initialize();  // the calling thread's anchor block, made on first use
    HAB habOfThread() const;
    bool terminate(HAB hab);
    HMQ createQueue(HAB hab);
    bool destroyQueue(HMQ hmq);
    MessageQueue* queue(HMQ hmq);
    MessageQueue* queueOfThread();
    // An anchor block and queue for another application's windows: keys in
    // them run the hooks as if that application's queue had retrieved them.
    HAB foreignHab();

    // --- classes ------------------------------------------------------------
    // Any thread may register (each WinInitialize registers the built-in
    // classes) while another creates windows.
    bool registerClass(std::string_view name, PFNWP proc, ULONG style, ULONG cbWindowData);
    std::shared_ptr<const WindowClass> findClass(std::string_view name) const;

    // --- windows ------------------------------------------------------------
    Window* find(HWND hwnd);  // NULL for a handle that names no window
    Window& desktopWindow() { return *desktopWindow_; }
    Window& objectWindow() { return *objectWindow_; }
    Window* resolve(HWND hwnd);  // like find, with HWND_DESKTOP and HWND_OBJECT
    Window* add(std::unique_ptr<Window> window);
    void remove(HWND hwnd);
    std::vector<HWND> allWindows();
    bool isAncestor(HWND ancestor, HWND hwnd);
    HWND topLevelOf(HWND hwnd);  // the child of the desktop that contains hwnd

    // --- message calls --------------------------------------------------------
    // Calls the window's procedure with a message, traced, recording how it
    // came: every message a procedure receives passes through here.
    MRESULT callWindowProc(Window& window, ULONG msg, MPARAM mp1, MPARAM mp2,
                           Delivery delivery = Delivery::Sent);
    bool post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    // Posts to a queue by its handle, from any thread; the time is the
    // presenter's, no input time. False when the queue is gone.
    bool postToQueue(HMQ hmq, QMSG msg);
    Delivery currentDelivery() const;
    void enterDefaultProcessing() { ++defaultDepth_; }
    void leaveDefaultProcessing() { --defaultDepth_; }
    bool sentFromDefaultProcessing() const;

    // --- focus and activation --------------------------------------------------
    HWND focus() const { return focus_; }
    HWND active() const { return active_; }
    HWND capture() const { return capture_; }
    bool setFocus(HWND hwnd);
    bool activate(HWND topLevel);
    // No window active and none focused: the user went to a window that the
    // desktop does not know.
    void deactivateAll();
    bool setCapture(HWND hwnd);
    void deactivate(HWND topLevel);
    // After a window leaves (destroyed, hidden, minimised): move focus and
    // activation off it, to the next top-level window that can take them.
    void focusLeaving(HWND hwnd);

    // --- input hooks --------------------------------------------------------------
    // The chain may be run from any thread while it changes.
    bool setHook(PFNINPUTHOOK proc, HMODULE hmod);
    bool releaseHook(PFNINPUTHOOK proc, HMODULE hmod);
    // Runs the chain for a message that the set of hook keys offers it.
    bool runInputHooks(HAB hab, QMSG& msg);
    // Which Ctrl+Shift keys the hooks are offered from now on. A key pressed
    // while the set changes is judged by either set: taken or passed on,
    // never lost.
    void setHookKeys(const HookKeySet& keys);
    HookKeySet hookKeys() const { return hookKeys_.current(); }

    // --- keyboard ----------------------------------------------------------------------
    // Whether Caps Lock is on, as the keyboard shows it: the presenter that
    // reads the host's keyboard (or the driver, the headless desktop's) keeps
    // it; any thread may ask.
    bool capsLock() const { return capsLock_.load(std::memory_order_relaxed); }
    void setCapsLock(bool on) { capsLock_.store(on, std::memory_order_relaxed); }

    // --- switch list ------------------------------------------------------------------
    HSWITCH addSwitchItem(SwitchItem item);
    bool removeSwitchItem(HSWITCH hswitch);
    void removeSwitchItemsOf(HWND hwnd);
    SwitchItem* switchItem(HSWITCH hswitch);
    const std::vector<SwitchItem>& switchList() const { return switchList_; }

    // Brings the desktop back to its first state: no windows, hooks, switch
    // items, queues or started programs. For tests that share one process.
    void reset();

    // Called by the thread that takes a message from its queue: a request to
    // end that came by a signal (see host::EndSignals) is answered there as
    // the system menu's Close of the program's main window.
    void answerEndRequest(MessageQueue& queue);

  private:
    Desktop();

    Window* findLocked(HWND hwnd);
    void assignFocus(HWND hwnd);
    void assignActive(HWND hwnd);
    void raise(Window& topLevel);

    mutable std::mutex mutex_;  // guards windows_, queues_ and habs_
    std::unordered_map<HWND, std::unique_ptr<Window>> windows_;
    std::unique_ptr<Window> desktopWindow_;
    std::unique_ptr<Window> objectWindow_;
    HWND nextHandle_ = 0x80000010;

    mutable std::mutex classMutex_;  // guards classes_; a record in it is never changed
    std::map<std::string, std::shared_ptr<const WindowClass>, std::less<>> classes_;

    std::map<std::thread::id, HAB> habs_;
    std::map<HMQ, std::unique_ptr<MessageQueue>> queues_;
    // Counts the changes of queues_ (from 1, so that no thread's first look
    // finds a cached answer); written under mutex_.
    std::atomic<std::uint64_t> queuesGeneration_{1};
    HAB nextHab_ = 0x00010001;
    HMQ nextHmq_ = 0x00020001;
    HAB foreignHab_ = NULLHANDLE;
    // The signals that ask the program to end are requests from the first
    // queue's creation to its destruction; that queue's thread answers them.
    std::unique_ptr<host::EndSignals> endSignals_;
    std::atomic<HMQ> endSignalsQueue_{NULLHANDLE};

    HWND focus_ = NULLHANDLE;
    HWND active_ = NULLHANDLE;
    HWND capture_ = NULLHANDLE;

    HookChain hooks_;

    std::atomic<bool> capsLock_{false};

    std::vector<SwitchItem> switchList_;
    HSWITCH nextSwitch_ = 0x00030001;

    // Hooks on the system queue hold the presenter's system-wide keys from
    // the first set to the last release.
    std::mutex systemHookMutex_;
    int systemHooks_ = 0;
    RemoteKeys remoteKeys_;  // while a system hook is set
    HookKeys hookKeys_;

    std::mutex presenterMutex_;  // guards making and replacing the presenter
    std::unique_ptr<presenter::Presenter> presenter_;
    std::atomic<presenter::Presenter*> current_{nullptr};
    int fromPresenter_ = 0;
    int placementDepth_ = 0;
    std::vector<std::pair<HWND, ULONG>> pendingPlacements_;

    int defaultDepth_ = 0;
    struct DeliveryFrame {
        Delivery delivery;
        bool fromDefault;
    };
    std::vector<DeliveryFrame> deliveries_;
};

inline Desktop& desktop() {
    return Desktop::instance();
}

}  // namespace pm::core
