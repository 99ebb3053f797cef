// Test support: a fresh folder per test, and whole files read and written as
// bytes.
#ifndef HKL_TESTS_PROFILE_FILES_H
#define HKL_TESTS_PROFILE_FILES_H

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "scriptrun.h"

namespace profiletest {

using testsupport::TempFolder;

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion returns from this function only, which must therefore stay void; the
    // calling test goes on.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string readBytes(const std::string& path) {
    return testsupport::readFile(path);
}

}  // namespace profiletest

#endif
