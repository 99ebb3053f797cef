/*
 * Keeps a process's windows, classes, queues, hooks and switch list in one object, and passes
 * changes of top-level windows on to the presenter that shows them. A window is entered in a
 * handle table and looked up by handle; its messages are posted to the queue of the thread it
 * belongs to, and its procedure is called through one function that keeps a stack of deliveries.
 * Separate mutexes guard the presenter, the classes, the hooks, and the table with its queues.
 * None is recursive, so code that holds one must not call a method that takes the same one.
 */
#include "core/desktop.h"

#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/from_presenter.h"
#include "core/hostwindow.h"
#include "core/input.h"
#include "core/lifecycle.h"
#include "core/trace.h"
#include "presenter/select.h"

namespace pm::core {

// A window without a class record, such as the desktop itself, matches no name. The comparison is
// exact, case included.
bool Window::isClass(PCSZ className) const {
    return cls != nullptr && cls->name == className;
}

Desktop& Desktop::instance() {
    static Desktop desktop;
    return desktop;
}

// The two root windows are never put in windows_, so find answers NULL for their handles and walks
// up the parent chain end there; resolve is the lookup that knows them.
Desktop::Desktop() {
    desktopWindow_ = std::make_unique<Window>();
    desktopWindow_->hwnd = HWND_DESKTOP;
    desktopWindow_->style = WS_VISIBLE;
    objectWindow_ = std::make_unique<Window>();
    objectWindow_->hwnd = HWND_OBJECT;
}

// The acquire load pairs with the release stores of current_, so a thread that sees the pointer
// also sees the finished presenter and the desktop's size. Later calls thus take no lock, and the
// mutex is needed just for the first.
presenter::Presenter& Desktop::presenter() {
    if (presenter::Presenter* p = current_.load(std::memory_order_acquire)) {
        return *p;
    }
    std::lock_guard lock(presenterMutex_);
    if (!presenter_) {
        presenter_ = presenter::createDefault();
        auto size = presenter_->screenSize();
        desktopWindow_->cx = size.cx;
        desktopWindow_->cy = size.cy;
        current_.store(presenter_.get(), std::memory_order_release);
    }
    return *presenter_;
}

std::unique_ptr<presenter::Presenter> Desktop::setPresenter(std::unique_ptr<presenter::Presenter> presenter) {
    std::lock_guard lock(presenterMutex_);
    // After the swap the parameter holds the old presenter, which goes back to the caller with its
    // ownership. The new one must not be NULL, as its screen size is read at once. A reference got
    // earlier from presenter() still means the old one and lasts as long as the caller keeps it.
    std::swap(presenter_, presenter);
    auto size = presenter_->screenSize();
    desktopWindow_->cx = size.cx;
    desktopWindow_->cy = size.cy;
    current_.store(presenter_.get(), std::memory_order_release);
    return presenter;
}

presenter::Presenter* Desktop::listener() {
    return fromPresenter_ > 0 ? nullptr : &presenter();
}

// A counter rather than a flag, so that nested scopes work: changes are reported again when the
// outermost one ends.
FromPresenter::FromPresenter() {
    desktop().enterFromPresenter();
}

FromPresenter::~FromPresenter() {
    desktop().leaveFromPresenter();
}

void Desktop::notePlacement(HWND hwnd, ULONG fl) {
    Window* w = find(hwnd);
    // Asked before the batch below, so a change that came from the presenter is dropped and not
    // saved up for a later report.
    if (fl == 0 || w == nullptr || w->parent != HWND_DESKTOP || listener() == nullptr) {
        return;
    }
    if (isHostWindow(*w)) {
        // Another application's window is the host's to minimise or restore;
        // where it stands otherwise is none of ours to tell.
        if (fl & SWP_MINIMIZE) {
            presenter().minimizeHostWindow(hwnd);
        } else if (fl & SWP_RESTORE) {
            presenter().restoreHostWindow(hwnd);
        }
        return;
    }
    if (placementDepth_ > 0) {
        auto it = std::find_if(pendingPlacements_.begin(), pendingPlacements_.end(),
                               [&](const auto& p) { return p.first == hwnd; });
        if (it != pendingPlacements_.end()) {
            // A window moved and then sized in one batch gets a single entry with both flags;
            // windows are reported in the order of their first change.
            it->second |= fl;
        } else {
            pendingPlacements_.emplace_back(hwnd, fl);
        }
        return;
    }
    SWP swp{};
    swp.hwnd = hwnd;
    swp.fl = fl;
    // Position and size are read now and not when the flags were noted, so a batch reports where
    // the window ended up.
    swp.x = w->x;
    swp.y = w->y;
    swp.cx = w->cx;
    swp.cy = w->cy;
    const auto& order = desktopWindow_->children;
    auto at = std::find(order.begin(), order.end(), hwnd);
    // Names the sibling just before this window in the desktop's children: with A, B, C, window B
    // is reported behind A, and A, having none before it, as HWND_TOP. A window missing from the
    // list also gets HWND_TOP.
    swp.hwndInsertBehind = at == order.begin() || at == order.end() ? HWND_TOP : *std::prev(at);
    presenter().windowPosChanged(hwnd, swp);
}

void Desktop::endPlacement() {
    if (--placementDepth_ > 0) {
        return;
    }
    std::vector<std::pair<HWND, ULONG>> pending;
    // The depth is 0 by now, so notePlacement reports directly. The list is taken out first so
    // that a batch begun during a report fills a fresh one and does not disturb this loop. A
    // window destroyed meanwhile is no longer found and drops out.
    pending.swap(pendingPlacements_);
    for (const auto& [hwnd, fl] : pending) {
        notePlacement(hwnd, fl);
    }
}

void Desktop::noteIcon(HWND hwnd, HMODULE hmod, ULONG iconId) {
    Window* w = find(hwnd);
    if (w != nullptr && w->parent == HWND_DESKTOP) {
        if (presenter::Presenter* p = listener()) {
            p->windowIconChanged(hwnd, hmod, iconId);
        }
    }
}

// The text is converted only when there is someone to tell; child windows and changes from the
// presenter cost no conversion.
void Desktop::noteText(HWND hwnd, std::string_view cp850) {
    Window* w = find(hwnd);
    if (w != nullptr && w->parent == HWND_DESKTOP) {
        if (presenter::Presenter* p = listener()) {
            p->windowTextChanged(hwnd, cp850ToUtf8(cp850));
        }
    }
}

// --- anchor blocks and queues ------------------------------------------------

HAB Desktop::initialize() {
    // Made before mutex_ is taken, so that the presenter is not built under that lock, and so that
    // post finds a clock for its message times.
    presenter();
    std::lock_guard lock(mutex_);
    // A second call on the same thread finds its entry and answers the same handle, without using
    // up a number.
    auto [it, inserted] = habs_.try_emplace(std::this_thread::get_id(), NULLHANDLE);
    if (inserted) {
        it->second = nextHab_++;
    }
    return it->second;
}

HAB Desktop::habOfThread() const {
    std::lock_guard lock(mutex_);
    auto it = habs_.find(std::this_thread::get_id());
    return it == habs_.end() ? NULLHANDLE : it->second;
}

bool Desktop::terminate(HAB hab) {
    std::lock_guard lock(mutex_);
    // The map is keyed by thread, so the handle has to be searched for. Only the anchor block
    // goes: the thread's queue stays until destroyQueue.
    for (auto it = habs_.begin(); it != habs_.end(); ++it) {
        if (it->second == hab) {
            habs_.erase(it);
            return true;
        }
    }
    return false;
}

HMQ Desktop::createQueue(HAB hab) {
    std::lock_guard lock(mutex_);
    auto self = habs_.find(std::this_thread::get_id());
    // A thread can make a queue only with its own anchor block, so initialize must come first.
    if (self == habs_.end() || self->second != hab) {
        return NULLHANDLE;
    }
    for (auto& [hmq, queue] : queues_) {
        if (queue->thread() == std::this_thread::get_id()) {
            return NULLHANDLE;  // one queue per thread
        }
    }
    HMQ hmq = nextHmq_++;
    auto queue = std::make_unique<MessageQueue>(hmq, hab, std::this_thread::get_id());
    // Whichever queue is created while none holds the signals takes them: the first one, and after
    // its destruction the next one made.
    if (!endSignals_) {
        endSignals_ = std::make_unique<host::EndSignals>();
        endSignalsQueue_.store(hmq);
    }
    queues_.emplace(hmq, std::move(queue));
    queuesGeneration_.fetch_add(1, std::memory_order_release);
    return hmq;
}

bool Desktop::destroyQueue(HMQ hmq) {
    std::lock_guard lock(mutex_);
    if (hmq != NULLHANDLE && hmq == endSignalsQueue_.load()) {
        endSignals_.reset();
        endSignalsQueue_.store(NULLHANDLE);
    }
    // Raised before the erase but under the same lock: a thread that sees the new count has to
    // wait for mutex_ and then searches the map without the queue, so it does not return a pointer
    // from its old answer.
    queuesGeneration_.fetch_add(1, std::memory_order_release);
    return queues_.erase(hmq) > 0;
}

void Desktop::answerEndRequest(MessageQueue& queue) {
    // The queue is compared first, so that a thread with another queue does not take a request it
    // cannot answer.
    if (queue.handle() != endSignalsQueue_.load(std::memory_order_relaxed) ||
        !host::EndSignals::takeRequest()) {
        return;
    }
    // The program's main window is the first of ours in the switch list;
    // without one, its first top-level window.
    auto ours = [&](HWND hwnd) {
        Window* w = find(hwnd);
        return w != nullptr && !isHostWindow(*w) && w->hmq == queue.handle();
    };
    HWND target = NULLHANDLE;
    for (const SwitchItem& item : switchList_) {
        if (ours(item.hwnd)) {
            target = item.hwnd;
            break;
        }
    }
    // The condition on target skips this loop when the switch list gave a window, and ends it at
    // the first match.
    for (size_t i = 0; target == NULLHANDLE && i < desktopWindow_->children.size(); ++i) {
        if (ours(desktopWindow_->children[i])) {
            target = desktopWindow_->children[i];
        }
    }
    // With no window to ask, the queue gets WM_QUIT directly, which ends the message loop.
    if (target == NULLHANDLE) {
        QMSG quit{};
        quit.msg = WM_QUIT;
        quit.time = presenter().now();
        queue.post(quit);
        return;
    }
    // As the system menu's Close: to the client, and the window decides.
    HWND client = WinWindowFromID(target, FID_CLIENT);
    WinPostMsg(client != NULLHANDLE ? client : target, WM_CLOSE, nullptr, nullptr);
}

MessageQueue* Desktop::queue(HMQ hmq) {
    std::lock_guard lock(mutex_);
    auto it = queues_.find(hmq);
    // The lock covers the lookup only; the pointer holds until destroyQueue is called for this
    // handle.
    return it == queues_.end() ? nullptr : it->second.get();
}

MessageQueue* Desktop::queueOfThread() {
    // Asked several times for every message: each thread keeps its answer
    // until a queue is made or destroyed.
    struct Cached {
        std::uint64_t generation = 0;
        MessageQueue* queue = nullptr;
    };
    thread_local Cached cached;
    if (cached.generation == queuesGeneration_.load(std::memory_order_acquire)) {
        // NULL is a kept answer too, so a thread without a queue also avoids the lock.
        return cached.queue;
    }
    std::lock_guard lock(mutex_);
    MessageQueue* found = nullptr;
    for (auto& [hmq, queue] : queues_) {
        if (queue->thread() == std::this_thread::get_id()) {
            found = queue.get();
            break;
        }
    }
    // Relaxed is enough here, since the count changes only under mutex_, which is held. The count
    // and the answer therefore belong together.
    cached = {queuesGeneration_.load(std::memory_order_relaxed), found};
    return found;
}

HAB Desktop::foreignHab() {
    std::lock_guard lock(mutex_);
    if (foreignHab_ == NULLHANDLE) {
        // Drawn from the same counter as the threads' anchor blocks, so it equals none of them,
        // but not entered in habs_: terminate does not find it.
        foreignHab_ = nextHab_++;
    }
    return foreignHab_;
}

// --- classes ---------------------------------------------------------------------

bool Desktop::registerClass(std::string_view name, PFNWP proc, ULONG style, ULONG cbWindowData) {
    if (name.empty() || proc == nullptr) {
        return false;
    }
    std::lock_guard lock(classMutex_);
    auto it = classes_.find(name);
    if (it != classes_.end() && it->second->proc == proc && it->second->style == style &&
        it->second->cbWindowData == cbWindowData) {
        return true;  // the same again, as every thread's WinInitialize registers the built-in ones
    }
    // A new record is built and put in place of the old one, never edited, because callers of
    // findClass read theirs without the lock. The old record lives until its last holder lets go.
    auto cls = std::make_shared<WindowClass>();
    cls->name = std::string(name);
    cls->proc = proc;
    cls->style = style;
    cls->cbWindowData = cbWindowData;
    // Registering a class again replaces its procedure and styles, as a
    // program that registers at every start expects; windows made earlier
    // keep the procedure they were created with.
    if (it != classes_.end()) {
        it->second = std::move(cls);
    } else {
        classes_.emplace(std::string(name), std::move(cls));
    }
    return true;
}

std::shared_ptr<const WindowClass> Desktop::findClass(std::string_view name) const {
    std::lock_guard lock(classMutex_);
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

// --- windows ------------------------------------------------------------------------

Window* Desktop::findLocked(HWND hwnd) {
    // The caller must hold mutex_. Methods that already hold it use this one, as find would lock
    // it again.
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

Window* Desktop::find(HWND hwnd) {
    std::lock_guard lock(mutex_);
    // The pointer outlives the lock and is good until remove; code that calls a window procedure
    // in between should look the handle up again.
    return findLocked(hwnd);
}

Window* Desktop::resolve(HWND hwnd) {
    if (hwnd == HWND_DESKTOP) {
        return desktopWindow_.get();
    }
    if (hwnd == HWND_OBJECT) {
        return objectWindow_.get();
    }
    return find(hwnd);
}

Window* Desktop::add(std::unique_ptr<Window> window) {
    std::lock_guard lock(mutex_);
    window->hwnd = nextHandle_++;
    // Taken before the move, which leaves window empty. The table owns the window from then on,
    // and the caller gets a plain pointer.
    Window* raw = window.get();
    windows_.emplace(raw->hwnd, std::move(window));
    return raw;
}

void Desktop::remove(HWND hwnd) {
    std::unique_ptr<Window> doomed;
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) {
            return;
        }
        doomed = std::move(it->second);
        windows_.erase(it);
    }
    // The window's extensions are released outside the lock: their
    // destructors may call back into the desktop.
    doomed.reset();
}

// A copy of the handles, in no particular order, so that the caller can work without the lock. A
// window may go meanwhile, so each handle needs a find before use.
std::vector<HWND> Desktop::allWindows() {
    std::lock_guard lock(mutex_);
    std::vector<HWND> all;
    all.reserve(windows_.size());
    for (auto& [hwnd, window] : windows_) {
        all.push_back(hwnd);
    }
    return all;
}

bool Desktop::isAncestor(HWND ancestor, HWND hwnd) {
    // Starts at hwnd itself, so a window counts as its own ancestor.
    for (Window* w = find(hwnd); w != nullptr; w = find(w->parent)) {
        if (w->hwnd == ancestor) {
            return true;
        }
    }
    // The walk above cannot reach the desktop, which find does not know, so that case is answered
    // here: true for any handle in the table.
    return ancestor == HWND_DESKTOP && find(hwnd) != nullptr;
}

HWND Desktop::topLevelOf(HWND hwnd) {
    Window* w = find(hwnd);
    // A top-level window answers itself. A chain that ends anywhere but at the desktop, as under
    // HWND_OBJECT, gives NULLHANDLE.
    while (w != nullptr && w->parent != HWND_DESKTOP) {
        w = find(w->parent);
    }
    return w == nullptr ? NULLHANDLE : w->hwnd;
}

// --- message calls ----------------------------------------------------------------------

MRESULT Desktop::callWindowProc(Window& window, ULONG msg, MPARAM mp1, MPARAM mp2, Delivery delivery) {
    if (window.proc == nullptr) {
        return nullptr;
    }
    TraceScope trace(window.hwnd, msg, mp1, mp2, delivery == Delivery::Posted ? "posted" : "sent");
    // The frame is pushed before the depth is cleared, so it records whether the sender was in
    // default processing. If that sends at depth 1, the frame says true, the called procedure runs
    // at depth 0, and 1 is restored afterwards. Nested sends each have their own frame, and the
    // top one describes the message being handled.
    deliveries_.push_back({delivery, defaultDepth_ > 0});
    // Default processing belongs to the procedure that called it, not to the
    // procedures it sends to.
    int savedDefault = defaultDepth_;
    defaultDepth_ = 0;
    HWND hwnd = window.hwnd;
    // The procedure may destroy its window, so nothing after this call reads it.
    MRESULT result = window.proc(hwnd, msg, mp1, mp2);
    defaultDepth_ = savedDefault;
    deliveries_.pop_back();
    return result;
}

bool Desktop::post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // What the poster acts on goes with the message (see currentInputTime);
    // asked before the lock, which a first ask of the thread's queue takes.
    const ULONG inputTime = currentInputTime();
    std::lock_guard lock(mutex_);
    Window* w = findLocked(hwnd);
    if (w == nullptr) {
        return false;
    }
    auto it = queues_.find(w->hmq);
    // A window whose queue is gone fails like a window that is gone; nothing is posted in either
    // case.
    if (it == queues_.end()) {
        return false;
    }
    QMSG q{};
    q.hwnd = hwnd;
    q.msg = msg;
    q.mp1 = mp1;
    q.mp2 = mp2;
    // Read directly instead of through presenter(), which could build a presenter while mutex_ is
    // held. Without one the time is 0.
    presenter::Presenter* p = current_.load(std::memory_order_acquire);
    q.time = p != nullptr ? p->now() : 0;
    q.reserved = inputTime;
    it->second->post(q);
    return true;
}

