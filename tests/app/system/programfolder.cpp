/*
 * Builds a program folder on disk and starts HKL in it: the constructor fills the folders, and
 * each run hands a script to the runner with its paths set to them.
 */
#include "programfolder.h"

namespace systemtest {

namespace fs = std::filesystem;

// The three paths are derived from root_, which must therefore stay declared before them in the
// class.
ProgramFolder::ProgramFolder()
    : folder_(root_.path() / "program"),
      config_(root_.path() / "config"),
      scratch_(root_.path() / "scratch") {
    fs::create_directories(folder_);
    fs::create_directories(config_);
    fs::create_directories(scratch_);
    fs::copy_file(HKL_FILE, folder_ / "HKL");
    fs::create_symlink(PM_LIBRARY_FILE, folder_ / fs::path(PM_LIBRARY_FILE).filename());
    fs::create_symlink(HKLHOOK_FILE, folder_ / "hklhook.so");
    fs::create_symlink(HKL_MANUAL_FILE, folder_ / "HKL.DOC");
}

testsupport::RunResult ProgramFolder::run(
    const std::string& script, std::vector<std::pair<std::string, std::string>> environment) const {
    testsupport::ScriptRun r;
    r.program = folder_ / "HKL";
    r.script = script;
    r.workingDirectory = scratch_;
    r.environment = std::move(environment);
    r.environment.emplace_back("PMLINUX_CONFIG_HOME", config_.string());
    r.environment.emplace_back("LIBPATH", "");
    return testsupport::runScripted(r);
}

}  // namespace systemtest
