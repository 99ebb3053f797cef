// Splitting a session's parameter text into arguments.
#include "host/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of parameter texts through splitArguments and compares the resulting lists, so a
// new rule needs only a new row.
struct SplitCase {
    const char* text;
    std::vector<std::string> args;
};

// Quotes group text and vanish, even inside a word, and an empty pair makes an empty argument. A
// backslash is special only before a double quote. Shell characters, single quotes and newlines
// stay ordinary text.
const SplitCase kCases[] = {
    {"", {}},
    {"   \t  ", {}},
    {"one", {"one"}},
    {"one two", {"one", "two"}},
    {"  leading and trailing  ", {"leading", "and", "trailing"}},
    {"tab\tseparated\t\twords", {"tab", "separated", "words"}},
    {"\"two words\" third", {"two words", "third"}},
    {"\"tab\tinside\"", {"tab\tinside"}},
    {"a \"\" b", {"a", "", "b"}},
    {"\"\"", {""}},
    {"ab\"c d\"e", {"abc de"}},
    {"x\"\"y", {"xy"}},
    {"C:\\dir\\file.txt", {"C:\\dir\\file.txt"}},
    {"back\\\\slashes", {"back\\\\slashes"}},
    {"say \\\"hi\\\"", {"say", "\"hi\""}},
    {"\"quoted \\\" quote\"", {"quoted \" quote"}},
    {"trailing\\", {"trailing\\"}},
    {"$HOME * ~ ?.txt", {"$HOME", "*", "~", "?.txt"}},
    {"'single quoted' ;|&>", {"'single", "quoted'", ";|&>"}},
    {"$(echo hi) `id`", {"$(echo", "hi)", "`id`"}},
    {"\"open to the end", {"open to the end"}},
    {"a\nb", {"a\nb"}},
};

TEST(SplitArguments, FollowsTheQuotingRules) {
    for (const SplitCase& c : kCases) {
        EXPECT_EQ(pm::host::splitArguments(c.text), c.args) << "text: [" << c.text << "]";
    }
}

}  // namespace
