// Test support: a fresh folder per test, and whole files read and written as
// bytes.
#ifndef HKL_TESTS_PROFILE_FILES_H
#define HKL_TESTS_PROFILE_FILES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace profiletest {

// Gives each test a folder of its own on disk and moves whole files in and out of it as raw bytes.
// The constructor creates the folder, file() builds paths inside it for writeBytes and readBytes,
// and names() shows what an operation left there. The destructor removes the folder with its
// contents.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hkl-profile-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp overwrites the six X characters in place, so it needs a writable,
        // zero-terminated buffer.
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
        }
        path_ = buffer.data();
    }
    ~TempFolder() {
        std::error_code ignored;
        // A test may have left the folder read-only.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        // With the error_code overload a failed removal is not thrown out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // The names of everything in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& item : std::filesystem::directory_iterator(path_)) {
            result.push_back(item.path().filename().string());
        }
        // directory_iterator gives no fixed order, and tests compare the result with literal
        // lists.
        std::sort(result.begin(), result.end());
        return result;
    }

  private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion returns from this function only, which must therefore stay void; the
    // calling test goes on.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace profiletest

#endif
