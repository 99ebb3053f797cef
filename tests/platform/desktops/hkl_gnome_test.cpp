// The real program HKL on a real headless GNOME Shell, as a GNOME user meets
// it: with the extension that ships with it, its windows in the shell's
// list, keys typed through mutter's remote-desktop interface, programs
// started and switched to; without the extension, one line that says how
// to enable it.
#include <gtest/gtest.h>

#include <fstream>

#include "gnome.h"
#include "golden.h"
#include "hklprogram.h"
#include "scriptrun.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using desktoptest::keysLogged;
using desktoptest::readFile;

class HklOnGnome : public ::testing::Test {
  protected:
    void startShell(bool withExtension, const gnometest::GnomeShell::MoreExtensions& more = {},
                    const gnometest::GnomeShell::Settings& settings = {}) {
        shell_ = gnometest::GnomeShell::start(withExtension, more, settings);
        ASSERT_TRUE(shell_) << "no headless GNOME Shell";
        hkl_.emplace(*shell_);
        hkl_->makeFolder();
    }

    bool becomesFocused(const std::string& wmClass, const std::string& title,
                        std::chrono::milliseconds timeout = 5s) {
        return shell_->waitUntil(
            [&] {
                auto f = shell_->focused();
                return f && f->wmClass == wmClass && f->title == title;
            },
            timeout);
    }

    std::string listed() {
        std::string out = "the shell lists:";
        for (const auto& w : shell_->windows()) {
            out += " [" + w.title + " / " + w.wmClass + (w.focused ? ", focused]" : "]");
        }
        return out;
    }

    std::unique_ptr<gnometest::GnomeShell> shell_;
    std::optional<desktoptest::HklProgram> hkl_;
};

// The shell gives other clients no screenshots: an extension of the test's
// own takes the focused window's, into a PNG file.
std::vector<std::string> screenshotExtension(const fs::path& extensions) {
    const fs::path dir = extensions / "hkltest-shot@pmlinux.org";
    fs::create_directories(dir);
    std::ofstream(dir / "metadata.json") << R"({"uuid": "hkltest-shot@pmlinux.org", "name": "test shot", )"
                                            R"("description": "test", "shell-version": ["43", "44"]})";
    std::ofstream(dir / "extension.js") << R"js(const {Gio, GLib, Shell} = imports.gi;
const IFACE = `<node><interface name="org.pmlinux.HklTestShot"><method name="Shot">
  <arg type="s" direction="in" name="path"/><arg type="b" direction="out" name="done"/></method></interface></node>`;
class Shot {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(IFACE, this);
        this._object.export(Gio.DBus.session, '/org/pmlinux/HklTestShot');
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.pmlinux.HklTestShot', 0, null, null);
    }
    disable() {
        this._object.unexport();
        Gio.bus_unown_name(this._name);
    }
    ShotAsync([path], invocation) {
        const stream = Gio.File.new_for_path(path).replace(null, false, Gio.FileCreateFlags.NONE, null);
        const shooter = new Shell.Screenshot();
        shooter.screenshot_window(false, false, stream, (o, result) => {
            let done = false;
            try {
                shooter.screenshot_window_finish(result);
                done = true;
            } catch (e) {
                log('test shot: ' + e);
            }
            stream.close(null);
            invocation.return_value(new GLib.Variant('(b)', [done]));
        });
    }
}
function init() {
    return new Shot();
}
)js";
    return {"hkltest-shot@pmlinux.org"};
}

