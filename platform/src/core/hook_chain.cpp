#include "core/hook_chain.h"

#include <utility>

#include "modules/module_table.h"

namespace pm::core {

// One installed hook. It holds a use of its module, given back when the last
// list that names the hook is freed.
struct HookChain::Hook {
    Hook(PFNINPUTHOOK p, HMODULE m) : proc(p), hmod(m) {}
    ~Hook() {
        if (hmod != NULLHANDLE) {
            modules::ModuleTable::instance().release(hmod);
        }
    }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    const PFNINPUTHOOK proc;
    const HMODULE hmod;
    std::atomic<bool> released{false};
};

// The hooks in order of installation, the newest last.
struct HookChain::List {
    std::vector<std::shared_ptr<Hook>> hooks;
};

HookChain::HookChain() = default;

HookChain::~HookChain() {
    clear();
}

bool HookChain::set(PFNINPUTHOOK proc, HMODULE hmod) {
    if (proc == nullptr) {
        return false;
    }
    if (hmod != NULLHANDLE && !modules::ModuleTable::instance().retain(hmod)) {
        return false;
    }
    auto hook = std::make_shared<Hook>(proc, hmod);
    std::vector<std::unique_ptr<const List>> freed;
    {
        std::lock_guard lock(writer_);
        auto next = std::make_unique<List>();
        if (published_) {
            next->hooks = published_->hooks;
        }
        next->hooks.push_back(std::move(hook));
        publish(std::move(next));
        freed = takeReclaimable();
    }
    return true;
}

bool HookChain::release(PFNINPUTHOOK proc, HMODULE hmod) {
    std::vector<std::unique_ptr<const List>> freed;
    {
        std::lock_guard lock(writer_);
        if (!published_) {
            return false;
        }
        const auto& hooks = published_->hooks;
        size_t i = hooks.size();
        while (i > 0 && !(hooks[i - 1]->proc == proc && hooks[i - 1]->hmod == hmod)) {
            --i;
        }
        if (i == 0) {
            return false;
        }
        hooks[i - 1]->released.store(true, std::memory_order_release);
        std::unique_ptr<List> next;
        if (hooks.size() > 1) {
            next = std::make_unique<List>();
            next->hooks = hooks;
            next->hooks.erase(next->hooks.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
        publish(std::move(next));
        freed = takeReclaimable();
    }
    // The lists, and with them the module uses, go outside the lock: freeing
    // a module runs its own code, which may set or release hooks.
    return true;
}

void HookChain::clear() {
    std::vector<std::unique_ptr<const List>> freed;
    {
        std::lock_guard lock(writer_);
        if (published_) {
            for (const auto& hook : published_->hooks) {
                hook->released.store(true, std::memory_order_release);
            }
        }
        publish(nullptr);
        freed = takeReclaimable();
    }
}

// Under writer_: makes next the list that runs see from now on. The list it
// replaces waits until no run can still hold it.
void HookChain::publish(std::unique_ptr<const List> next) {
    current_.store(next.get(), std::memory_order_seq_cst);
    if (published_) {
        retired_.push_back(std::move(published_));
        // Sequentially consistent with the count of runs: either the change
        // sees the last run gone (and frees at once) or that run sees this.
        retiredPending_.store(true, std::memory_order_seq_cst);
    }
    published_ = std::move(next);
}

// Under writer_: the replaced lists that no run can hold any more. A run that
// began before a list was replaced is still counted in readers_; one that
// begins after it already sees the newer list.
std::vector<std::unique_ptr<const HookChain::List>> HookChain::takeReclaimable() {
    std::vector<std::unique_ptr<const List>> freed;
    if (!retired_.empty() && readers_.load(std::memory_order_seq_cst) == 0) {
        freed.swap(retired_);
        retiredPending_.store(false, std::memory_order_relaxed);
    }
    return freed;
}

void HookChain::reclaimIfQuiet() {
    std::vector<std::unique_ptr<const List>> freed;
    std::lock_guard lock(writer_);
    freed = takeReclaimable();
    // freed is destroyed after the lock is released (declared before it).
}

bool HookChain::run(HAB hab, QMSG& msg) {
    // No hook installed: one load, and nothing else on the message's way.
    if (current_.load(std::memory_order_acquire) == nullptr) {
        return false;
    }
    readers_.fetch_add(1, std::memory_order_seq_cst);
    const List* list = current_.load(std::memory_order_seq_cst);
    bool consumed = false;
    if (list != nullptr) {
        for (size_t i = list->hooks.size(); i-- > 0;) {
            const Hook& hook = *list->hooks[i];
            if (hook.released.load(std::memory_order_acquire)) {
                continue;
            }
            if (hook.proc(hab, &msg)) {
                consumed = true;
                break;
            }
        }
    }
    // The last run out frees what the changes made while it ran left behind.
    if (readers_.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
        retiredPending_.load(std::memory_order_seq_cst)) {
        reclaimIfQuiet();
    }
    return consumed;
}

}  // namespace pm::core
