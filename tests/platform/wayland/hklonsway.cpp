/*
 * Runs the real program inside a headless sway that belongs to the test. startSway has to succeed
 * first, because every path used later is built from the root of the running sway. makeFolder then
 * fills the program and configuration folders, and startHkl launches the copy found there and
 * sends its output to a fresh log. windowOf and becomesFocused poll sway until a window shows up
 * or a timeout passes, and pointerDoes runs the pointer client that startSway copied into the
 * tools folder.
 */
#include "hklonsway.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hklsway {

namespace fs = std::filesystem;

namespace {

// The length is passed in and not taken from the title, so the two must be kept in step by hand:
// Gamma goes with 5, Logger with 6.
std::string entry(const std::string& program, const std::string& parameters, const std::string& title,
                  int length, char key) {
    return "Filename: " + program + "\r\nDirectory: NULL\r\nParameters: " + parameters +
           "\r\nSwitch_List_Text: " + title + "\r\nList_Box_Text: " + title +
           "\r\nSwitch_List_Length: " + std::to_string(length) + "\r\nSession_Type: 3\r\nHot_Key: " + key +
           "\r\n";
}

}  // namespace

const std::string kProfile = "HKL BEGIN PROFILE\r\n" + entry("/bin/false", "NULL", "Alph", 4, 'A') + "\r\n" +
                             entry("/usr/bin/foot", "--title Gamma --app-id gamma", "Gamma", 5, 'G') +
                             "\r\n" + entry("/bin/false", "NULL", "Logger", 6, 'L') + "HKL END PROFILE\r\n";

void HklOnSway::startSway(std::vector<std::string> configLines) {
    swaytest::Sway::Options options;
    options.config = std::move(configLines);
    sway_ = swaytest::Sway::start(options);
    // A fatal assertion leaves only this function. When it fails during SetUp, gtest skips the
    // test body, so tests may use sway_ without a null check.
    ASSERT_TRUE(sway_) << "no headless sway";
    const fs::path tools = sway_->root() / "tools";
    fs::create_directories(tools);
    for (const char* file : {KEYLOG_PATH, POINTER_PATH, LSAN_SUPPRESSIONS}) {
        fs::copy_file(file, tools / fs::path(file).filename());
        sway_->giveToUser(tools / fs::path(file).filename());
    }
}

void HklOnSway::makeFolder(const std::string& profile) {
    fs::create_directories(folder());
    fs::create_directories(config());
    for (const char* file : {HKL_FILE, HKLHOOK_FILE, PM_LIBRARY_FILE, HKLDOC_FILE}) {
        fs::copy_file(file, folder() / fs::path(file).filename(), fs::copy_options::overwrite_existing);
    }
    fs::rename(folder() / fs::path(HKLHOOK_FILE).filename(), folder() / "hklhook.so");
    std::ofstream(folder() / "HKL.DAT", std::ios::binary) << profile;
    // Ownership is handed over last, once HKL.DAT and the renamed hook exist. The iterator yields
    // what is in the folder but not the folder itself, which therefore gets its own call.
    for (const auto& e : fs::recursive_directory_iterator(folder())) {
        sway_->giveToUser(e.path());
    }
    sway_->giveToUser(folder());
    sway_->giveToUser(config());
}

pid_t HklOnSway::startHkl(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    std::vector<std::string> all = {
        "PMLINUX_CONFIG_HOME=" + config().string(), "LIBPATH=",
        "LSAN_OPTIONS=suppressions=" +
            (sway_->root() / "tools" / fs::path(LSAN_SUPPRESSIONS).filename()).string()};
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        all.push_back(std::string("ASAN_OPTIONS=") + asan);
    }
    all.insert(all.end(), env.begin(), env.end());
    // The counter lives as long as the test process, so a second start writes hkl-2.log and leaves
    // hkl-1.log readable.
    static int runs = 0;
    lastLog_ = sway_->root() / ("hkl-" + std::to_string(++runs) + ".log");
    std::vector<std::string> argv = {(folder() / "HKL").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return sway_->spawn(argv, all, lastLog_);
}

std::optional<nlohmann::json> HklOnSway::windowOf(const std::string& appId, const std::string& title,
                                                  std::chrono::milliseconds timeout) {
    std::optional<nlohmann::json> found;
    // Each poll overwrites found, so after a timeout it holds the last, empty lookup and the
    // caller gets nullopt.
    sway_->waitUntil([&] { return (found = sway_->window(appId, title)).has_value(); }, timeout);
    return found;
}

bool HklOnSway::becomesFocused(const std::string& appId, const std::string& title,
                               std::chrono::milliseconds timeout) {
    return sway_->waitUntil(
        [&] {
            auto f = sway_->focused();
            return f && f->value("app_id", "") == appId && (title.empty() || f->value("name", "") == title);
        },
        timeout);
}

std::string HklOnSway::readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

::testing::AssertionResult pointerDoes(swaytest::Sway& sway, std::vector<std::string> args) {
    args.insert(args.begin(), (sway.root() / "tools" / "wlpointer").string());
    swaytest::Sway::Ran ran = sway.run(args);
    if (ran.status == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the pointer ended with " << ran.status << ": " << ran.out;
}

}  // namespace hklsway
