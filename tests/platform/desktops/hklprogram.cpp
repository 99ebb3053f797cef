/*
 * Lays out a private copy of the program under the session's root, starts it there as a program of
 * that session, and reads back what it printed or logged. The session must be open first, since
 * each path here hangs off its root, and makeFolder() has to run before start(), which executes
 * the copy. Each start writes to a log of its own, and that path is kept so that the output of the
 * latest run can be read.
 */
#include "hklprogram.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace desktoptest {

namespace fs = std::filesystem;

namespace {

// Switch_List_Length is counted from the title, so the two cannot drift apart: "Gamma" gives 5.
// Lines end in CRLF, and the blank line between entries is added by kProfile.
std::string entry(const std::string& program, const std::string& parameters, const std::string& title,
                  char key) {
    return "Filename: " + program + "\r\nDirectory: NULL\r\nParameters: " + parameters +
           "\r\nSwitch_List_Text: " + title + "\r\nList_Box_Text: " + title +
           "\r\nSwitch_List_Length: " + std::to_string(title.size()) +
           "\r\nSession_Type: 3\r\nHot_Key: " + key + "\r\n";
}

}  // namespace

const std::string kProfile = "HKL BEGIN PROFILE\r\n" + entry("/bin/false", "NULL", "Alph", 'A') + "\r\n" +
                             entry(KEYLOG_PATH, "Gamma", "Gamma", 'G') + "\r\n" +
                             entry("/bin/false", "NULL", "Logger", 'L') + "HKL END PROFILE\r\n";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string keysLogged(const std::string& log) {
    std::istringstream lines(log);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        // A match anywhere drops the whole line, so "Shift_L" vanishes while "g" stays. Kept lines
        // each end in a newline, even if the log's last one had none.
        if (line.find("Control_") == std::string::npos && line.find("Shift_") == std::string::npos &&
            line.find("Alt_") == std::string::npos && line.find("F24") == std::string::npos) {
            out += line + "\n";
        }
    }
    return out;
}

void HklProgram::makeFolder() {
    fs::create_directories(folder());
    fs::create_directories(config());
    for (const char* file : {HKL_FILE, HKLHOOK_FILE, PM_LIBRARY_FILE, HKLDOC_FILE}) {
        fs::copy_file(file, folder() / fs::path(file).filename(), fs::copy_options::overwrite_existing);
    }
    // The hook is copied under its build name first, then takes the fixed name hklhook.so; a
    // rename replaces one left by an earlier call.
    fs::rename(folder() / fs::path(HKLHOOK_FILE).filename(), folder() / "hklhook.so");
    std::ofstream(folder() / "HKL.DAT", std::ios::binary) << kProfile;
}

pid_t HklProgram::start(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"PMLINUX_CONFIG_HOME=" + config().string(),
                                    "LIBPATH=", "LSAN_OPTIONS=suppressions=" LSAN_SUPPRESSIONS};
    // The session builds each program's environment from scratch, so the test's own sanitizer
    // options reach HKL only if passed on here.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        all.push_back(std::string("ASAN_OPTIONS=") + asan);
    }
    all.insert(all.end(), env.begin(), env.end());
    // Counted up before use: the first run logs to hkl-1.log, the second to hkl-2.log, and said()
    // follows the newest.
    log_ = session_.root() / ("hkl-" + std::to_string(++runs_) + ".log");
    std::vector<std::string> argv{(folder() / "HKL").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return session_.spawn(argv, all, log_);
}

}  // namespace desktoptest
