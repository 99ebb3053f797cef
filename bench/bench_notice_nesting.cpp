// How deep the notice boxes of undefined hot keys can nest: each press of an
// undefined key opens one more notice inside the last one's modal loop. The
// program opens levels one at a time (a fresh press, not a held key's
// repeat), measures the stack each level takes, and reports how many levels
// the thread's stack holds.
//
//   bench_notice_nesting [levels]     (default 1000)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pm.h"
#include "pm/driver.h"
#include "startup.h"

namespace {

int gLevels = 1000;
int gDepth = 0;
int gNoticesOpen = 0;  // at the deepest level
const char* gFirstLocal = nullptr;
const char* gDeepestLocal = nullptr;
std::chrono::steady_clock::time_point gStart;

HWND hostWindow() {
    static HWND host = pm::driver::createHostWindow("Other");
    return host;
}

void nextLevel() {
    char local = 0;
    if (gDepth == 1) {
        gFirstLocal = &local;
    }
    gDeepestLocal = &local;
    if (gDepth == gLevels) {
        for (HWND top : pm::driver::topLevelWindows()) {
            gNoticesOpen += pm::driver::windowText(top) == "Quintelbarrow - Notice" ? 1 : 0;
        }
        // Every loop ends on WM_QUIT and posts it again for the one outside.
        WinPostQueueMsg(WinQueryWindowULong(pm::driver::activeWindow(), QWL_HMQ), WM_QUIT, MPVOID, MPVOID);
        return;
    }
    ++gDepth;
    WinSetFocus(HWND_DESKTOP, hostWindow());
    pm::driver::pressChar('Z', KC_CTRL | KC_SHIFT);
    pm::driver::whenIdle(nextLevel);
}

}  // namespace

int main(int argc, char** argv) {
    gLevels = argc > 1 ? std::atoi(argv[1]) : 1000;
    char pattern[] = "/tmp/hkl-bench-nesting-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 1;
    }
    std::string folder = pattern;
    setenv("PMLINUX_CONFIG_HOME", (folder + "/config").c_str(), 1);
    unsetenv("LIBPATH");
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::filesystem::create_symlink(std::filesystem::path(self).parent_path() / "hklhook.so",
                                    folder + "/hklhook.so");
    std::string path = folder + "/HKL";
    pm::driver::setProgramPath(path);
    gStart = std::chrono::steady_clock::now();
    pm::driver::whenIdle(nextLevel);
    char* args[] = {path.data(), nullptr};
    int code = hklMain(1, args);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();

    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    long perLevel = gDepth > 1 ? static_cast<long>(gFirstLocal - gDeepestLocal) / (gDepth - 1) : 0;
    std::printf("levels opened        %d, notices open at the deepest %d (exit code %d)\n", gDepth,
                gNoticesOpen, code);
    std::printf("stack per level      %ld bytes\n", perLevel);
    std::printf("stack limit          %ld KiB\n", static_cast<long>(stack.rlim_cur / 1024));
    if (perLevel > 0) {
        std::printf("levels the stack holds  about %ld\n", static_cast<long>(stack.rlim_cur) / perLevel);
    }
    std::printf("time per level       %.1f us\n", seconds * 1e6 / (gDepth > 0 ? gDepth : 1));
    std::filesystem::remove_all(folder);
    return code;
}
