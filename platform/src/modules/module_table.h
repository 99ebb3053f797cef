// The modules that the process has loaded through DosLoadModule, each under
// its handle with a use count.
//
// Loading a file that is already in the table raises its count and answers
// its handle; the library is closed when the last use is freed. The table
// never runs a module's own code while it holds its lock: libraries are
// opened before and closed after, so a module's constructors and
// destructors may load and free modules themselves.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "modules/library.h"
#include "pmdos.h"

namespace pm::modules {

class ModuleTable {
  public:
    // The process's one table; it is never destroyed, so modules that are
    // still loaded at exit stay loaded until the process is gone.
    static ModuleTable& instance();

    // Records one use of library (opened from path, with the given export
    // table) and answers its handle. The library object is consumed: when the
    // file is already in the table, the extra loader reference it holds is
    // dropped after the lock is released.
    HMODULE add(Library library, std::string path, const PMEXPORTTABLE* exports);

    // Ends one use of hmod: ERROR_INVALID_HANDLE when it is not loaded. The
    // library is closed, outside the lock, when that was its last use.
    APIRET release(HMODULE hmod);

    // Takes one more use of a loaded module, as a second load would: for
    // the platform's own holders of a module's code, such as an installed
    // hook. False when hmod names no loaded module.
    bool retain(HMODULE hmod);

    // By ordinal when ordinal is not 0 (the name is then not looked at),
    // otherwise by name.
    APIRET resolve(HMODULE hmod, ULONG ordinal, PCSZ name, PFN* pfn) const;

    // The full path of the file the module was loaded from.
    std::optional<std::string> path(HMODULE hmod) const;

  private:
    struct Entry {
        Library library;
        std::string path;
        const PMEXPORTTABLE* exports = nullptr;
        unsigned long uses = 0;
    };

    ModuleTable() = default;
    HMODULE unusedHandle();

    mutable std::mutex mutex_;
    std::map<HMODULE, Entry> modules_;
    HMODULE lastHandle_ = NULLHANDLE;
};

}  // namespace pm::modules
