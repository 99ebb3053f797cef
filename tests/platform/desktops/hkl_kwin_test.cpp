// The real program HKL on a real headless KWin, as a KDE Plasma user meets
// it: its windows in KWin's list and on the screen, keys typed through
// KWin's fake-input protocol, programs started and switched to through the
// KWin backend, and nothing of ours left in KWin once it has ended.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "golden.h"
#include "kwin.h"
#include "scriptrun.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string entry(const std::string& program, const std::string& parameters, const std::string& title,
                  char key) {
    return "Filename: " + program + "\r\nDirectory: NULL\r\nParameters: " + parameters +
           "\r\nSwitch_List_Text: " + title + "\r\nList_Box_Text: " + title +
           "\r\nSwitch_List_Length: " + std::to_string(title.size()) +
           "\r\nSession_Type: 3\r\nHot_Key: " + key + "\r\n";
}

// Alpha (/bin/false) on A; on G the key logger titled Gamma, found by that
// title once it runs; on L the logger's window titled Logger.
const std::string kProfile = "HKL BEGIN PROFILE\r\n" + entry("/bin/false", "NULL", "Alph", 'A') + "\r\n" +
                             entry(KEYLOG_PATH, "Gamma", "Gamma", 'G') + "\r\n" +
                             entry("/bin/false", "NULL", "Logger", 'L') + "HKL END PROFILE\r\n";

// What a key logger logged, without the modifier keys themselves, which
// fake input presses as keys of their own.
std::string keysLogged(const std::string& log) {
    std::istringstream lines(log);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Control_") == std::string::npos && line.find("Shift_") == std::string::npos &&
            line.find("Alt_") == std::string::npos) {
            out += line + "\n";
        }
    }
    return out;
}

class HklOnKWin : public ::testing::Test {
  protected:
    void SetUp() override {
        kwin_ = kwintest::KWin::start();
        ASSERT_TRUE(kwin_) << "no headless KWin";
    }

    fs::path folder() const { return kwin_->root() / "program"; }
    fs::path config() const { return kwin_->root() / "pmconfig"; }

    void makeFolder() {
        fs::create_directories(folder());
        fs::create_directories(config());
        for (const char* file : {HKL_FILE, HKLHOOK_FILE, PM_LIBRARY_FILE, HKLDOC_FILE}) {
            fs::copy_file(file, folder() / fs::path(file).filename(), fs::copy_options::overwrite_existing);
        }
        fs::rename(folder() / fs::path(HKLHOOK_FILE).filename(), folder() / "hklhook.so");
        std::ofstream(folder() / "HKL.DAT", std::ios::binary) << kProfile;
    }

    pid_t startHkl(const std::vector<std::string>& env = {}) {
        std::vector<std::string> all = {"PMLINUX_CONFIG_HOME=" + config().string(),
                                        "LIBPATH=", "LSAN_OPTIONS=suppressions=" LSAN_SUPPRESSIONS};
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            all.push_back(std::string("ASAN_OPTIONS=") + asan);
        }
        all.insert(all.end(), env.begin(), env.end());
        static int runs = 0;
        lastLog_ = kwin_->root() / ("hkl-" + std::to_string(++runs) + ".log");
        return kwin_->spawn({(folder() / "HKL").string()}, all, lastLog_);
    }

    bool becomesActive(const std::string& resourceClass, const std::string& title,
                       std::chrono::milliseconds timeout = 5s) {
        return kwin_->waitUntil(
            [&] {
                auto a = kwin_->active();
                return a && a->value("resourceClass", "") == resourceClass &&
                       a->value("caption", "") == title;
            },
            timeout);
    }

    // Our component's shortcuts and our script, as KWin holds them.
    bool componentRegistered() {
        GVariant* all = kwin_->call("org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel",
                                    "allMainComponents", nullptr);
        if (all == nullptr) {
            return false;
        }
        gchar* text = g_variant_print(all, FALSE);
        const bool found = std::string(text).find("'hkl'") != std::string::npos;
        g_free(text);
        g_variant_unref(all);
        return found;
    }
    bool scriptLoaded() {
        GVariant* r = kwin_->call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "isScriptLoaded",
                                  g_variant_new("(s)", "pmlinux-hkl"));
        gboolean loaded = FALSE;
        if (r != nullptr) {
            g_variant_get(r, "(b)", &loaded);
            g_variant_unref(r);
        }
        return loaded;
    }

    // KWin's list, for a failure's message.
    std::string listed() {
        std::string out = "KWin lists:";
        for (const auto& w : kwin_->windows()) {
            out += " " + w.dump();
        }
        return out;
    }

    std::unique_ptr<kwintest::KWin> kwin_;
    fs::path lastLog_;
};

