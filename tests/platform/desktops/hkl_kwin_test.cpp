// The real program HKL on a real headless KWin, as a KDE Plasma user meets
// it: its windows in KWin's list and on the screen, keys typed through
// KWin's fake-input protocol, programs started and switched to through the
// KWin backend, and nothing of ours left in KWin once it has ended.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "golden.h"
#include "hklprogram.h"
#include "kwin.h"
#include "scriptrun.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using desktoptest::keysLogged;
using desktoptest::readFile;

using WindowList = kwintest::KWin::WindowList;

class HklOnKWin : public ::testing::Test {
  protected:
    // Granted, as the installed desktop file grants it.
    virtual WindowList windowList() const { return WindowList::Granted; }

    void SetUp() override {
        kwin_ = kwintest::KWin::start(windowList());
        ASSERT_TRUE(kwin_) << "no headless KWin";
        hkl_.emplace(*kwin_);
    }

    fs::path folder() const { return hkl_->folder(); }
    void makeFolder() { hkl_->makeFolder(); }
    pid_t startHkl(const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {}) {
        return hkl_->start(env, args);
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

    // A window the test opened (it passes no activation token) has the
    // keyboard: KWin gives a new window the focus, but under load it may
    // keep the focus where it was; then the test clicks it, as a user would.
    bool opensInFront(const std::string& resourceClass, const std::string& title) {
        if (becomesActive(resourceClass, title, 2s)) {
            return true;
        }
        auto w = kwin_->window(resourceClass, title);
        return w && kwin_->activate(w->value("id", "")) && becomesActive(resourceClass, title);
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
    std::optional<desktoptest::HklProgram> hkl_;
};

// Both routes to KWin's windows: its list over Wayland, granted by a desktop
// file, and our script when KWin refuses us the list.
class HklOnKWinEitherWay : public HklOnKWin, public ::testing::WithParamInterface<WindowList> {
  protected:
    WindowList windowList() const override { return GetParam(); }
    // The script is loaded only when KWin refused the list.
    bool scriptExpected() const { return GetParam() == WindowList::Refused; }

    bool isActive(pid_t pid) {
        auto a = kwin_->active();
        return a && a->value("pid", 0) == pid;
    }
};

INSTANTIATE_TEST_SUITE_P(Routes, HklOnKWinEitherWay,
                         ::testing::Values(WindowList::Granted, WindowList::Refused),
                         [](const ::testing::TestParamInfo<WindowList>& param) {
                             return param.param == WindowList::Granted ? "KWinsList" : "OurScript";
                         });

TEST_F(HklOnKWin, TheMainWindowIsListedActiveAndShowsWhatTheHeadlessDesktopShows) {
    makeFolder();
    pid_t hkl = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    auto main = kwin_->window("hkl", "Quintelbarrow");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->value("pid", 0), hkl);

    pm::driver::Image expected = testsupport::headlessMainWindow(folder());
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

TEST_P(HklOnKWinEitherWay, HotKeysStartSwitchAndBringItForwardAndAnUndefinedOneShowsTheNotice) {
    makeFolder();
    // A window that was there before HKL.
    kwin_->spawn({KEYLOG_PATH, "Logger"});
    ASSERT_TRUE(opensInFront("keylog", "Logger"));
    pid_t hkl = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    EXPECT_EQ(scriptLoaded(), scriptExpected());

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
    EXPECT_FALSE(kwin_->waitExit(hkl, 0ms)) << "HKL ended: " << hkl_->said();
}

TEST_F(HklOnKWin, KeysItDoesNotTakeReachTheFocusedProgramAndAnEntrysKeyDoesNot) {
    makeFolder();
    startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    const fs::path log = kwin_->root() / "keys.log";
    kwin_->spawn({KEYLOG_PATH, "Logger"}, {}, log);
    ASSERT_TRUE(opensInFront("keylog", "Logger"));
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

TEST_P(HklOnKWinEitherWay, ItsEndLeavesNoShortcutOrScriptBehindAndAfterAKillTheNextStartTakesOver) {
    makeFolder();
    pid_t killed = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    EXPECT_TRUE(componentRegistered());
    EXPECT_EQ(scriptLoaded(), scriptExpected());
    ::kill(killed, SIGKILL);
    ASSERT_TRUE(kwin_->waitExit(killed, 2s));
    ASSERT_TRUE(kwin_->waitUntil([&] { return !kwin_->window("hkl", "Quintelbarrow"); }));

    // The killed one's script and shortcuts stay: the next start replaces them.
    pid_t hkl = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    const fs::path log = kwin_->root() / "keys.log";
    kwin_->spawn({KEYLOG_PATH, "Logger"}, {}, log);
    ASSERT_TRUE(opensInFront("keylog", "Logger"));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+l"}));  // Logger's own key: switching works again
    ASSERT_TRUE(kwin_->type({"ctrl+shift+q"}));
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow - Notice")) << "the new one did not take the keys";
    ASSERT_TRUE(kwin_->type({"Return"}));
    ASSERT_TRUE(kwin_->waitUntil([&] { return !kwin_->window("hkl", "Quintelbarrow - Notice"); }));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+k"}));
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << listed();
    ASSERT_TRUE(kwin_->type({"alt+f", "q"}));
    EXPECT_EQ(kwin_->waitExit(hkl, 5s), std::optional<int>(0)) << hkl_->said();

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
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    const std::string said = hkl_->said();
    const auto at = said.find("Ctrl+Shift+x");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("Ctrl+Shift+x", at + 1), std::string::npos) << "named more than once: " << said;
    EXPECT_EQ(said.find("Ctrl+Shift+q"), std::string::npos) << said;
    ASSERT_TRUE(kwin_->type({"ctrl+shift+q"}));
    EXPECT_TRUE(becomesActive("hkl", "Quintelbarrow - Notice"));
}

TEST_F(HklOnKWin, WithKeysEntriesOnlyTheEntriesKeysAreShortcutsAndTheOthersReachTheFocusedProgram) {
    makeFolder();
    startHkl({}, {"--keys=entries"});
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    // Our component's actions, as KDE's shortcut service holds them.
    const gchar* component[] = {"hkl", "", "", "", nullptr};
    GVariant* r = kwin_->call("org.kde.kglobalaccel", "/kglobalaccel", "org.kde.KGlobalAccel",
                              "allActionsForComponent", g_variant_new("(^as)", component));
    ASSERT_TRUE(r);
    gchar* text = g_variant_print(r, FALSE);
    const std::string actions = text;
    g_free(text);
    g_variant_unref(r);
    for (const char* key : {"a", "g", "k", "l"}) {
        EXPECT_NE(actions.find(std::string("'ctrl-shift-") + key + "'"), std::string::npos)
            << key << ": " << actions;
    }
    EXPECT_EQ(actions.find("'ctrl-shift-q'"), std::string::npos) << actions;

    const fs::path log = kwin_->root() / "keys.log";
    kwin_->spawn({KEYLOG_PATH, "Logger"}, {}, log);
    ASSERT_TRUE(opensInFront("keylog", "Logger"));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+q", "ctrl+shift+a"}));
    EXPECT_TRUE(becomesActive("hkl", "Quintelbarrow"));
    std::string keys;
    EXPECT_TRUE(kwin_->waitUntil([&] { return !(keys = keysLogged(readFile(log))).empty(); })) << keys;
    EXPECT_EQ(keys, "ctrl+shift+q\n");
}

TEST_P(HklOnKWinEitherWay, ASecondOneGetsItsOneMessageAndEndsWithZeroTheFirstKeepingItsKeysAndScript) {
    makeFolder();
    kwin_->spawn({KEYLOG_PATH, "Logger"});
    ASSERT_TRUE(opensInFront("keylog", "Logger"));
    pid_t first = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    pid_t second = startHkl();
    ASSERT_TRUE(becomesActive("hkl", "Fatal Error!")) << "no message from the second; " << listed();
    ASSERT_TRUE(kwin_->type({"Return"}));
    EXPECT_EQ(kwin_->waitExit(second, 5s), std::optional<int>(0)) << hkl_->said();
    EXPECT_FALSE(kwin_->waitExit(first, 0ms));
    EXPECT_EQ(scriptLoaded(), scriptExpected()) << "the second one loaded or unloaded a script";
    // The first still switches as before and holds the keys.
    ASSERT_TRUE(kwin_->type({"ctrl+shift+k"}));
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << listed();
    ASSERT_TRUE(kwin_->type({"ctrl+shift+l"}));
    EXPECT_TRUE(becomesActive("keylog", "Logger")) << listed();
}

TEST_P(HklOnKWinEitherWay, WithAgainNextAKeyGoesThroughItsWindowsInTheOrderTheyWereOpened) {
    makeFolder();
    // Three windows of Logger's entry, each one up before the next, so that
    // the latest is on top when HKL starts.
    std::vector<pid_t> loggers;
    for (int i = 0; i < 3; ++i) {
        loggers.push_back(kwin_->spawn({KEYLOG_PATH, "Logger"}));
        ASSERT_TRUE(kwin_->waitUntil([&] { return isActive(loggers.back()); }, 5s)) << listed();
    }
    startHkl({}, {"--again=next"});
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    EXPECT_EQ(scriptLoaded(), scriptExpected());
    // The first opened first, then on in that order and round again.
    for (pid_t expected : {loggers[0], loggers[1], loggers[2], loggers[0]}) {
        ASSERT_TRUE(kwin_->type({"ctrl+shift+l"}));
        ASSERT_TRUE(kwin_->waitUntil([&] { return isActive(expected); }, 5s))
            << "not the logger " << expected << "; " << listed();
    }
}

TEST_P(HklOnKWinEitherWay, WithAgainMinimiseTheKeyHidesItsActiveWindowAndThenBringsItBack) {
    makeFolder();
    const pid_t logger = kwin_->spawn({KEYLOG_PATH, "Logger"});
    ASSERT_TRUE(opensInFront("keylog", "Logger"));
    startHkl({}, {"--again=minimise"});
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    EXPECT_EQ(scriptLoaded(), scriptExpected());
    auto minimized = [&] {
        auto w = kwin_->window("keylog", "Logger");
        return w && w->value("minimized", false);
    };
    ASSERT_TRUE(kwin_->type({"ctrl+shift+l"}));
    ASSERT_TRUE(kwin_->waitUntil([&] { return isActive(logger); }, 5s)) << listed();
    ASSERT_TRUE(kwin_->type({"ctrl+shift+l"}));
    EXPECT_TRUE(kwin_->waitUntil(minimized, 5s)) << "not minimised; " << listed();
    EXPECT_FALSE(isActive(logger));
    ASSERT_TRUE(kwin_->type({"ctrl+shift+l"}));
    EXPECT_TRUE(kwin_->waitUntil([&] { return isActive(logger) && !minimized(); }, 5s))
        << "not back; " << listed();
}

TEST_F(HklOnKWin, ForcedToTheWlrootsBackendItSaysSwitchingNeedsADesktopBackend) {
    makeFolder();
    startHkl({"PMLINUX_DESKTOP_BACKEND=wlroots"});
    ASSERT_TRUE(becomesActive("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    EXPECT_TRUE(kwin_->waitUntil([&] {
        return hkl_->said().find("switching to them needs a desktop backend") != std::string::npos;
    })) << hkl_->said();
    EXPECT_FALSE(scriptLoaded());
    EXPECT_FALSE(componentRegistered());
}

}  // namespace
