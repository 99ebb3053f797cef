// Helpers of the module tests: LIBPATH set for one test, scratch folders with
// real files, and whether the loader has a file mapped.
#pragma once

#include <link.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pmtest {

// Sets LIBPATH (or removes it, for nullopt) and restores the old value.
class ScopedLibpath {
  public:
    explicit ScopedLibpath(const std::optional<std::string>& value) {
        if (const char* old = getenv("LIBPATH")) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedLibpath() { set(old_); }
    ScopedLibpath(const ScopedLibpath&) = delete;
    ScopedLibpath& operator=(const ScopedLibpath&) = delete;

  private:
    static void set(const std::optional<std::string>& value) {
        if (value) {
            setenv("LIBPATH", value->c_str(), 1);
        } else {
            unsetenv("LIBPATH");
        }
    }
    std::optional<std::string> old_;
};

// A fresh folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pmmodXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// True while the dynamic loader has the file mapped into this process.
inline bool isLoaded(const std::string& path) {
    struct Search {
        std::filesystem::path wanted;
        bool found = false;
    } search{std::filesystem::weakly_canonical(path)};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            std::error_code error;
            if (info->dlpi_name != nullptr && *info->dlpi_name != '\0' &&
                std::filesystem::weakly_canonical(info->dlpi_name, error) == s->wanted) {
                s->found = true;
            }
            return s->found ? 1 : 0;
        },
        &search);
    return search.found;
}

}  // namespace pmtest
