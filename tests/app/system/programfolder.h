// A program folder of its own for each run of HKL: the program copied there
// (it finds its folder through its own path, so a link would lead back to the
// build), the platform, the hook module and the manual beside it, and a
// configuration folder of its own for the platform (window positions).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scriptrun.h"

namespace systemtest {

class ProgramFolder {
  public:
    ProgramFolder();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path profile() const { return folder_ / "HKL.DAT"; }
    // The platform's configuration folder (window positions, objects).
    const std::filesystem::path& config() const { return config_; }
    // A folder for anything else a test needs (a working directory).
    const std::filesystem::path& scratch() const { return scratch_; }

    // Starts HKL with the script, as a user starts it.
    testsupport::RunResult run(const std::string& script,
                               std::vector<std::pair<std::string, std::string>> environment = {}) const;

  private:
    testsupport::TempFolder root_;
    std::filesystem::path folder_;
    std::filesystem::path config_;
    std::filesystem::path scratch_;
};

}  // namespace systemtest
