// Every example script in examples/ runs through against the built program,
// each in a fresh program folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "programfolder.h"

namespace {

namespace fs = std::filesystem;

// Called once while the tests are registered, so each script file in the folder becomes a test of
// its own with no list to keep.
std::vector<std::string> exampleNames() {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(EXAMPLES_DIR)) {
        if (file.path().extension() == ".hks") {
            names.push_back(file.path().stem().string());
        }
    }
    // A directory iterator gives its entries in no set order; sorting keeps the order of the tests
    // the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    // GoogleTest takes only letters, digits and underscores in a test name, so "two-keys" becomes
    // "two_keys". The parameter itself stays unchanged, as RunsThrough builds the file name from
    // it.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, RunsThrough) {
    systemtest::ProgramFolder program;
    std::string script = testsupport::readFile(fs::path(EXAMPLES_DIR) / (GetParam() + ".hks"));
    ASSERT_FALSE(script.empty());
    testsupport::RunResult result = program.run(script);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(exampleNames()), testName);

}  // namespace
