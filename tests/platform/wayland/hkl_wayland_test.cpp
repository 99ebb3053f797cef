// The real program HKL on a real headless sway, as a user meets it: its
// windows in sway's tree and on the screen, its keys typed through a virtual
// keyboard (wtype), programs started and switched to through the compositor.
#include <signal.h>

#include <cstring>
#include <fstream>

#include "golden.h"
#include "hklonsway.h"
#include "profiletext.h"
#include "scriptrun.h"
#include "virtualkeyboard.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hklsway::HklOnSway;

const std::vector<std::string> kCtrlShift{"ctrl", "shift"};

std::string rectOf(const nlohmann::json& window) {
    const auto& r = window["rect"];
    return std::to_string(r.value("x", 0)) + "," + std::to_string(r.value("y", 0)) + " " +
           std::to_string(r.value("width", 0)) + "x" + std::to_string(r.value("height", 0));
}

// What grim takes where sway shows the window equals the picture, once
// its first frame has arrived.
::testing::AssertionResult showsOnScreen(swaytest::Sway& sway, const pm::driver::Image& expected,
                                         const std::string& name) {
    const fs::path shot = sway.root() / "shot.png";
    pm::driver::Image actual;
    bool same = sway.waitUntil([&] {
        auto main = sway.window("hkl", "Quintelbarrow");
        if (!main || sway.run({"grim", "-g", rectOf(*main), shot.string()}).status != 0 ||
            !pm::driver::readPng(shot.string(), actual)) {
            return false;
        }
        return actual.width == expected.width && actual.height == expected.height &&
               actual.pixels == expected.pixels;
    });
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return testsupport::matchesImage(actual, expected, name, "the headless run");
}

TEST_F(HklOnSway, TheMainWindowShowsWhatTheHeadlessDesktopShows) {
    makeFolder();
    pid_t hkl = startHkl();
    auto main = windowOf("hkl", "Quintelbarrow");
    ASSERT_TRUE(main) << "no main window in sway's tree";
    EXPECT_EQ(main->value("pid", 0), hkl);
    EXPECT_EQ(main->value("shell", ""), "xdg_shell");

    pm::driver::Image expected = testsupport::headlessMainWindow(folder());
    ASSERT_GT(expected.width, 0);

    EXPECT_TRUE(showsOnScreen(*sway_, expected, "wayland_main_window"));
}

TEST_F(HklOnSway, OnAnOutputOfScaleTwoItIsDrawnAtTwiceItsSizeNotHalf) {
    sway_.reset();
    startSway({"output HEADLESS-1 scale 2", "for_window [app_id=\"hkl\"] floating enable"});
    makeFolder();
    startHkl();
    auto main = windowOf("hkl", "Quintelbarrow");
    ASSERT_TRUE(main);
    pm::driver::Image expected = testsupport::headlessMainWindow(folder());
    ASSERT_GT(expected.width, 0);
    // sway measures in logical pixels: the window keeps the program's size.
    EXPECT_EQ(main->at("rect").value("width", 0), expected.width);
    EXPECT_TRUE(showsOnScreen(*sway_, testsupport::scaled(expected, 2), "wayland_main_window_scale2"));
}

TEST_F(HklOnSway, ItsTitleBarDraggedMovesItItsBorderSizesItAndAClickOnTheMenuBarOpensAPopUp) {
    makeFolder();
    startHkl();
    auto main = windowOf("hkl", "Quintelbarrow");
    ASSERT_TRUE(main);
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    const int x = main->at("rect").value("x", 0);
    const int y = main->at("rect").value("y", 0);
    const int width = main->at("rect").value("width", 0);
    // The middle of the title bar, which the frame draws 4 pixels in.
    ASSERT_TRUE(hklsway::pointerDoes(
        *sway_, {std::to_string(x + width / 2), std::to_string(y + 10), "drag", "-120", "-80"}));
    EXPECT_TRUE(sway_->waitUntil([&] {
        main = sway_->window("hkl", "Quintelbarrow");
        return main && main->at("rect").value("x", 0) == x - 120 && main->at("rect").value("y", 0) == y - 80;
    })) << "now at "
        << rectOf(*main) << ", was at " << x << "," << y;

    // The lower right corner of the size border, dragged, sizes it.
    const int left = main->at("rect").value("x", 0);
    const int top = main->at("rect").value("y", 0);
    const int height = main->at("rect").value("height", 0);
    ASSERT_TRUE(hklsway::pointerDoes(
        *sway_, {std::to_string(left + width - 2), std::to_string(top + height - 2), "drag", "60", "40"}));
    EXPECT_TRUE(sway_->waitUntil([&] {
        main = sway_->window("hkl", "Quintelbarrow");
        return main && main->at("rect").value("width", 0) == width + 60 &&
               main->at("rect").value("height", 0) == height + 40;
    })) << "now "
        << rectOf(*main);

    // File, in the menu bar below the title bar: its pop-up has the keyboard.
    ASSERT_TRUE(hklsway::pointerDoes(*sway_, {std::to_string(left + 14), std::to_string(top + 30), "click"}));
    ASSERT_TRUE(sway_->type("n"));
    EXPECT_TRUE(windowOf("hkl", "Quintelbarrow - New Entry...")) << "no entry dialog from File, New Entry...";
}