// A launcher of the shell's own (its app grid, a search result) asks the
// shell for a startup id for the program it starts and passes it in the
// environment: an extension of the test's own asks for one the same way.
// It also says which window has the focus and focuses one, for the tests
// that run without HKL's extension.
std::vector<std::string> launcherExtension(const fs::path& extensions) {
    const fs::path dir = extensions / "hkltest-launch@pmlinux.org";
    fs::create_directories(dir);
    std::ofstream(dir / "metadata.json")
        << R"({"uuid": "hkltest-launch@pmlinux.org", "name": "test launch", )"
           R"("description": "test", "shell-version": ["43", "44"]})";
    std::ofstream(dir / "extension.js") << R"js(const {Gio} = imports.gi;
const Main = imports.ui.main;
const IFACE = `<node><interface name="org.pmlinux.HklTestLaunch">
  <method name="StartupId"><arg type="s" direction="in" name="command"/>
    <arg type="s" direction="out" name="id"/></method>
  <method name="Focused"><arg type="s" direction="out" name="window"/></method>
  <method name="Focus"><arg type="s" direction="in" name="title"/>
    <arg type="b" direction="out" name="done"/></method>
</interface></node>`;
class Launch {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(IFACE, this);
        this._object.export(Gio.DBus.session, '/org/pmlinux/HklTestLaunch');
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.pmlinux.HklTestLaunch', 0, null, null);
    }
    disable() {
        this._object.unexport();
        Gio.bus_unown_name(this._name);
    }
    StartupId(command) {
        const app = Gio.AppInfo.create_from_commandline(command, 'HKL',
            Gio.AppInfoCreateFlags.SUPPORTS_STARTUP_NOTIFICATION);
        const context = global.create_app_launch_context(global.display.get_current_time_roundtrip(), -1);
        return context.get_startup_notify_id(app, []);
    }
    Focused() {
        const w = global.display.focus_window;
        return w ? `${w.get_wm_class()} / ${w.get_title()}` : '';
    }
    Focus(title) {
        const actor = global.get_window_actors().find(a => a.get_meta_window().get_title() === title);
        if (actor)
            Main.activateWindow(actor.get_meta_window(), global.display.get_current_time_roundtrip());
        return actor !== undefined;
    }
}
function init() {
    return new Launch();
}
)js";
    return {"hkltest-launch@pmlinux.org"};
}

TEST_F(HklOnGnome, TheMainWindowIsListedFocusedAndShowsWhatTheHeadlessDesktopShows) {
    ASSERT_NO_FATAL_FAILURE(startShell(true, screenshotExtension));
    pid_t hkl = hkl_->start();
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    EXPECT_EQ(shell_->window("hkl", "Quintelbarrow")->pid, hkl);
    pm::driver::Image expected = testsupport::headlessMainWindow(hkl_->folder());
    ASSERT_GT(expected.width, 0);
    const fs::path shot = shell_->root() / "shot.png";
    pm::driver::Image actual;
    const bool same = shell_->waitUntil(
        [&] {
            GVariant* r = shell_->call("org.pmlinux.HklTestShot", "/org/pmlinux/HklTestShot",
                                       "org.pmlinux.HklTestShot", "Shot", g_variant_new("(s)", shot.c_str()));
            if (r == nullptr) {
                return false;
            }
            g_variant_unref(r);
            actual = {};
            return pm::driver::readPng(shot.string(), actual) && actual.width == expected.width &&
                   actual.pixels == expected.pixels;
        },
        5s);
    if (!same) {
        EXPECT_TRUE(testsupport::matchesImage(actual, expected, "gnome_main_window", "the headless run"));
    }
}

// What the test's launcher extension answers, empty on an error.
std::string launcherCall(gnometest::GnomeShell& shell, const char* method, GVariant* args) {
    GVariant* reply = shell.call("org.pmlinux.HklTestLaunch", "/org/pmlinux/HklTestLaunch",
                                 "org.pmlinux.HklTestLaunch", method, args);
    if (reply == nullptr) {
        return {};
    }
    std::string out;
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(s)"))) {
        const gchar* s = nullptr;
        g_variant_get(reply, "(&s)", &s);
        out = s;
    } else {
        out = "done";
    }
    g_variant_unref(reply);
    return out;
}

// The environment the logger titled Gamma started with in this session, empty
// while it does not run.
std::string gammaEnvironment(const fs::path& sessionRoot);

