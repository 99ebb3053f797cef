/*
 * Lays out a temporary program folder with its configuration, scratch and runtime folders, and
 * starts HKL from it. The folders last as long as the object, so successive runs share what
 * earlier ones saved.
 */
#include "programfolder.h"

namespace testsupport {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder(const std::string& profile)
    : folder_(root_.path() / "program"),
      config_(root_.path() / "config"),
      scratch_(root_.path() / "scratch"),
      runtime_(root_.path() / "runtime") {
    fs::create_directories(folder_);
    fs::create_directories(config_);
    fs::create_directories(scratch_);
    fs::create_directories(runtime_);
    // Sets exactly mode 0700, whatever the umask left.
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(HKL_FILE, program());
    fs::create_symlink(PM_LIBRARY_FILE, folder_ / fs::path(PM_LIBRARY_FILE).filename());
    fs::create_symlink(HKLHOOK_FILE, folder_ / "hklhook.so");
    fs::create_symlink(HKL_MANUAL_FILE, folder_ / "HKL.DOC");
    if (!profile.empty()) {
        writeProfile(profile);
    }
}

std::vector<std::string> ProgramFolder::environment() const {
    return {"PMLINUX_CONFIG_HOME=" + config_.string(),
            "LIBPATH=", "PMLINUX_PRESENTER=", "XDG_RUNTIME_DIR=" + runtime_.string()};
}

RunResult ProgramFolder::run(const std::string& script,
                             std::vector<std::pair<std::string, std::string>> environment) const {
    ScriptRun r;
    r.program = program();
    r.script = script;
    r.workingDirectory = scratch_;
    r.environment = std::move(environment);
    // Added after the caller's variables; runScripted sets them in order, so these three win over
    // entries of the same name.
    r.environment.emplace_back("PMLINUX_CONFIG_HOME", config_.string());
    r.environment.emplace_back("LIBPATH", "");
    r.environment.emplace_back("XDG_RUNTIME_DIR", runtime_.string());
    return runScripted(r);
}

}  // namespace testsupport
