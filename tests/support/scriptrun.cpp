/*
 * Runs a program in a forked child with its streams redirected to files, then collects its status
 * and output. The files live in a temporary folder that is removed once they have been read.
 */
#include "scriptrun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "pmtest-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Entries cannot be removed from a folder without write permission. The error codes keep the
    // destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> result;
    for (const auto& item : fs::directory_iterator(path_)) {
        result.push_back(item.path().filename().string());
    }
    // Directory iteration has no defined order.
    std::sort(result.begin(), result.end());
    return result;
}

std::string readFile(const fs::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

RunResult runScripted(const ScriptRun& run) {
    TempFolder scratch;
    fs::path script = scratch.path() / "run.hks";
    fs::path out = scratch.path() / "out";
    fs::path err = scratch.path() / "err";
    writeFile(script, run.script);

    pid_t pid = fork();
    if (pid == 0) {
        if (!run.workingDirectory.empty() && chdir(run.workingDirectory.c_str()) != 0) {
            // The child leaves by _exit or execv, so its copy of scratch is never destroyed and
            // the folder stays for the parent.
            _exit(127);
        }
        setenv("PMLINUX_PRESENTER", "headless", 1);
        setenv("PMLINUX_SCRIPT", run.scriptOnStandardInput ? "-" : script.c_str(), 1);
        // Set last, so the caller can override the two variables above.
        for (const auto& [name, value] : run.environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        int in = open(run.scriptOnStandardInput ? script.c_str() : "/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) {
            _exit(127);
        }
        // The alarm survives execv; SIGALRM, unless handled, ends the program and gives 128 + 14 =
        // 142.
        alarm(30);  // a run that hangs fails instead of holding up the suite
        std::vector<char*> argv{const_cast<char*>(run.program.c_str())};
        for (const std::string& argument : run.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(run.program.c_str(), argv.data());
        _exit(127);
    }
    RunResult result;
    int status = 0;
    // Testing pid first matters: waitpid with -1 would wait for any child. The result keeps status
    // -1.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

}  // namespace testsupport
