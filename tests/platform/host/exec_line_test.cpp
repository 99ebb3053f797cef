// The Exec line of a desktop entry: quoting and field codes.
#include "host/exec_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Runs Exec lines through parseExecLine and compares the argument list, or expects no value where
// the line must be refused.
struct ExecCase {
    const char* exec;
    std::optional<Args> argv;
};

// Known field codes expand to nothing: alone they leave no argument, but "--file=%f" leaves
// "--file=". An unknown code, a single % at the end, an open quote or a line without a program
// refuses the whole line.
const ExecCase kCases[] = {
    {"app", Args{"app"}},
    {"app %f", Args{"app"}},
    {"app %F %u %U %i %c %k", Args{"app"}},
    {"app --file=%f --icon%i", Args{"app", "--file=", "--icon"}},
    {"app 100%%", Args{"app", "100%"}},
    {"app \"two words\" plain", Args{"app", "two words", "plain"}},
    {"app \"a \\\"quote\\\" and \\\\ and \\$HOME\"", Args{"app", "a \"quote\" and \\ and $HOME"}},
    {"app $HOME ~ *", Args{"app", "$HOME", "~", "*"}},
    {"/opt/my\\ app/bin --x", Args{"/opt/my app/bin", "--x"}},
    {"app %z", std::nullopt},
    {"app 50%", std::nullopt},
    {"app \"unterminated", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"%f", std::nullopt},
};

TEST(ExecLine, SplitsWithoutAShellAndRemovesFieldCodes) {
    for (const ExecCase& c : kCases) {
        EXPECT_EQ(pm::host::parseExecLine(c.exec), c.argv) << "Exec=" << c.exec;
    }
}

}  // namespace
