// Runs a program as a user starts it, on the headless desktop with a script:
// a real process with its own environment, its output captured.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ScriptRun {
    std::filesystem::path program;
    std::string script;  // the script's text, written to a file for the run
    std::vector<std::pair<std::string, std::string>> environment;  // added to ours
    std::filesystem::path workingDirectory;                        // empty: ours
    bool scriptOnStandardInput = false;                            // PMLINUX_SCRIPT=-
    std::vector<std::string> arguments = {};                       // after the program's path
};

struct RunResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Starts the program with PMLINUX_PRESENTER=headless and PMLINUX_SCRIPT
// naming the script, waits for it (a run is ended after 30 seconds) and
// returns what it printed and its status.
RunResult runScripted(const ScriptRun& run);

// A fresh folder under the system's temporary folder, removed with the object
// (also when a test left it read-only).
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The names of everything in the folder, sorted.
    std::vector<std::string> names() const;

  private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

}  // namespace testsupport