TEST_F(HklOnSway, TiledByTheCompositorItStoresTheSizeItGaveItselfNotTheTiles) {
    sway_.reset();
    startSway({});  // sway's own layout: the main window tiles
    makeFolder();
    pid_t hkl = startHkl();
    const pm::driver::Image own = testsupport::headlessMainWindow(folder());
    ASSERT_GT(own.width, 0);
    // Drawn at the tile's size, which is the compositor's choice.
    ASSERT_TRUE(sway_->waitUntil([&] {
        auto main = sway_->window("hkl", "Quintelbarrow");
        return main && main->at("rect").value("width", 0) > own.width;
    }));
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    ASSERT_TRUE(sway_->type("f", {"alt"}));
    ASSERT_TRUE(sway_->type("q"));
    ASSERT_EQ(sway_->waitExit(hkl, 5s), std::optional<int>(0)) << readFile(lastLog_);
    const std::string stored = readFile(config() / "windowpos");
    EXPECT_NE(stored.find(" " + std::to_string(own.width) + " " + std::to_string(own.height) + " normal"),
              std::string::npos)
        << stored << "(its own size is " << own.width << "x" << own.height << ")";
}

TEST_F(HklOnSway, HotKeysStartSwitchAndBringItForwardAndAnUndefinedOneShowsTheNotice) {
    makeFolder();
    // A window that was there before HKL.
    sway_->spawn({keylog(), "Logger"});
    ASSERT_TRUE(windowOf("keylog", "Logger"));
    pid_t hkl = startHkl();
    // Its window is mapped once it has drawn, which is after it bound the
    // keys: the first key typed counts.
    ASSERT_TRUE(windowOf("hkl", "Quintelbarrow"));
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));

    ASSERT_TRUE(sway_->type("g", kCtrlShift));
    ASSERT_TRUE(becomesFocused("gamma", "Gamma", 10s)) << "Ctrl+Shift+G did not start the terminal";
    auto gamma = sway_->window("gamma", "Gamma");
    ASSERT_TRUE(gamma);
    const int gammaPid = gamma->value("pid", 0);
    // It was given a token to come up in front with.
    const std::string environment = readFile("/proc/" + std::to_string(gammaPid) + "/environ");
    const auto token = environment.find(std::string("XDG_ACTIVATION_TOKEN=") + '\0');
    EXPECT_NE(environment.find("XDG_ACTIVATION_TOKEN="), std::string::npos);
    EXPECT_EQ(token, std::string::npos) << "an empty token";

    ASSERT_TRUE(sway_->type("k", kCtrlShift));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow")) << "Ctrl+Shift+K did not bring HKL forward";

    ASSERT_TRUE(sway_->type("g", kCtrlShift));
    EXPECT_TRUE(becomesFocused("gamma", "Gamma")) << "Ctrl+Shift+G did not switch to the running terminal";
    int gammas = 0;
    for (const auto& w : sway_->windows()) {
        gammas += w.value("app_id", "") == "gamma";
    }
    EXPECT_EQ(gammas, 1);
    EXPECT_EQ(sway_->window("gamma", "Gamma")->value("pid", 0), gammaPid);

    // From the terminal, a key no entry has.
    ASSERT_TRUE(sway_->type("q", kCtrlShift));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow - Notice")) << "no notice for Ctrl+Shift+Q";
    ASSERT_TRUE(sway_->type("Return"));
    EXPECT_TRUE(sway_->waitUntil([&] { return !sway_->window("hkl", "Quintelbarrow - Notice"); }));

    // From one program's window to another's, there before HKL was.
    ASSERT_TRUE(sway_->run({"swaymsg", "[app_id=gamma] focus"}).status == 0);
    ASSERT_TRUE(becomesFocused("gamma", "Gamma"));
    ASSERT_TRUE(sway_->type("l", kCtrlShift));
    EXPECT_TRUE(becomesFocused("keylog", "Logger")) << "Ctrl+Shift+L did not switch from Gamma to Logger";
    EXPECT_FALSE(sway_->waitExit(hkl, 0ms)) << "HKL ended";
}