// The main window as the same program shows it on the headless desktop.
pm::driver::Image headlessPicture(const fs::path& programFolder) {
    testsupport::TempFolder headless;
    fs::copy(programFolder, headless.path(), fs::copy_options::recursive);
    testsupport::RunResult run = testsupport::runScripted(
        {headless.path() / "HKL",
         "expect window \"Quintelbarrow\" active\nsnapshot \"window.png\" window \"Quintelbarrow\"\n",
         {{"PMLINUX_CONFIG_HOME", (headless.path() / "config").string()}, {"LIBPATH", ""}},
         headless.path(),
         false});
    pm::driver::Image image;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(pm::driver::readPng((headless.path() / "window.png").string(), image));
    return image;
}

TEST_F(HklOnKWin, TheMainWindowIsListedActiveAndShowsWhatTheHeadlessDesktopShows) {
    makeFolder();
    pid_t hkl = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << readFile(lastLog_) << listed();
    auto main = kwin_->window("hkl", "Quintelbarrow");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->value("pid", 0), hkl);

    pm::driver::Image expected = headlessPicture(folder());
    ASSERT_GT(expected.width, 0);
    pm::driver::Image actual;
    // Captures of a window that has only just appeared can come back blank.
    const bool same = kwin_->waitUntil(
        [&] {
            kwintest::KWin::Picture p = kwin_->capture(main->value("id", ""));
            actual.width = p.width;
            actual.height = p.height;
            actual.pixels = p.pixels;
            return actual.width == expected.width && actual.pixels == expected.pixels;
        },
        5s);
    if (!same) {
        EXPECT_TRUE(testsupport::matchesImage(actual, expected, "kwin_main_window", "the headless run"));
    }
}

TEST_F(HklOnKWin, HotKeysStartSwitchAndBringItForwardAndAnUndefinedOneShowsTheNotice) {
    makeFolder();
    // A window that was there before HKL.
    kwin_->spawn({KEYLOG_PATH, "Logger"});
    ASSERT_TRUE(becomesActive("keylog", "Logger"));
    pid_t hkl = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << readFile(lastLog_) << listed();

    ASSERT_TRUE(kwin_->type({"ctrl+shift+g"}));
    ASSERT_TRUE(becomesActive("keylog", "Gamma", 10s)) << "Ctrl+Shift+G did not start Gamma";
    auto gamma = kwin_->window("keylog", "Gamma");
    ASSERT_TRUE(gamma);
    const int gammaPid = gamma->value("pid", 0);
    // It was given a token to come up in front with.
    const std::string environment = readFile("/proc/" + std::to_string(gammaPid) + "/environ");
    EXPECT_NE(environment.find("XDG_ACTIVATION_TOKEN="), std::string::npos);
    EXPECT_EQ(environment.find(std::string("XDG_ACTIVATION_TOKEN=") + '\0'), std::string::npos) << "empty";

    ASSERT_TRUE(kwin_->type({"ctrl+shift+k"}));
    EXPECT_TRUE(becomesActive("hkl", "Quintelbarrow")) << "Ctrl+Shift+K did not bring HKL forward";
    ASSERT_TRUE(kwin_->type({"ctrl+shift+g"}));
    EXPECT_TRUE(becomesActive("keylog", "Gamma")) << "Ctrl+Shift+G did not switch to the running Gamma";
    int gammas = 0;
    for (const auto& w : kwin_->windows()) {
        gammas += w.value("caption", "") == "Gamma";
    }
    EXPECT_EQ(gammas, 1);

    // From Gamma, a key no entry has.
    ASSERT_TRUE(kwin_->type({"ctrl+shift+q"}));
    EXPECT_TRUE(becomesActive("hkl", "Quintelbarrow - Notice")) << "no notice for Ctrl+Shift+Q";
    ASSERT_TRUE(kwin_->type({"Return"}));
    EXPECT_TRUE(kwin_->waitUntil([&] { return !kwin_->window("hkl", "Quintelbarrow - Notice"); }));

    // From one program's window to another's, there before HKL was.
    ASSERT_TRUE(kwin_->type({"ctrl+shift+g"}));
    ASSERT_TRUE(becomesActive("keylog", "Gamma"));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+l"}));
    EXPECT_TRUE(becomesActive("keylog", "Logger")) << "Ctrl+Shift+L did not switch from Gamma to Logger";
    EXPECT_FALSE(kwin_->waitExit(hkl, 0ms)) << "HKL ended: " << readFile(lastLog_);
}

