// One dlopen handle, owned: the library stays loaded as long as its Library
// object lives.
#pragma once

#include <string>

#include "pmdos.h"

namespace pm::modules {

class Library {
  public:
    Library() = default;
    ~Library();
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads the shared object at path (which must contain a slash, so that
    // the loader does no searching of its own); empty when it cannot be loaded.
    static Library open(const std::string& path);

    explicit operator bool() const { return handle_ != nullptr; }
    // The loader's handle: equal for two loads of the same file.
    const void* handle() const { return handle_; }

    // The export table that this object itself defines; null when it has
    // none (a table found only in one of its dependencies does not count).
    const PMEXPORTTABLE* exportTable() const;

  private:
    explicit Library(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace pm::modules