// Started from the shell, with the startup id the shell gave the launch, while
// another window has the focus. GLib before 2.76 passes the id as
// DESKTOP_STARTUP_ID only, later ones as XDG_ACTIVATION_TOKEN too. Without
// HKL's extension the id is all that brings its window forward.
TEST_F(HklOnGnome, StartedFromTheShellItComesUpInFrontOfTheFocusedWindowAndPassesTheIdOnToNobody) {
    struct Case {
        const char* variable;
        bool withExtension;
    };
    for (const Case& c : {Case{"DESKTOP_STARTUP_ID", false}, Case{"XDG_ACTIVATION_TOKEN", false},
                          Case{"DESKTOP_STARTUP_ID", true}}) {
        SCOPED_TRACE(std::string(c.variable) + (c.withExtension ? ", with the extension" : ""));
        // Focused as the shell sees it and as the logger hears it. Now and
        // then a headless shell names the logger focused but never hands it
        // the keyboard, focused again or not: such a shell is ended and
        // another started, as the fixture does with one whose remote desktop
        // does not answer.
        const fs::path log = "keys.log";
        const fs::path entered = "logger-has-the-keyboard";
        bool loggerHasKeyboard = false;
        for (int attempt = 0; attempt < 3 && !loggerHasKeyboard; ++attempt) {
            hkl_.reset();
            shell_.reset();
            ASSERT_NO_FATAL_FAILURE(startShell(c.withExtension, launcherExtension));
            ASSERT_TRUE(
                shell_->waitUntil([&] { return shell_->hasOwner("org.pmlinux.HklTestLaunch"); }, 10s));
            shell_->spawn({KEYLOG_PATH, "Logger"}, {"KEYLOG_ENTERED=" + (shell_->root() / entered).string()},
                          shell_->root() / log);
            loggerHasKeyboard = shell_->waitUntil(
                [&] {
                    launcherCall(*shell_, "Focus", g_variant_new("(s)", "Logger"));
                    return launcherCall(*shell_, "Focused", nullptr) == "keylog / Logger" &&
                           shell_->waitUntil([&] { return fs::exists(shell_->root() / entered); }, 1s);
                },
                10s);
        }
        ASSERT_TRUE(loggerHasKeyboard) << "the logger got no keyboard";
        // The user has been typing there before the launch.
        ASSERT_TRUE(shell_->type({"x"}));
        ASSERT_TRUE(shell_->waitUntil([&] { return keysLogged(readFile(shell_->root() / log)) == "x\n"; }))
            << readFile(shell_->root() / log);

        const std::string program = (hkl_->folder() / "HKL").string();
        const std::string id = launcherCall(*shell_, "StartupId", g_variant_new("(s)", program.c_str()));
        ASSERT_FALSE(id.empty());
        pid_t hkl = hkl_->start({std::string(c.variable) + "=" + id});
        std::string focused;
        EXPECT_TRUE(shell_->waitUntil([&] {
            return (focused = launcherCall(*shell_, "Focused", nullptr)) == "hkl / Quintelbarrow";
        })) << "focused: "
            << focused << "; " << hkl_->said();

        // The id is used up: what HKL starts (here on a second start's word,
        // which works with the extension or without) does not inherit it.
        pid_t second = hkl_->start({}, {"--hotkey", "G"});
        EXPECT_EQ(shell_->waitExit(second, 5s), std::optional<int>(0));
        std::string environment;
        ASSERT_TRUE(shell_->waitUntil([&] {
            return !(environment = gammaEnvironment(shell_->root())).empty();
        })) << "Gamma did not start";
        EXPECT_EQ(environment.find("=" + id + '\0'), std::string::npos) << "Gamma inherited " << id;
        EXPECT_FALSE(shell_->waitExit(hkl, 0ms)) << "HKL ended";
    }
}

TEST_F(HklOnGnome, HotKeysStartSwitchAndBringItForwardAndAnUndefinedOneShowsTheNotice) {
    ASSERT_NO_FATAL_FAILURE(startShell(true));
    // A window that was there before HKL, with the focus.
    shell_->spawn({KEYLOG_PATH, "Logger"});
    ASSERT_TRUE(shell_->waitUntil([&] { return shell_->window("keylog", "Logger").has_value(); }));
    ASSERT_TRUE(shell_->activate(shell_->window("keylog", "Logger")->id));
    ASSERT_TRUE(becomesFocused("keylog", "Logger")) << listed();
    pid_t hkl = hkl_->start();
    // Its window comes up in front by itself, with no key pressed first.
    ASSERT_TRUE(shell_->waitUntil([&] { return shell_->window("hkl", "Quintelbarrow").has_value(); }))
        << hkl_->said() << listed();
    EXPECT_EQ(shell_->window("hkl", "Quintelbarrow")->pid, hkl);
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow")) << hkl_->said() << listed();

    ASSERT_TRUE(shell_->type({"ctrl+shift+g"}));
    ASSERT_TRUE(becomesFocused("keylog", "Gamma", 10s)) << "Ctrl+Shift+G did not start Gamma; " << listed();
    const int gammaPid = shell_->window("keylog", "Gamma")->pid;
    const std::string environment = readFile("/proc/" + std::to_string(gammaPid) + "/environ");
    EXPECT_NE(environment.find("XDG_ACTIVATION_TOKEN="), std::string::npos);

    ASSERT_TRUE(shell_->type({"ctrl+shift+k"}));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow"))
        << "Ctrl+Shift+K did not bring HKL forward; " << listed();
    ASSERT_TRUE(shell_->type({"ctrl+shift+g"}));
    EXPECT_TRUE(becomesFocused("keylog", "Gamma")) << "Ctrl+Shift+G did not switch to Gamma; " << listed();
    int gammas = 0;
    for (const auto& w : shell_->windows()) {
        gammas += w.title == "Gamma";
    }
    EXPECT_EQ(gammas, 1);

    ASSERT_TRUE(shell_->type({"ctrl+shift+q"}));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow - Notice"))
        << "no notice for Ctrl+Shift+Q; " << listed();
    ASSERT_TRUE(shell_->type({"Return"}));
    EXPECT_TRUE(shell_->waitUntil([&] { return !shell_->window("hkl", "Quintelbarrow - Notice"); }));

    ASSERT_TRUE(shell_->type({"ctrl+shift+g"}));
    ASSERT_TRUE(becomesFocused("keylog", "Gamma")) << listed();
    ASSERT_TRUE(shell_->type({"ctrl+shift+l"}));
    EXPECT_TRUE(becomesFocused("keylog", "Logger")) << "Ctrl+Shift+L did not switch to Logger; " << listed();
    EXPECT_FALSE(shell_->waitExit(hkl, 0ms)) << "HKL ended: " << hkl_->said();
}