bool Desktop::postToQueue(HMQ hmq, QMSG msg) {
    std::lock_guard lock(mutex_);
    auto it = queues_.find(hmq);
    if (it == queues_.end()) {
        return false;
    }
    presenter::Presenter* p = current_.load(std::memory_order_acquire);
    // Only the time is replaced; the other fields go as the caller filled them.
    msg.time = p != nullptr ? p->now() : 0;
    it->second->post(msg);
    return true;
}

Delivery Desktop::currentDelivery() const {
    // Outside any window procedure the answer is Sent.
    return deliveries_.empty() ? Delivery::Sent : deliveries_.back().delivery;
}

bool Desktop::sentFromDefaultProcessing() const {
    return !deliveries_.empty() && deliveries_.back().fromDefault;
}

// --- input hooks ---------------------------------------------------------------------------

bool Desktop::setHook(PFNINPUTHOOK proc, HMODULE hmod) {
    if (proc == nullptr) {
        return false;
    }
    // Held for the whole call, so that the count, the chain and the host's keys change together.
    // mutex_ and the presenter's mutex may be taken inside it, so they must not be held when
    // asking for it.
    std::lock_guard lock(systemHookMutex_);
    // The first hook takes the system-wide keys from the host; a host that
    // cannot give them (another program holds them) fails the call.
    if (systemHooks_ == 0 && !presenter().installSystemHook()) {
        return false;
    }
    // A second start asks for keys through the platform's socket: ours while
    // the hook is set. A live one of the same display means another program
    // holds the display's keys, as a refused grab does.
    MessageQueue* queue = queueOfThread();
    // A thread without a queue has nowhere to receive such keys: the socket is not started, and
    // the hook is set all the same.
    if (systemHooks_ == 0 && queue != nullptr &&
        !remoteKeys_.start(queue->handle(), presenter().hotKeySession())) {
        presenter().releaseSystemHook();
        return false;
    }
    if (!hooks_.set(proc, hmod)) {
        // Undone only if this would have been the first hook; otherwise the keys and the socket
        // serve hooks that are already set.
        if (systemHooks_ == 0) {
            remoteKeys_.stop();
            presenter().releaseSystemHook();
        }
        return false;
    }
    ++systemHooks_;
    return true;
}

