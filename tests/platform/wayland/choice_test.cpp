// Which desktop the program comes up on, and what it says when it cannot:
// HKL itself, started with the variables a user's session would have, on a
// compositor of the test's own that cannot show windows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scriptrun.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Ended {
    // Stays -1 when the run had to be killed at the deadline, a value that neither an exit nor a
    // signal yields.
    int status = -1;
    std::string err;
};

// HKL with exactly these variables; its status and standard error.
Ended runHkl(const fs::path& folder, const std::vector<std::string>& env) {
    // Truncated at each start, so a case reads only its own run's output although all of them
    // share the folder.
    const fs::path err = folder / "stderr.txt";
    // These pointers borrow the strings in env, which outlive the exec; execve finds the end by
    // the null pushed last.
    std::vector<char*> envp;
    for (const std::string& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    const std::string program = HKL_FILE;
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execve(argv[0], argv, envp.data());
        // Reached only if execve fails. 127 matches no expected status, and _exit leaves the test
        // runner's copied buffers and exit handlers alone.
        _exit(127);
    }
    Ended ended;
    const auto until = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, so this polls every 5 ms for up to
    // ten seconds.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return ended;
        }
        std::this_thread::sleep_for(5ms);
    }
    // A death by signal is told apart as a shell does it: SIGABRT, 6, becomes 134.
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ended.err = testsupport::readFile(err);
    return ended;
}

// The test's own compositor, with only wl_compositor, ended by process id.
class BareCompositor {
  public:
    // Failure is not reported here: socket_ stays empty, which the test must check before using
    // the name.
    explicit BareCompositor(const fs::path& runtime) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        const std::string variable = "XDG_RUNTIME_DIR=" + runtime.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            char* argv[] = {const_cast<char*>(BARE_COMPOSITOR_PATH), nullptr};
            char* envp[] = {const_cast<char*>(variable.c_str()), nullptr};
            ::execve(argv[0], argv, envp);
            _exit(127);
        }
        ::close(out[1]);
        char name[64] = {};
        // Blocks until the name is printed, so no sleep is needed. The parent has closed its own
        // write end, so a child that ends without printing gives 0 here instead of a hang.
        ssize_t n = ::read(out[0], name, sizeof name - 1);
        ::close(out[0]);
        if (n > 1) {
            // For example, "wayland-0\n" reads as 10 bytes and leaves the 9 of the name.
            socket_.assign(name, static_cast<std::size_t>(n - 1));  // less the newline
        }
    }
    ~BareCompositor() {
        // Without a child there is nothing to end, and kill with 0 or -1 would signal the whole
        // process group or more.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& socket() const { return socket_; }

  private:
    pid_t pid_ = 0;
    std::string socket_;
};

TEST(PresenterChoice, WithoutWhatAWindowNeedsOrAnyDesktopItSaysSoInOneLine) {
    testsupport::TempFolder folder;
    const fs::path runtime = folder.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    BareCompositor bare(runtime);
    ASSERT_FALSE(bare.socket().empty()) << "the bare compositor did not come up";
    const std::string runtimeVar = "XDG_RUNTIME_DIR=" + runtime.string();

    struct Case {
        const char* name;
        std::vector<std::string> env;
        int status;
        // Status 1 goes with a compositor that was reached but lacks a global, 2 with no usable
        // display at all.
        const char* says;
    } cases[] = {
        {"a compositor without xdg_wm_base",
         {runtimeVar, "WAYLAND_DISPLAY=" + bare.socket()},
         1,
         "xdg_wm_base"},
        {"forced Wayland without WAYLAND_DISPLAY",
         {runtimeVar, "PMLINUX_PRESENTER=wayland"},
         2,
         "WAYLAND_DISPLAY is not set"},
        {"a WAYLAND_DISPLAY where nothing answers, and no DISPLAY",
         {runtimeVar, "WAYLAND_DISPLAY=wayland-none"},
         2,
         "no display"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> env = c.env;
        // The environment is built from nothing, so the DISPLAY of whoever runs the tests cannot
        // change the outcome.
        env.push_back("PATH=/usr/bin:/bin");
        Ended ended = runHkl(folder.path(), env);
        EXPECT_EQ(ended.status, c.status) << c.name << ": " << ended.err;
        EXPECT_NE(ended.err.find(c.says), std::string::npos) << c.name << ": " << ended.err;
        EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << c.name << ": " << ended.err;
    }
}

}  // namespace