TEST_F(HklOnSway, AfterSwayReloadsItsConfigurationTheHotKeysStillAnswer) {
    // A reload drops every binding made at run time, ours among them.
    makeFolder();
    sway_->spawn({keylog(), "Logger"});
    ASSERT_TRUE(windowOf("keylog", "Logger"));
    pid_t hkl = startHkl();
    ASSERT_TRUE(windowOf("hkl", "Quintelbarrow"));
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    ASSERT_EQ(sway_->run({"swaymsg", "reload"}).status, 0);
    ASSERT_TRUE(sway_->run({"swaymsg", "[app_id=keylog] focus"}).status == 0);
    ASSERT_TRUE(becomesFocused("keylog", "Logger"));
    ASSERT_TRUE(sway_->type("k", kCtrlShift));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow"))
        << "Ctrl+Shift+K did not bring HKL forward after the reload";
    EXPECT_FALSE(sway_->waitExit(hkl, 0ms)) << "HKL ended";
}

TEST_F(HklOnSway, KeysItDoesNotTakeReachTheFocusedProgramAndAnEntrysKeyDoesNot) {
    makeFolder();
    startHkl();
    ASSERT_TRUE(windowOf("hkl", "Quintelbarrow"));
    const fs::path log = sway_->root() / "keys.log";
    sway_->spawn({keylog(), "Logger"}, {}, log);
    ASSERT_TRUE(becomesFocused("keylog", "Logger"));

    ASSERT_TRUE(sway_->type("F1", kCtrlShift));
    ASSERT_TRUE(sway_->type("c", {"ctrl"}));
    ASSERT_TRUE(sway_->type("x"));
    ASSERT_TRUE(sway_->type("y"));
    // Alpha's key is HKL's: it brings HKL forward to start the program
    // (which shows no window), and the logger never sees it.
    ASSERT_TRUE(sway_->type("a", kCtrlShift));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    std::string keys;
    EXPECT_TRUE(sway_->waitUntil([&] { return (keys = readFile(log)).find("y\n") != std::string::npos; }))
        << keys;
    EXPECT_EQ(keys, "ctrl+shift+F1\nctrl+c\nx\ny\n");
}

TEST_F(HklOnSway, TheEntryDialogOpenedFilledAndClosedByKeyboardSavesTheProfile) {
    makeFolder();
    startHkl();
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    ASSERT_TRUE(sway_->type("f", {"alt"}));
    ASSERT_TRUE(sway_->type("n"));
    auto dialog = windowOf("hkl", "Quintelbarrow - New Entry...");
    ASSERT_TRUE(dialog) << "no entry dialog";
    // A dialog is fixed in size, with the main window as its parent: sway floats it.
    EXPECT_EQ(dialog->value("type", ""), "floating_con");
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow - New Entry..."));
    ASSERT_EQ(sway_->run({"wtype", "Delt"}).status, 0);
    // A key held for a second repeats, at the compositor's rate after its delay.
    ASSERT_EQ(sway_->run({"wtype", "-P", "a", "-s", "1000", "-p", "a"}).status, 0);
    ASSERT_TRUE(sway_->type("Return"));
    EXPECT_TRUE(sway_->waitUntil([&] { return !sway_->window("hkl", "Quintelbarrow - New Entry..."); }));
    EXPECT_TRUE(sway_->waitUntil([&] {
        return readFile(folder() / "HKL.DAT").find("Deltaaaa") != std::string::npos;
    })) << readFile(folder() / "HKL.DAT");
}

TEST_F(HklOnSway, ASecondOneGetsItsOneMessageAndEndsWithZeroTheFirstUnharmed) {
    makeFolder();
    pid_t first = startHkl();
    ASSERT_TRUE(windowOf("hkl", "Quintelbarrow"));
    pid_t second = startHkl();
    ASSERT_TRUE(becomesFocused("hkl", "Fatal Error!")) << "no message from the second";
    ASSERT_TRUE(sway_->type("Return"));
    EXPECT_EQ(sway_->waitExit(second, 5s), std::optional<int>(0)) << readFile(lastLog_);
    EXPECT_FALSE(sway_->waitExit(first, 0ms));
    // The first still holds the keys.
    ASSERT_TRUE(sway_->type("q", kCtrlShift));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow - Notice"));
}

