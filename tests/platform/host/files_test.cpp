// The bounded reader under every file the platform reads (its configuration
// files, the window positions, desktop entries): real files, FIFOs and
// devices.
#include "host/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "scriptrun.h"

namespace {

namespace fs = std::filesystem;

// Checks readTextFile by its result alone: a regular file gives its text, cut back to the last
// line end when the limit falls short, while other paths give nullopt. An empty string and nullopt
// are therefore different answers.
TEST(ReadTextFile, ReadsAtMostItsLimitAndCutsNoLine) {
    testsupport::TempFolder folder;
    struct Case {
        const char* what;
        std::string content;
        size_t limit;
        std::string expected;
    };
    // With limit 10, the 14 bytes of the third text would be cut inside "three", so only the 8
    // bytes through the line end after "two" are expected.
    const Case cases[] = {
        {"within the limit", "one\ntwo\n", 100, "one\ntwo\n"},
        {"exactly the limit", "one\ntwo", 7, "one\ntwo"},
        {"longer: up to the last line end within", "one\ntwo\nthree\n", 10, "one\ntwo\n"},
        {"longer, the limit right after a line end", "one\ntwo\nthree\n", 8, "one\ntwo\n"},
        {"longer without a line end within", std::string(10000, 'x'), 4096, ""},
        {"empty", "", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path file = folder.path() / "file";
        testsupport::writeFile(file, c.content);
        EXPECT_EQ(pm::host::readTextFile(file, c.limit), c.expected);
    }
}

TEST(ReadTextFile, WhatIsNoRegularFileIsNotRead) {
    testsupport::TempFolder folder;
    // Nothing ever opens the writing end, so an ordinary blocking open for reading would hang the
    // test here.
    ASSERT_EQ(mkfifo((folder.path() / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", folder.path() / "zero");
    for (const char* name : {"fifo", "zero", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pm::host::readTextFile(folder.path() / name, 4096), std::nullopt);
    }
    EXPECT_EQ(pm::host::readTextFile(folder.path().string(), 4096), std::nullopt);
}

}  // namespace