TEST_F(HklOnKWin, KeysItDoesNotTakeReachTheFocusedProgramAndAnEntrysKeyDoesNot) {
    makeFolder();
    startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << readFile(lastLog_) << listed();
    const fs::path log = kwin_->root() / "keys.log";
    kwin_->spawn({KEYLOG_PATH, "Logger"}, {}, log);
    ASSERT_TRUE(becomesActive("keylog", "Logger"));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+F1", "ctrl+c", "x", "y"}));
    // Alpha's key is HKL's: it brings HKL forward to start the program
    // (which shows no window), and the logger never sees it.
    ASSERT_TRUE(kwin_->type({"ctrl+shift+a"}));
    EXPECT_TRUE(becomesActive("hkl", "Quintelbarrow"));
    std::string keys;
    EXPECT_TRUE(kwin_->waitUntil([&] {
        return (keys = keysLogged(readFile(log))).find("y\n") != std::string::npos;
    })) << keys;
    EXPECT_EQ(keys, "ctrl+shift+F1\nctrl+c\nx\ny\n");
}

TEST_F(HklOnKWin, ItsEndLeavesNoShortcutOrScriptBehindAndAfterAKillTheNextStartTakesOver) {
    makeFolder();
    pid_t killed = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << readFile(lastLog_) << listed();
    EXPECT_TRUE(componentRegistered());
    EXPECT_TRUE(scriptLoaded());
    ::kill(killed, SIGKILL);
    ASSERT_TRUE(kwin_->waitExit(killed, 2s));
    ASSERT_TRUE(kwin_->waitUntil([&] { return !kwin_->window("hkl", "Quintelbarrow"); }));

    // The killed one's script and shortcuts stay: the next start replaces them.
    pid_t hkl = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << readFile(lastLog_) << listed();
    const fs::path log = kwin_->root() / "keys.log";
    kwin_->spawn({KEYLOG_PATH, "Logger"}, {}, log);
    ASSERT_TRUE(becomesActive("keylog", "Logger"));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+l"}));  // Logger's own key: switching works again
    ASSERT_TRUE(kwin_->type({"ctrl+shift+q"}));
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow - Notice")) << "the new one did not take the keys";
    ASSERT_TRUE(kwin_->type({"Return"}));
    ASSERT_TRUE(kwin_->waitUntil([&] { return !kwin_->window("hkl", "Quintelbarrow - Notice"); }));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+k"}));
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << listed();
    ASSERT_TRUE(kwin_->type({"alt+f", "q"}));
    EXPECT_EQ(kwin_->waitExit(hkl, 5s), std::optional<int>(0)) << readFile(lastLog_);

    EXPECT_TRUE(kwin_->waitUntil([&] { return !componentRegistered(); }, 2s))
        << "our shortcuts stayed in KDE's shortcut service";
    EXPECT_FALSE(scriptLoaded()) << "our script stayed in KWin";
    EXPECT_EQ(readFile(kwin_->configHome() / "kglobalshortcutsrc").find("[hkl]"), std::string::npos)
        << "our shortcuts stayed in the user's shortcut settings";
    // The keys are anyone's again.
    ASSERT_TRUE(becomesActive("keylog", "Logger"));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+q"}));
    EXPECT_TRUE(kwin_->waitUntil([&] { return keysLogged(readFile(log)) == "ctrl+shift+q\n"; }))
        << readFile(log);
}

TEST_F(HklOnKWin, AKeyTheUserBoundElsewhereIsNamedOnceAndTheOthersStillWork) {
    // Ctrl+Shift+X, taken by another component before HKL starts.
    const gchar* action[] = {"othertool", "cut-it", "Other Tool", "Cut it", nullptr};
    GVariant* r = kwin_->call("org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel", "doRegister",
                              g_variant_new("(^as)", action));
    ASSERT_TRUE(r);
    g_variant_unref(r);
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("ai"));
    g_variant_builder_add(&keys, "i", 0x04000000 | 0x02000000 | 'X');
    r = kwin_->call("org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel", "setShortcut",
                    g_variant_new("(^asaiu)", action, &keys, 2u));
    ASSERT_TRUE(r);
    g_variant_unref(r);

    makeFolder();
    startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << readFile(lastLog_) << listed();
    const std::string said = readFile(lastLog_);
    const auto at = said.find("Ctrl+Shift+x");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("Ctrl+Shift+x", at + 1), std::string::npos) << "named more than once: " << said;
    EXPECT_EQ(said.find("Ctrl+Shift+q"), std::string::npos) << said;
    ASSERT_TRUE(kwin_->type({"ctrl+shift+q"}));
    EXPECT_TRUE(becomesActive("hkl", "Quintelbarrow - Notice"));
}

TEST_F(HklOnKWin, ForcedToTheWlrootsBackendItSaysSwitchingNeedsADesktopBackend) {
    makeFolder();
    startHkl({"PMLINUX_DESKTOP_BACKEND=wlroots"});
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << readFile(lastLog_) << listed();
    EXPECT_TRUE(kwin_->waitUntil([&] {
        return readFile(lastLog_).find("switching to them needs a desktop backend") != std::string::npos;
    })) << readFile(lastLog_);
    EXPECT_FALSE(scriptLoaded());
    EXPECT_FALSE(componentRegistered());
}

}  // namespace
