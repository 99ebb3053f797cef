// PrfQueryProfileString and PrfWriteProfileString on the settings file of a
// temporary configuration folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pm.h"

namespace {

namespace fs = std::filesystem;

// Runs the profile calls against a real settings file, checking both what a query returns and the
// exact bytes left on disk. Each test gets its own folder through PMLINUX_CONFIG_HOME, which has
// to be set before the first profile call. Tests store records through PrfWriteProfileString, or
// lay down raw bytes with writeFile for contents that call would not produce. A record is one
// line: application, key and text, parted by tabs and closed by a line end.
class ProfileStringsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/hkl-prf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Only the outer folder exists at this point; the first store has to create both levels
        // below it.
        config = folder + "/config/pmlinux";
        setenv("PMLINUX_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PMLINUX_CONFIG_HOME");
        fs::remove_all(folder);
    }

    // A missing file also gives "", because the stream that failed to open has nothing to iterate
    // over.
    std::string file() const {
        std::ifstream in(config + "/settings", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeFile(const std::string& text) const {
        fs::create_directories(config);
        std::ofstream(config + "/settings", std::ios::binary) << text;
    }
    // The text under the names, "<none>" without one (no default given).
    static std::string query(const char* app, const char* key) {
        // The filler exposes a call that returns a count without writing: a count of 4 would not
        // match the 10 that "untouched" gives.
        char buffer[64] = "untouched";
        ULONG n = PrfQueryProfileString(HINI_USERPROFILE, app, key, nullptr, buffer, sizeof buffer);
        if (n == 0) {
            return "<none>";
        }
        EXPECT_EQ(n, std::string(buffer).size() + 1) << "the count holds the terminating zero";
        return buffer;
    }

    std::string folder;
    std::string config;
};

TEST_F(ProfileStringsTest, ATextWrittenIsReadBackReplacedInPlaceAndRemovedWithNull) {
    EXPECT_EQ(query("HKL", "Keys"), "<none>") << "no file yet";
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "HKL", "Keys", "entries"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "HKL", "Again", "next"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Other", "Keys", "x y"));
    // The mask leaves out nothing that chmod can set for user, group and others, so any group or
    // other access fails the comparison.
    EXPECT_EQ((fs::status(config).permissions() & fs::perms::all), fs::perms::owner_all)
        << "the folder made on the way is the user's alone";
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "HKL", "Keys", "all"));

    // The replaced record keeps its place as the first line instead of moving to the end.
    EXPECT_EQ(file(), "HKL\tKeys\tall\nHKL\tAgain\tnext\nOther\tKeys\tx y\n");
    EXPECT_EQ(query("HKL", "Keys"), "all");
    EXPECT_EQ(query("Other", "Keys"), "x y");
    EXPECT_EQ(query("hkl", "Keys"), "<none>") << "names are compared exactly";

    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "HKL", "Keys", nullptr));
    EXPECT_EQ(query("HKL", "Keys"), "<none>");
    EXPECT_EQ(file(), "HKL\tAgain\tnext\nOther\tKeys\tx y\n");
}

TEST_F(ProfileStringsTest, WithoutATextTheDefaultIsCopiedAndALongTextIsCutToTheBuffer) {
    char buffer[5] = "";
    EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "HKL", "Keys", "all", buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "all");

    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "HKL", "Again", "minimise"));
    // Five bytes hold "mini" and the terminating zero, so the count is that of the cut copy, not
    // the 9 that "minimise" would need.
    EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "HKL", "Again", "stay", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "mini");
    EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "HKL", "Again", "stay", buffer, 0), 0u);
}

TEST_F(ProfileStringsTest, NamesAndTextsThatALineCannotHoldAreRefusedAndTheFileKept) {
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "HKL", "Keys", "entries"));
    // A tab inside a name would shift the fields, and a line end would split the record in two;
    // empty names are refused as well.
    const char* refused[][3] = {
        {"", "Keys", "all"},     {"HKL", "", "all"},       {"H\tKL", "Keys", "all"},
        {"HKL", "K\nys", "all"}, {"HKL", "Keys", "a\nll"}, {"HKL", "Keys", "a\rll"},
    };
    for (const auto& names : refused) {
        EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, names[0], names[1], names[2]))
            << names[0] << "/" << names[1];
    }
    EXPECT_FALSE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "HKL", "Keys", "all"));
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, nullptr, "Keys", "all"));
    EXPECT_EQ(file(), "HKL\tKeys\tentries\n");
}

TEST_F(ProfileStringsTest, ALineCutShortOrWithoutBothNamesIsNoTextAndTheLastOfTwoCounts) {
    // Five lines: a record, one without tabs, one with an empty application name, a later
    // duplicate of the first, and one lacking its line end.
    writeFile("HKL\tKeys\tall\nbroken line\n\tKeys\tx\nHKL\tKeys\tentries\nHKL\tAgain\tnext");
    EXPECT_EQ(query("HKL", "Keys"), "entries");
    EXPECT_EQ(query("HKL", "Again"), "<none>") << "a line without its line end was cut short";
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "HKL", "Keys", "all"));
    // The store rewrites the file from the valid records only: both HKL/Keys lines become one, and
    // the three unusable lines disappear.
    EXPECT_EQ(file(), "HKL\tKeys\tall\n");
}

TEST_F(ProfileStringsTest, AStoreThatTheFileCouldNotReadBackIsRefusedAndNoRecordIsLost) {
    // 64 KiB is what a query reads of the file.
    const std::string longText(70 * 1024, 'x');
    // The record after the 70 KiB line lies beyond the 64 KiB read, so a rewrite built from that
    // part alone would drop it.
    const std::string farRecord = std::string(70 * 1024, '#') + "\nOther\tKey\tfar\n";
    struct Case {
        const char* what;
        std::string before;  // the file, "" for none
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"a text longer than what is read", "HKL\tKeys\tentries\n", "Long", longText.c_str()},
        {"a file longer than what is read", "HKL\tKeys\tentries\n" + farRecord, "Again", "next"},
        {"a removal in such a file", "HKL\tKeys\tentries\n" + farRecord, "Keys", nullptr},
    };
    for (const Case& c : cases) {
        writeFile(c.before);
        EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "HKL", c.key, c.text)) << c.what;
        // Comparing inside EXPECT_TRUE keeps a failure from printing both 70 KiB texts.
        EXPECT_TRUE(file() == c.before) << c.what << ": the former records are kept";
        EXPECT_EQ(query("HKL", "Keys"), "entries") << c.what;
    }
}

}  // namespace
