// The profile HKL.DAT as the program writes it, for tests and benchmarks that
// give the program entries to start with or compare what it saved.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One entry as the profile keeps it; an empty text is written as NULL.
struct ProfileEntry {
    std::string fileName;
    std::string directory;
    std::string parameters;
    std::string switchListText;
    std::string listBoxText;
    int switchListLength = 10;
    int sessionType = 3;
    char hotKey = 0;
};

// The profile's text for these entries, CR LF line ends, an empty line
// between entries.
std::string profileText(const std::vector<ProfileEntry>& entries);

}  // namespace testsupport
