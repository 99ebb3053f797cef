// Where a module name leads: the search along LIBPATH and the program's own
// directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pm::modules {

// The file that the module name names, or nothing when there is none.
//
// A name with a slash is a path and is taken as it is. Any other name is
// looked for as <name>.so, first as given and then in lower case, in each
// folder of libpath (colon-separated, in order; empty entries are skipped,
// not taken for the current directory) and then in programDirectory. The
// first regular file found ends the search, whether or not it loads.
std::optional<std::string> findModuleFile(std::string_view name, std::string_view libpath,
                                          const std::string& programDirectory);

// The folder of the program that runs (host::programFolder); empty when it
// cannot be read.
std::string programDirectory();

}  // namespace pm::modules
