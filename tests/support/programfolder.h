// A program folder of its own for each run of HKL: the program copied there
// (it finds its folder through its own path, so a link would lead back to the
// build), the platform, the hook module and the manual beside it, and a
// configuration folder of its own for the platform (window positions).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "profiletext.h"
#include "scriptrun.h"

namespace testsupport {

class ProgramFolder {
  public:
    // With a profile's text, HKL.DAT holds it; without, there is none (a
    // first start).
    explicit ProgramFolder(const std::string& profile = {});

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path program() const { return folder_ / "HKL"; }
    std::filesystem::path profile() const { return folder_ / "HKL.DAT"; }
    // The platform's configuration folder (window positions, objects).
    const std::filesystem::path& config() const { return config_; }
    // A folder for anything else a test needs (a working directory).
    const std::filesystem::path& scratch() const { return scratch_; }
    // The runtime folder ($XDG_RUNTIME_DIR, the user's alone) of the runs
    // from here, where a running HKL listens for a second start's --hotkey:
    // runs from one folder meet, and none meets the user's own.
    const std::filesystem::path& runtime() const { return runtime_; }

    void writeProfile(const std::string& text) const { writeFile(profile(), text); }
    void writeProfile(const std::vector<ProfileEntry>& entries) const { writeProfile(profileText(entries)); }

    // What HKL is started with from here, as NAME=value: this configuration
    // folder, no LIBPATH (the hook beside the program is found), the
    // presenter that the display chooses, and this runtime folder.
    std::vector<std::string> environment() const;

    // Starts HKL with the script on the headless desktop, as a user starts it.
    RunResult run(const std::string& script,
                  std::vector<std::pair<std::string, std::string>> environment = {}) const;

  private:
    TempFolder root_;
    std::filesystem::path folder_;
    std::filesystem::path config_;
    std::filesystem::path scratch_;
    std::filesystem::path runtime_;
};

}  // namespace testsupport

namespace systemtest {
using testsupport::ProgramFolder;
}  // namespace systemtest