TEST_F(HklOnGnome, KeysItDoesNotTakeReachTheFocusedProgramAndItsEndGivesItsKeysBack) {
    ASSERT_NO_FATAL_FAILURE(startShell(true));
    pid_t hkl = hkl_->start();
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    const fs::path log = shell_->root() / "keys.log";
    shell_->spawn({KEYLOG_PATH, "Logger"}, {}, log);
    ASSERT_TRUE(shell_->waitUntil([&] { return shell_->window("keylog", "Logger").has_value(); }));
    ASSERT_TRUE(shell_->type({"ctrl+shift+l"}));
    ASSERT_TRUE(becomesFocused("keylog", "Logger")) << listed();
    ASSERT_TRUE(shell_->type({"ctrl+shift+F1", "ctrl+c", "x", "y"}));
    // Alpha's key is HKL's: the logger never sees it.
    ASSERT_TRUE(shell_->type({"ctrl+shift+a"}));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow")) << listed();
    std::string keys;
    EXPECT_TRUE(shell_->waitUntil([&] {
        return (keys = keysLogged(readFile(log))).find("y\n") != std::string::npos;
    })) << keys;
    EXPECT_EQ(keys, "ctrl+shift+F1\nctrl+c\nx\ny\n");

    ASSERT_TRUE(shell_->type({"alt+f", "q"}));
    EXPECT_EQ(shell_->waitExit(hkl, 5s), std::optional<int>(0)) << hkl_->said();
    // Once it has ended, the keys are anyone's again.
    ASSERT_TRUE(becomesFocused("keylog", "Logger")) << listed();
    ASSERT_TRUE(shell_->type({"ctrl+shift+q"}));
    EXPECT_TRUE(shell_->waitUntil([&] { return keysLogged(readFile(log)).ends_with("ctrl+shift+q\n"); }))
        << readFile(log);
}

TEST_F(HklOnGnome, AKeyAnotherShellBindingHoldsIsNamedOnceStaysTheShellsAndTheOthersStillWork) {
    // The user has put GNOME's own Minimize on Ctrl+Shift+X: the shell
    // refuses that key to anyone else.
    ASSERT_NO_FATAL_FAILURE(
        startShell(true, {}, {{"org.gnome.desktop.wm.keybindings", "minimize", "['<Control><Shift>x']"}}));
    pid_t hkl = hkl_->start();
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow")) << hkl_->said() << listed();
    const std::string line = "pm: GNOME Shell keeps these keys for another use: Ctrl+Shift+x\n";
    ASSERT_TRUE(shell_->waitUntil([&] { return hkl_->said().find(line) != std::string::npos; }))
        << hkl_->said();
    const std::string said = hkl_->said();
    EXPECT_EQ(said.find("keeps these keys", said.find(line) + line.size()), std::string::npos)
        << "said more than once: " << said;

    // The others are HKL's: Ctrl+Shift+G starts Gamma.
    ASSERT_TRUE(shell_->type({"ctrl+shift+g"}));
    ASSERT_TRUE(becomesFocused("keylog", "Gamma", 10s)) << "Ctrl+Shift+G did not start Gamma; " << listed();
    // Ctrl+Shift+X stays the shell's: it minimizes Gamma, and HKL shows no
    // notice for a key it does not have.
    ASSERT_TRUE(shell_->type({"ctrl+shift+x"}));
    EXPECT_TRUE(shell_->waitUntil([&] {
        auto gamma = shell_->window("keylog", "Gamma");
        return gamma && gamma->minimized;
    })) << listed();
    EXPECT_FALSE(
        shell_->waitUntil([&] { return shell_->window("hkl", "Quintelbarrow - Notice").has_value(); }, 500ms))
        << listed();
    EXPECT_FALSE(shell_->waitExit(hkl, 0ms)) << "HKL ended: " << hkl_->said();
}

