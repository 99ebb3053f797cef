#include "modules/library.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

namespace pm::modules {

Library::~Library() {
    if (handle_) {
        dlclose(handle_);
    }
}

Library::Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        Library old(std::exchange(handle_, std::exchange(other.handle_, nullptr)));
    }
    return *this;
}

Library Library::open(const std::string& path) {
    // Every symbol is bound now, so that a module with unresolved references
    // fails here and not in the middle of a call; RTLD_LOCAL keeps one
    // module's symbols from satisfying another's.
    return Library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

const PMEXPORTTABLE* Library::exportTable() const {
    if (!handle_) {
        return nullptr;
    }
    void* symbol = dlsym(handle_, PM_EXPORT_TABLE_SYMBOL);
    if (!symbol) {
        return nullptr;
    }
    // dlsym also searches the object's dependencies; the table must be this
    // object's own.
    link_map* own = nullptr;
    link_map* definer = nullptr;
    Dl_info info{};
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(symbol, &info, reinterpret_cast<void**>(&definer), RTLD_DL_LINKMAP) == 0 || own != definer) {
        return nullptr;
    }
    const auto* table = static_cast<const PMEXPORTTABLE*>(symbol);
    if (table->cExports != 0 && table->aExports == nullptr) {
        return nullptr;
    }
    return table;
}

}  // namespace pm::modules