TEST_F(HklOnSway, WithoutSwaysKeysItTakesThemInItsOwnWindowsAndASecondOneStillFails) {
    makeFolder();
    // No SWAYSOCK: a compositor that binds no keys for it.
    pid_t first = startHkl({"SWAYSOCK="});
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    ASSERT_TRUE(sway_->type("q", kCtrlShift));
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow - Notice")) << "the key in its own window was not seen";
    ASSERT_TRUE(sway_->type("Return"));
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    pid_t second = startHkl({"SWAYSOCK="});
    ASSERT_TRUE(becomesFocused("hkl", "Fatal Error!")) << "the second one did not fail";
    ASSERT_TRUE(sway_->type("Return"));
    EXPECT_EQ(sway_->waitExit(second, 5s), std::optional<int>(0)) << readFile(lastLog_);
    EXPECT_FALSE(sway_->waitExit(first, 0ms));
}

TEST_F(HklOnSway, WithoutSwaysKeysASecondStartsHotKeyReachesItFromAnotherProgramsWindow) {
    makeFolder();
    pid_t hkl = startHkl({"SWAYSOCK="});
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    sway_->spawn({keylog(), "Logger"});
    ASSERT_TRUE(becomesFocused("keylog", "Logger"));
    // What a desktop's shortcut settings would run for Ctrl+Shift+K.
    auto ran = sway_->run({(folder() / "HKL").string(), "--hotkey", "K"});
    EXPECT_EQ(ran.status, 0) << ran.out;
    EXPECT_TRUE(becomesFocused("hkl", "Quintelbarrow"))
        << "Ctrl+Shift+K by --hotkey did not bring HKL forward";
    EXPECT_FALSE(sway_->waitExit(hkl, 0ms)) << "HKL ended";
}

TEST_F(HklOnSway, WithNoDesktopBackendItSaysOnceThatSwitchingNeedsOneAndHotKeyStillStartsPrograms) {
    makeFolder(testsupport::profileText({{keylog(), "", "Started", "Started", "Started", 7, 3, 'S'}}));
    pid_t hkl = startHkl({"PMLINUX_DESKTOP_BACKEND=none"});
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    auto started = [&] {
        std::size_t n = 0;
        for (const auto& w : sway_->windows()) {
            n += w.value("name", "") == "Started";
        }
        return n;
    };
    // Without a list of windows it cannot find the one it started: each
    // press starts the program anew.
    for (std::size_t n : {1u, 2u}) {
        auto ran = sway_->run({(folder() / "HKL").string(), "--hotkey", "S"});
        EXPECT_EQ(ran.status, 0) << ran.out;
        EXPECT_TRUE(sway_->waitUntil([&] { return started() == n; })) << started() << " windows, not " << n;
    }
    EXPECT_FALSE(sway_->waitExit(hkl, 0ms)) << "HKL ended: " << readFile(lastLog_);
    const std::string said = readFile(lastLog_);
    const std::string line = "switching to them needs a desktop backend; programs are still started\n";
    std::size_t count = 0;
    for (std::size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1u) << said;
}