TEST_F(HklOnGnome, WithoutTheExtensionItRunsAndSaysOnceOnStandardErrorAndAsANoticeTheCommandThatEnablesIt) {
    ASSERT_NO_FATAL_FAILURE(startShell(false));
    // The notice goes to the desktop's notification service: the bus's
    // monitor sees the call.
    const fs::path notices = shell_->root() / "notices.log";
    shell_->spawn({"dbus-monitor", "--address", shell_->busAddress(),
                   "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"},
                  {}, notices);
    ASSERT_TRUE(
        shell_->waitUntil([&] { return readFile(notices).find("NameAcquired") != std::string::npos; }, 10s))
        << readFile(notices);
    pid_t hkl = hkl_->start();
    const std::string command = "gnome-extensions enable " GNOME_EXTENSION_UUID;
    ASSERT_TRUE(shell_->waitUntil([&] { return hkl_->said().find(command) != std::string::npos; }, 10s))
        << hkl_->said();
    EXPECT_FALSE(shell_->waitExit(hkl, 500ms)) << "HKL ended: " << hkl_->said();
    const std::string said = hkl_->said();
    EXPECT_EQ(said.find(command, said.find(command) + 1), std::string::npos)
        << "said more than once: " << said;
    // The same command as a notice of the desktop's, once.
    std::string seen;
    EXPECT_TRUE(
        shell_->waitUntil([&] { return (seen = readFile(notices)).find(command) != std::string::npos; }, 10s))
        << "no notice naming the command: " << seen;
    // (The shell hands each notice on to a bus name of its own: only the calls
    // to the service's name are the program's.)
    const std::string call = "-> destination=org.freedesktop.Notifications ";
    EXPECT_EQ(seen.find(call, seen.find(call) + 1), std::string::npos) << "noticed more than once: " << seen;
}

// HKL's extension installed but not enabled, as after a package's install.
std::vector<std::string> extensionInstalledOnly(const fs::path& extensions) {
    fs::copy(fs::path(GNOME_EXTENSIONS_DIR) / GNOME_EXTENSION_UUID, extensions / GNOME_EXTENSION_UUID,
             fs::copy_options::recursive);
    return {};
}

TEST_F(HklOnGnome, TheExtensionEnabledWhileItRunsIsTakenUpWithoutARestart) {
    ASSERT_NO_FATAL_FAILURE(startShell(false, extensionInstalledOnly));
    const fs::path log = shell_->root() / "keys.log";
    shell_->spawn({KEYLOG_PATH, "Logger"}, {}, log);
    pid_t hkl = hkl_->start();
    const std::string command = "gnome-extensions enable " GNOME_EXTENSION_UUID;
    ASSERT_TRUE(shell_->waitUntil([&] { return hkl_->said().find(command) != std::string::npos; }, 10s))
        << hkl_->said();
    // The command the program named, as the user would type it.
    ASSERT_EQ(shell_->run({"gnome-extensions", "enable", GNOME_EXTENSION_UUID}).status, 0);
    ASSERT_TRUE(shell_->waitUntil([&] { return shell_->hasOwner("org.pmlinux.HklShell"); }, 10s));
    // The logger gets the focus. HKL's window, new, takes the focus when its
    // first frame shows, which under load can come after the logger's
    // activation: then the logger is activated again.
    ASSERT_TRUE(shell_->waitUntil([&] { return shell_->window("hkl", "Quintelbarrow").has_value(); }))
        << hkl_->said() << listed();
    ASSERT_TRUE(shell_->waitUntil([&] { return shell_->window("keylog", "Logger").has_value(); }));
    bool loggerFocused = false;
    for (int attempt = 0; attempt < 5 && !loggerFocused; ++attempt) {
        ASSERT_TRUE(shell_->activate(shell_->window("keylog", "Logger")->id));
        loggerFocused = becomesFocused("keylog", "Logger", 1s);
    }
    ASSERT_TRUE(loggerFocused) << listed();
    // Its keys are bound now, and it switches to the windows the extension
    // lists: Ctrl+Shift+A brings it forward, Ctrl+Shift+L back to the logger.
    ASSERT_TRUE(shell_->type({"ctrl+shift+a"}));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow"))
        << "Ctrl+Shift+A did not bring HKL forward; " << hkl_->said() << listed();
    ASSERT_TRUE(shell_->type({"ctrl+shift+l"}));
    EXPECT_TRUE(becomesFocused("keylog", "Logger")) << "Ctrl+Shift+L did not switch to Logger; " << listed();
    // Neither key reached the logger: both were HKL's.
    ASSERT_TRUE(shell_->type({"x"}));
    EXPECT_TRUE(shell_->waitUntil([&] { return keysLogged(readFile(log)) == "x\n"; })) << readFile(log);
    EXPECT_FALSE(shell_->waitExit(hkl, 0ms)) << "HKL ended: " << hkl_->said();
}

