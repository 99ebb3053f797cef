// The resource tables of the program and its modules.
#include <map>
#include <mutex>

#include "pmdlg.h"

namespace {

// Holds only a pointer to the registered array, which must therefore outlive every lookup and
// every use of a result.
struct Table {
    PCPMRESOURCE resources = nullptr;
    ULONG count = 0;
};

std::mutex& tablesMutex() {
    // Built on first use, so registration also works from static initialisers in other files.
    static std::mutex mutex;
    return mutex;
}

// Several tables may be registered under one module; the newest wins.
std::multimap<HMODULE, Table>& tables() {
    static std::multimap<HMODULE, Table> all;
    return all;
}

}  // namespace

BOOL PmRegisterResources(HMODULE hmod, PCPMRESOURCE aResources, ULONG cResources) {
    if (aResources == nullptr && cResources != 0) {
        return FALSE;
    }
    std::lock_guard lock(tablesMutex());
    tables().emplace(hmod, Table{aResources, cResources});
    return TRUE;
}

PCPMRESOURCE PmFindResource(HMODULE hmod, ULONG type, ULONG id) {
    std::lock_guard lock(tablesMutex());
    auto [first, last] = tables().equal_range(hmod);
    PCPMRESOURCE found = nullptr;
    for (auto it = first; it != last; ++it) {
        for (ULONG i = 0; i < it->second.count; ++i) {
            const PMRESOURCE& r = it->second.resources[i];
            if (r.type == type && r.id == id) {
                // No early exit: entries under one key keep their insertion order, so the last
                // match comes from the newest table. Duplicates within one table resolve the same
                // way.
                found = &r;
            }
        }
    }
    return found;
}