bool Desktop::releaseHook(PFNINPUTHOOK proc, HMODULE hmod) {
    std::lock_guard lock(systemHookMutex_);
    if (!hooks_.release(proc, hmod)) {
        return false;
    }
    // The last release gives up what the first set took, in reverse order. With two hooks set, the
    // first release leaves both in place.
    if (--systemHooks_ == 0) {
        remoteKeys_.stop();
        presenter().releaseSystemHook();
    }
    return true;
}

bool Desktop::runInputHooks(HAB hab, QMSG& msg) {
    // The key set is asked first, so a message it does not offer reaches no hook and counts as not
    // taken.
    return hookKeys_.offersMessage(msg) && hooks_.run(hab, msg);
}

void Desktop::setHookKeys(const HookKeySet& keys) {
    std::lock_guard lock(systemHookMutex_);
    const HookKeySet before = hookKeys_.current();
    if (before == keys) {
        return;
    }
    // While the presenter moves from the old keys to the new, a key that it
    // took under either is offered; only then do the old ones go.
    hookKeys_.publish(before.unionWith(keys));
    presenter().hookKeysChanged(keys);
    hookKeys_.publish(keys);
}

// --- switch list -----------------------------------------------------------------------------

HSWITCH Desktop::addSwitchItem(SwitchItem item) {
    // The item gets its handle here, whatever it came with. A long title is cut to MAXNAMEL bytes,
    // not refused.
    item.hswitch = nextSwitch_++;
    if (item.title.size() > MAXNAMEL) {
        item.title.resize(MAXNAMEL);
    }
    switchList_.push_back(std::move(item));
    return switchList_.back().hswitch;
}

