// The input hook chain of the system queue.
//
// Every queue of the desktop runs the chain for each message it hands out,
// on whatever thread retrieves it, while the program's thread may set and
// release hooks. Readers therefore never block: the chain is an immutable
// list published through an atomic pointer, and a list that was replaced is
// freed only once no reader can still be walking it. A hook keeps its module
// loaded for as long as any list still holds it, so its code stays mapped
// until the last run that might call it has ended.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "pmwin.h"

namespace pm::core {

class HookChain {
  public:
    HookChain();
    ~HookChain();
    HookChain(const HookChain&) = delete;
    HookChain& operator=(const HookChain&) = delete;

    // Installs proc as the newest hook. A module handle other than NULLHANDLE
    // must name a loaded module, which then stays loaded until the hook is
    // released; false when it names none.
    bool set(PFNINPUTHOOK proc, HMODULE hmod);
    // Removes the newest installation of proc from hmod; false when there is
    // none. A run in progress skips it from now on.
    bool release(PFNINPUTHOOK proc, HMODULE hmod);
    // Offers msg to the hooks, newest first; true when one consumed it. Hooks
    // set during the run are not offered this message.
    bool run(HAB hab, QMSG& msg);
    // Releases every hook.
    void clear();

  private:
    struct Hook;
    struct List;

    void publish(std::unique_ptr<const List> next);
    std::vector<std::unique_ptr<const List>> takeReclaimable();
    void reclaimIfQuiet();

    std::mutex writer_;  // serialises changes; never taken by a run
    std::unique_ptr<const List> published_;
    std::atomic<const List*> current_{nullptr};
    std::atomic<unsigned long> readers_{0};
    std::atomic<bool> retiredPending_{false};
    std::vector<std::unique_ptr<const List>> retired_;  // guarded by writer_
};

}  // namespace pm::core