std::string gammaEnvironment(const fs::path& sessionRoot) {
    // Other tests' loggers may run beside it, each with a runtime folder of
    // its own.
    const std::string runtime = "XDG_RUNTIME_DIR=" + (sessionRoot / "runtime").string() + '\0';
    for (const auto& entry : fs::directory_iterator("/proc")) {
        if (readFile(entry.path() / "cmdline").find(std::string(KEYLOG_PATH) + '\0' + "Gamma") !=
            std::string::npos) {
            if (std::string environment = readFile(entry.path() / "environ");
                environment.find(runtime) != std::string::npos) {
                return environment;
            }
        }
    }
    return {};
}

bool gammaRuns(const fs::path& sessionRoot) {
    return !gammaEnvironment(sessionRoot).empty();
}

TEST_F(HklOnGnome, WithoutTheExtensionGnomesOwnCustomShortcutRunsHotkeyAndTheEntryStarts) {
    ASSERT_NO_FATAL_FAILURE(startShell(false));
    // The README's recipe: a custom shortcut whose command is `hkl --hotkey G`
    // (through a shell that first leaves a mark, so that the test knows the
    // shortcut ran it).
    const fs::path mark = shell_->root() / "shortcut-ran";
    const std::string path = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/hkl-g/";
    const std::string schema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:" + path;
    const std::string command =
        "sh -c 'touch " + mark.string() + "; exec " + (hkl_->folder() / "HKL").string() + " --hotkey G'";
    for (const std::vector<std::string>& set :
         {std::vector<std::string>{"org.gnome.settings-daemon.plugins.media-keys", "custom-keybindings",
                                   "['" + path + "']"},
          {schema, "name", "HKL G"},
          {schema, "command", command},
          {schema, "binding", "<Control><Shift>g"}}) {
        std::vector<std::string> argv{"gsettings", "set"};
        argv.insert(argv.end(), set.begin(), set.end());
        ASSERT_EQ(shell_->run(argv).status, 0) << set[1];
    }
    pid_t hkl = hkl_->start();
    ASSERT_TRUE(shell_->waitUntil([&] { return !hkl_->said().empty(); })) << "HKL said nothing";
    // GNOME's settings daemon runs the custom shortcuts, once it has grabbed them.
    shell_->spawn({"/usr/libexec/gsd-media-keys"}, {}, shell_->root() / "gsd-media-keys.log");
    const bool ran = shell_->waitUntil(
        [&] {
            EXPECT_FALSE(gammaRuns(shell_->root())) << "Gamma started before the shortcut ran";
            shell_->type({"ctrl+shift+g"});
            return shell_->waitUntil([&] { return fs::exists(mark); }, 500ms);
        },
        10s);
    ASSERT_TRUE(ran) << "the custom shortcut did not run: "
                     << readFile(shell_->root() / "gsd-media-keys.log");
    EXPECT_TRUE(shell_->waitUntil([&] { return gammaRuns(shell_->root()); }, 5s))
        << "hkl --hotkey G did not start Gamma; " << hkl_->said();
    EXPECT_FALSE(shell_->waitExit(hkl, 0ms)) << hkl_->said();
}

}  // namespace
