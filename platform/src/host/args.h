// Splitting a program's parameter text into arguments, without a shell.
//
// Blanks and tabs separate arguments. A double quote starts or ends a quoted
// stretch, in which blanks and tabs are ordinary; quoted and unquoted stretches
// touching each other form one argument (ab"c d"e is "abc de"), and "" on its
// own is an empty argument. A backslash immediately before a double quote makes
// it a literal quote, inside or outside a quoted stretch; every other backslash
// is an ordinary character, so C:\dir\file stays as it is. A quote left open
// runs to the end of the text. Nothing else is special: $, *, ~, ', ; and
// the like reach the program literally.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm::host {

std::vector<std::string> splitArguments(std::string_view text);

}  // namespace pm::host
