// DosLoadModule, DosQueryProcAddr, DosFreeModule and DosQueryModuleName.
//
// Return codes: a module name that leads to no file, or a path that names
// none, is ERROR_MOD_NOT_FOUND, whichever form the name had; a file that the
// loader refuses (not ELF, a missing dependency, unresolved symbols) or that
// has no export table is ERROR_BAD_EXE_FORMAT. The caller's fail-name buffer
// then receives the module name or the failing file's path.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "modules/library.h"
#include "modules/module_search.h"
#include "modules/module_table.h"
#include "pmdos.h"

namespace {

using pm::modules::ModuleTable;

// Copies text into the caller's buffer, cut to fit and always terminated.
void copyTruncated(PCH buffer, ULONG size, std::string_view text) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    const size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

std::string absolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::canonical(path, error);
    return error ? path : full.string();
}

}  // namespace

PMAPI APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod) {
    if (phmod == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *phmod = NULLHANDLE;
    if (pszModName == nullptr || *pszModName == '\0') {
        copyTruncated(pszFailName, cbFailName, "");
        return ERROR_INVALID_NAME;
    }
    const char* libpath = std::getenv("LIBPATH");
    const std::optional<std::string> file =
        pm::modules::findModuleFile(pszModName, libpath ? libpath : "", pm::modules::programDirectory());
    if (!file) {
        copyTruncated(pszFailName, cbFailName, pszModName);
        return ERROR_MOD_NOT_FOUND;
    }
    pm::modules::Library library = pm::modules::Library::open(*file);
    const PMEXPORTTABLE* exports = library.exportTable();
    if (exports == nullptr) {
        copyTruncated(pszFailName, cbFailName, *file);
        return ERROR_BAD_EXE_FORMAT;
    }
    *phmod = ModuleTable::instance().add(std::move(library), absolutePath(*file), exports);
    return NO_ERROR;
}

PMAPI APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PPFN ppfn) {
    if (ppfn == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *ppfn = nullptr;
    return ModuleTable::instance().resolve(hmod, ordinal, pszName, ppfn);
}

PMAPI APIRET DosFreeModule(HMODULE hmod) {
    return ModuleTable::instance().release(hmod);
}

PMAPI APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCH pch) {
    const std::optional<std::string> path = ModuleTable::instance().path(hmod);
    if (!path) {
        return ERROR_INVALID_HANDLE;
    }
    if (pch == nullptr || cbName <= path->size()) {
        return ERROR_BUFFER_OVERFLOW;
    }
    copyTruncated(pch, cbName, *path);
    return NO_ERROR;
}