// sway runs a binding whatever Caps Lock is and tells no client the lock's
// state; HKL's own window sees it. The keys come from a keyboard of the
// test's own that holds Caps Lock locked as a user's does (wtype's are new
// keyboards, unlocked, each time).
TEST_F(HklOnSway, CapsLockMakesALowerCaseEntrysKeyInItsOwnWindowAndUpperCaseEntriesAnswerWithIt) {
    makeFolder(testsupport::profileText({{keylog(), "", "Upper", "Upper", "Upper", 5, 3, 'U'},
                                         {keylog(), "", "Lower", "Lower", "Lower", 5, 3, 'w'}}));
    startHkl();
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    swaytest::VirtualKeyboard keyboard((sway_->root() / "runtime" / sway_->waylandDisplay()).string());
    ASSERT_TRUE(keyboard.ready());
    constexpr std::uint32_t kU = 22, kW = 17, kK = 37;

    keyboard.ctrlShift(kU);
    ASSERT_TRUE(becomesFocused("keylog", "Upper")) << "Ctrl+Shift+U did not start the upper-case entry";
    keyboard.toggleCapsLock();
    keyboard.ctrlShift(kK);
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow")) << "Ctrl+Shift+K with Caps Lock from another window";
    keyboard.ctrlShift(kW);
    EXPECT_TRUE(becomesFocused("keylog", "Lower"))
        << "Ctrl+Shift+W with Caps Lock in HKL's window did not start the lower-case entry";
    // The upper-case entry, with Caps Lock on, from another program's window
    // and from HKL's own.
    keyboard.ctrlShift(kU);
    EXPECT_TRUE(becomesFocused("keylog", "Upper")) << "from another program's window";
    keyboard.ctrlShift(kK);
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    keyboard.ctrlShift(kU);
    EXPECT_TRUE(becomesFocused("keylog", "Upper")) << "from HKL's own window";
    EXPECT_EQ(sway_->windows().size(), 3u) << "a program was started twice";
}

TEST_F(HklOnSway, AfterAKillTheNextStartTakesTheKeysAndAQuitGivesThemBack) {
    makeFolder();
    pid_t killed = startHkl();
    ASSERT_TRUE(windowOf("hkl", "Quintelbarrow"));
    ::kill(killed, SIGKILL);
    ASSERT_TRUE(sway_->waitExit(killed, 2s));
    ASSERT_TRUE(sway_->waitUntil([&] { return !sway_->window("hkl", "Quintelbarrow"); }));
    // sway keeps the bindings of the killed one: the new one's replace them.
    pid_t hkl = startHkl();
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    ASSERT_TRUE(sway_->type("q", kCtrlShift));
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow - Notice")) << "the new one did not take the keys";
    ASSERT_TRUE(sway_->type("Return"));
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    ASSERT_TRUE(sway_->type("f", {"alt"}));
    ASSERT_TRUE(sway_->type("q"));
    EXPECT_EQ(sway_->waitExit(hkl, 5s), std::optional<int>(0)) << readFile(lastLog_);

    // Once it has ended, the keys are anyone's again.
    const fs::path log = sway_->root() / "keys.log";
    sway_->spawn({keylog(), "Logger"}, {}, log);
    ASSERT_TRUE(becomesFocused("keylog", "Logger"));
    ASSERT_TRUE(sway_->type("q", kCtrlShift));
    EXPECT_TRUE(sway_->waitUntil([&] { return readFile(log) == "ctrl+shift+q\n"; })) << readFile(log);
}

TEST_F(HklOnSway, SigtermEndsItAsQuitDoesGivingTheKeysBackWithItsPositionStored) {
    makeFolder();
    pid_t hkl = startHkl();
    ASSERT_TRUE(windowOf("hkl", "Quintelbarrow"));
    const fs::path log = sway_->root() / "keys.log";
    sway_->spawn({keylog(), "Logger"}, {}, log);
    ASSERT_TRUE(becomesFocused("keylog", "Logger"));
    ::kill(hkl, SIGTERM);
    EXPECT_EQ(sway_->waitExit(hkl, 5s), std::optional<int>(0)) << readFile(lastLog_);
    EXPECT_NE(readFile(config() / "windowpos").find("HKL"), std::string::npos);
    ASSERT_TRUE(sway_->type("q", kCtrlShift));
    EXPECT_TRUE(sway_->waitUntil([&] { return readFile(log) == "ctrl+shift+q\n"; })) << readFile(log);
}

TEST_F(HklOnSway, KillingTheCompositorEndsItWithinASecondWithItsPositionStored) {
    makeFolder();
    pid_t hkl = startHkl();
    ASSERT_TRUE(windowOf("hkl", "Quintelbarrow"));
    const std::string profile = readFile(folder() / "HKL.DAT");
    ASSERT_FALSE(fs::exists(config() / "windowpos"));
    auto killed = std::chrono::steady_clock::now();
    sway_->killSway();
    auto status = sway_->waitExit(hkl, 3s);
    auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
    ASSERT_TRUE(status) << "HKL still runs without its compositor";
    EXPECT_EQ(*status, 0) << readFile(lastLog_);
    EXPECT_LT(took.count(), 1000);
    EXPECT_NE(readFile(config() / "windowpos").find("HKL"), std::string::npos);
    EXPECT_EQ(readFile(folder() / "HKL.DAT"), profile);
}

}  // namespace