bool Desktop::removeSwitchItem(HSWITCH hswitch) {
    return std::erase_if(switchList_, [&](const SwitchItem& s) { return s.hswitch == hswitch; }) > 0;
}

void Desktop::removeSwitchItemsOf(HWND hwnd) {
    std::erase_if(switchList_, [&](const SwitchItem& s) { return s.hwnd == hwnd; });
}

SwitchItem* Desktop::switchItem(HSWITCH hswitch) {
    auto it = std::find_if(switchList_.begin(), switchList_.end(),
                           [&](const SwitchItem& s) { return s.hswitch == hswitch; });
    // Points into the vector, so it holds only until an item is added or removed.
    return it == switchList_.end() ? nullptr : &*it;
}

void Desktop::reset() {
    capsLock_ = false;
    // Destroy what is left from the top-level windows down, so that their
    // procedures see WM_DESTROY as usual.
    for (;;) {
        // The lists are copied because destroying a window changes them, and read anew each round
        // because a procedure that sees WM_DESTROY may create another window.
        std::vector<HWND> tops = desktopWindow_->children;
        std::vector<HWND> objects = objectWindow_->children;
        tops.insert(tops.end(), objects.begin(), objects.end());
        if (tops.empty()) {
            break;
        }
        for (HWND hwnd : tops) {
            destroyWindow(hwnd);
        }
    }
    {
        std::lock_guard lock(mutex_);
        windows_.clear();
        for (auto& [hmq, queue] : queues_) {
            QMSG ignored;
            // The queues are drained but stay in the map, so the pointers that threads keep from
            // queueOfThread remain good and the generation need not change.
            while (queue->take(ignored, NULLHANDLE, 0, 0, true)) {
            }
        }
    }
    {
        std::lock_guard lock(systemHookMutex_);
        hooks_.clear();
        if (systemHooks_ > 0) {
            // However many hooks were set, the host's keys were taken once and are released once.
            systemHooks_ = 0;
            remoteKeys_.stop();
            presenter().releaseSystemHook();
        }
    }
    // Called after the block above has ended, since it takes systemHookMutex_ itself.
    setHookKeys(HookKeySet::all());
    switchList_.clear();
    focus_ = NULLHANDLE;
    active_ = NULLHANDLE;
    capture_ = NULLHANDLE;
    placementDepth_ = 0;
    pendingPlacements_.clear();
}

}  // namespace pm::core
