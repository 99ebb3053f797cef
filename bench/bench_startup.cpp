// The start of HKL: from the moment the program is started (exec) to its
// main window shown with the message queue idle, and its resident memory
// then, on the headless desktop, with no profile, with 1,000 entries, and
// with no profile but a stored window size of 32000 x 32000 (as a record
// from a screen that no longer is may hold).
//
// The program measured is HKL's own start-up, linked into this program: the
// parent starts this program again as the child, which runs hklMain in a
// temporary program folder and, at the first moment it waits for input,
// reports the time and its resident memory and quits.
//
//   bench_startup [runs]        (default 30 runs per profile)
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pm.h"
#include "pm/driver.h"
#include "programfolder.h"
#include "startup.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

long long nowNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

std::string profileOf(int entries) {
    std::vector<testsupport::ProfileEntry> list;
    for (int i = 0; i < entries; ++i) {
        std::string n = std::to_string(i);
        list.push_back({"/usr/bin/program" + n, "/tmp", "--number " + n, "Program " + n,
                        "Program number " + n, 10, 3, static_cast<char>('A' + i % 26)});
    }
    return testsupport::profileText(list);
}

// The child: the program in its folder, reporting at its first idle moment.
int child(const char* folder, const char* report) {
    std::string path = std::string(folder) + "/HKL";
    pm::driver::setProgramPath(path);
    pm::driver::whenIdle([report] {
        long long at = nowNanoseconds();
        long rss = residentKilobytes();
        std::ofstream(report) << at << " " << rss << "\n";
        HWND frame = pm::driver::activeWindow();
        WinPostMsg(WinWindowFromID(frame, FID_CLIENT), WM_CLOSE, MPVOID, MPVOID);
    });
    char* argv[] = {path.data(), nullptr};
    return hklMain(1, argv);
}

struct Sample {
    double milliseconds;
    long rssKilobytes;
};

Sample runOnce(const std::string& self, const testsupport::ProgramFolder& folder) {
    std::string report = (folder.scratch() / "report").string();
    fs::remove(report);
    std::vector<std::string> settings = {
        "BENCH_STARTUP_FOLDER=" + folder.folder().string(), "BENCH_STARTUP_REPORT=" + report,
        "PMLINUX_CONFIG_HOME=" + folder.config().string(), "PMLINUX_PRESENTER=headless"};
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "LIBPATH=", 8) != 0) {
            env.push_back(*e);
        }
    }
    for (std::string& s : settings) {
        env.push_back(s.data());
    }
    env.push_back(nullptr);
    std::string name = self;
    char* args[] = {name.data(), nullptr};
    long long started = nowNanoseconds();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args, env.data()) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    long long idleAt = 0;
    long rss = 0;
    std::ifstream in(report);
    if (!(in >> idleAt >> rss) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the child did not report (status %d)\n", status);
        std::exit(1);
    }
    return Sample{static_cast<double>(idleAt - started) / 1e6, rss};
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* folder = std::getenv("BENCH_STARTUP_FOLDER")) {
        return child(folder, std::getenv("BENCH_STARTUP_REPORT"));
    }
    int runs = argc > 1 ? std::atoi(argv[1]) : 30;
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // The program runs linked into this one; its folder holds the hook and
    // the profile.
    testsupport::ProgramFolder folder;

    std::printf("%-14s %10s %10s %10s %12s\n", "profile", "median ms", "min ms", "max ms", "RSS KiB");
    struct Case {
        const char* name;
        int entries;
        const char* stored;  // the window-position record, empty for none
    };
    const Case cases[] = {{"none", 0, ""},
                          {"1,000 entries", 1000, ""},
                          {"32000 x 32000", 0, "HKL\tWinSwp\t0 0 32000 32000 normal\n"}};
    for (const Case& c : cases) {
        fs::remove(folder.profile());
        if (c.entries > 0) {
            folder.writeProfile(profileOf(c.entries));
        }
        std::vector<double> times;
        std::vector<long> rss;
        for (int i = 0; i < runs; ++i) {
            // Each run stores its own position as it ends.
            fs::remove(folder.config() / "windowpos");
            if (*c.stored != '\0') {
                std::ofstream(folder.config() / "windowpos", std::ios::binary) << c.stored;
            }
            Sample s = runOnce(self, folder);
            times.push_back(s.milliseconds);
            rss.push_back(s.rssKilobytes);
        }
        std::sort(times.begin(), times.end());
        std::sort(rss.begin(), rss.end());
        std::printf("%-14s %10.2f %10.2f %10.2f %12ld\n", c.name, times[times.size() / 2], times.front(),
                    times.back(), rss[rss.size() / 2]);
    }
    return 0;
}
