/*
 * Maps each handle to a library, its path, its export table and a use count, all guarded by one
 * mutex. A load adds an entry or counts it up, a release counts it down and erases it at zero, and
 * lookups read it under the same lock.
 */
#include "modules/module_table.h"

#include <cstring>
#include <utility>

namespace pm::modules {
namespace {

// The first match wins, so a later duplicate is not reached. Ordinal 0 with a null name matches
// nothing.
PFN findExport(const PMEXPORTTABLE& table, ULONG ordinal, PCSZ name) {
    for (ULONG i = 0; i < table.cExports; ++i) {
        const PMEXPORT& entry = table.aExports[i];
        const bool match = ordinal != 0 ? entry.ordinal == ordinal
                                        : name && entry.pszName && std::strcmp(entry.pszName, name) == 0;
        if (match) {
            return entry.pfn;
        }
    }
    return nullptr;
}

}  // namespace

ModuleTable& ModuleTable::instance() {
    static auto* const table = new ModuleTable;
    return *table;
}

// Call with mutex_ held: it changes lastHandle_ and reads modules_.
HMODULE ModuleTable::unusedHandle() {
    // Handles are not reused while the counter lasts, so a stale handle of a
    // freed module does not silently name a module loaded later.
    do {
        ++lastHandle_;
    } while (lastHandle_ == NULLHANDLE || modules_.count(lastHandle_) != 0);
    return lastHandle_;
}

HMODULE ModuleTable::add(Library library, std::string path, const PMEXPORTTABLE* exports) {
    // Declared before the lock and so destroyed after it, which lets dlclose run with mutex_ free.
    Library duplicate;
    std::lock_guard lock(mutex_);
    for (auto& [hmod, entry] : modules_) {
        // The entry keeps the path and exports of its first load.
        if (entry.library.handle() == library.handle()) {
            ++entry.uses;
            duplicate = std::move(library);
            return hmod;
        }
    }
    const HMODULE hmod = unusedHandle();
    modules_.emplace(hmod, Entry{std::move(library), std::move(path), exports, 1});
    return hmod;
}

APIRET ModuleTable::release(HMODULE hmod) {
    Library closing;
    std::lock_guard lock(mutex_);
    const auto found = modules_.find(hmod);
    if (found == modules_.end()) {
        return ERROR_INVALID_HANDLE;
    }
    if (--found->second.uses == 0) {
        // Moved out first, since erasing an entry that still owned its library would close it
        // under the lock.
        closing = std::move(found->second.library);
        modules_.erase(found);
    }
    return NO_ERROR;
}

bool ModuleTable::retain(HMODULE hmod) {
    std::lock_guard lock(mutex_);
    const auto found = modules_.find(hmod);
    if (found == modules_.end()) {
        return false;
    }
    ++found->second.uses;
    return true;
}

// Takes no use of the module: the address is good only while the module stays loaded.
APIRET ModuleTable::resolve(HMODULE hmod, ULONG ordinal, PCSZ name, PFN* pfn) const {
    std::lock_guard lock(mutex_);
    const auto found = modules_.find(hmod);
    if (found == modules_.end()) {
        return ERROR_INVALID_HANDLE;
    }
    *pfn = findExport(*found->second.exports, ordinal, name);
    if (*pfn == nullptr) {
        return ordinal != 0 ? ERROR_INVALID_ORDINAL : ERROR_PROC_NOT_FOUND;
    }
    return NO_ERROR;
}

std::optional<std::string> ModuleTable::path(HMODULE hmod) const {
    std::lock_guard lock(mutex_);
    const auto found = modules_.find(hmod);
    if (found == modules_.end()) {
        return std::nullopt;
    }
    return found->second.path;
}

}  // namespace pm::modules
