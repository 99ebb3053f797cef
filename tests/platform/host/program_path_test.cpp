// The invocation path that the platform hands to main: the full path of the
// executable that runs, however it was started.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "pm.h"
#include "pm/driver.h"

// The tests compare the argv[0] that main receives with the target of /proc/self/exe. For starts
// through a link or a relative name, argv0Through runs this same binary again with
// PROGRAM_PATH_REPORT set; main then writes its argv[0] to the named file and exits, and the
// parent reads the file back. In an ordinary run main saves argv[0] in argv0AtMain before the
// tests run. The last test sets a program path through the driver and checks that DosLoadModule
// finds a module in that folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string argv0AtMain;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts this test program again through path, with argv[0] as given, and
// answers what its main received as argv[0].
std::string argv0Through(const std::string& path, const std::string& argv0, const std::string& directory) {
    std::string out = fs::temp_directory_path() / ("hkl-argv0-" + std::to_string(getpid()));
    std::string setting = "PROGRAM_PATH_REPORT=" + out;
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.push_back(*e);
    }
    // The array only borrows its strings, so setting must stay alive and unchanged until
    // posix_spawn returns.
    env.push_back(setting.data());
    env.push_back(nullptr);
    std::string name = argv0;
    char* args[] = {name.data(), nullptr};
    fs::path saved = fs::current_path();
    // A relative path such as bin/hkl is resolved against the current directory, so the change has
    // to surround the spawn.
    fs::current_path(directory);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, args, env.data());
    fs::current_path(saved);
    EXPECT_EQ(rc, 0);
    int status = 0;
    // The child has written its whole report only once it has exited, so the wait comes before the
    // read.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string seen = readFile(out);
    fs::remove(out);
    return seen;
}

TEST(ProgramPath, MainReceivesTheFullPathOfTheExecutable) {
    std::string executable = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(argv0AtMain, executable);
    EXPECT_EQ(argv0AtMain.front(), '/');
}

TEST(ProgramPath, StartedThroughALinkOrByARelativeNameMainStillGetsTheRealPath) {
    std::string executable = fs::read_symlink("/proc/self/exe").string();
    fs::path folder = fs::temp_directory_path() / ("hkl-link-" + std::to_string(getpid()));
    fs::create_directories(folder / "bin");
    fs::create_symlink(executable, folder / "bin" / "hkl");
    EXPECT_EQ(argv0Through((folder / "bin" / "hkl").string(), "hkl", folder.string()), executable);
    EXPECT_EQ(argv0Through("bin/hkl", "bin/hkl", folder.string()), executable);
    EXPECT_EQ(argv0Through(executable, "anything at all", folder.string()), executable);
    fs::remove_all(folder);
}

TEST(ProgramPath, ModulesAreLookedForBesideTheProgramTheDriverNames) {
    fs::path folder = fs::temp_directory_path() / ("hkl-modules-" + std::to_string(getpid()));
    fs::create_directories(folder);
    unsetenv("LIBPATH");
    HMODULE hmod = NULLHANDLE;
    char failName[64] = "";
    pm::driver::setProgramPath((folder / "HKL").string());
    // The folder is still empty here, so the later success must come from the link.
    EXPECT_NE(DosLoadModule(failName, sizeof failName, "hklhook", &hmod), NO_ERROR);
    fs::create_symlink(HKLHOOK_FILE, folder / "hklhook.so");
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, "hklhook", &hmod), NO_ERROR);
    DosFreeModule(hmod);
    pm::driver::setProgramPath("");
    fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    // This check comes before the tests run; otherwise the child would run them too and start
    // further children.
    if (const char* report = std::getenv("PROGRAM_PATH_REPORT")) {
        std::ofstream(report) << (argc > 0 ? argv[0] : "");
        return 0;
    }
    argv0AtMain = argc > 0 ? argv[0] : "";
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
