// The real program HKL on a real headless sway: a menu that sway dismisses
// itself, and the screen and monitors as sway lays its outputs out (a
// fractional scale, two outputs side by side).
#include <fstream>
#include <sstream>

#include "golden.h"
#include "hklonsway.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hklsway::HklOnSway;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

Rect rectOf(const nlohmann::json& node) {
    const auto& r = node.at("rect");
    return Rect{r.value("x", 0), r.value("y", 0), r.value("width", 0), r.value("height", 0)};
}

std::string text(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// The test's pointer, run to its end.
::testing::AssertionResult pointerDoes(swaytest::Sway& sway, std::vector<std::string> args) {
    args.insert(args.begin(), (sway.root() / "tools" / "wlpointer").string());
    swaytest::Sway::Ran ran = sway.run(args);
    if (ran.status == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the pointer ended with " << ran.status << ": " << ran.out;
}

// What grim shows of an area of the screen, or an empty image.
pm::driver::Image shotOf(swaytest::Sway& sway, const Rect& r) {
    const fs::path shot = sway.root() / "area.png";
    pm::driver::Image image;
    if (sway.run({"grim", "-g", text(r), shot.string()}).status != 0 ||
        !pm::driver::readPng(shot.string(), image)) {
        return {};
    }
    return image;
}

// --- a menu that the compositor dismisses -----------------------------------------------------

struct Dismissal {
    const char* name;
    // The logger's window is there beside HKL's, and takes the focus from it.
    bool toTheLogger;
    // What ends the pop-up.
    std::function<::testing::AssertionResult(swaytest::Sway&, const Rect& logger, const Rect& hkl)> dismiss;
};

void PrintTo(const Dismissal& d, std::ostream* out) {
    *out << d.name;
}

class SwayDismissesTheMenu : public HklOnSway, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(SwayDismissesTheMenu, TheMenuEndsAsAnEscWouldAndOpensAgain) {
    makeFolder();
    const Dismissal& way = GetParam();
    std::optional<nlohmann::json> logger = nlohmann::json{{"rect", nlohmann::json::object()}};
    if (way.toTheLogger) {
        sway_->spawn({keylog(), "Logger"});
        ASSERT_TRUE(logger = windowOf("keylog", "Logger"));
    }
    startHkl();
    auto main = windowOf("hkl", "Quintelbarrow");
    ASSERT_TRUE(main);
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
    const Rect at = rectOf(*main);
    const pm::driver::Image idle = testsupport::headlessMainWindow(folder());
    ASSERT_GT(idle.width, 0);
    // Drawn as the headless desktop draws it before the menu opens.
    ASSERT_TRUE(sway_->waitUntil([&] { return shotOf(*sway_, at).pixels == idle.pixels; }));

    // File, in the menu bar below the title bar: its pull-down shows below it.
    ASSERT_TRUE(pointerDoes(*sway_, {std::to_string(at.x + 14), std::to_string(at.y + 30), "click"}));
    ASSERT_TRUE(sway_->waitUntil([&] { return shotOf(*sway_, at).pixels != idle.pixels; }))
        << "the File menu did not open";

    ASSERT_TRUE(way.dismiss(*sway_, rectOf(*logger), at));
    if (way.toTheLogger) {
        ASSERT_TRUE(becomesFocused("keylog", "Logger"));
    }
    // Back to HKL, as the user would click it (sway may have focused the empty workspace).
    ASSERT_EQ(sway_->run({"swaymsg", "[app_id=hkl] focus"}).status, 0);
    ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));

    // No item is highlighted, and no pull-down is left: the window is as before.
    pm::driver::Image now;
    EXPECT_TRUE(sway_->waitUntil([&] { return (now = shotOf(*sway_, at)).pixels == idle.pixels; }))
        << testsupport::matchesImage(now, idle, "wayland_menu_dismissed", "the headless run").message();
    // The keys are the window's: N, New Entry's mnemonic, chooses nothing.
    ASSERT_TRUE(sway_->type("n"));
    EXPECT_FALSE(windowOf("hkl", "Quintelbarrow - New Entry...", 1500ms)) << "N chose from a dismissed menu";
    // And the menu opens again.
    ASSERT_TRUE(sway_->type("f", {"alt"}));
    ASSERT_TRUE(sway_->type("n"));
    EXPECT_TRUE(windowOf("hkl", "Quintelbarrow - New Entry...")) << "File, New Entry... did not open again";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SwayDismissesTheMenu,
    ::testing::Values(Dismissal{"AClickWhereNoWindowIs", false,
                                [](swaytest::Sway& sway, const Rect&, const Rect& hkl) {
                                    // The floating window stands in the middle: its upper left is empty.
                                    if (hkl.x < 40 || hkl.y < 40) {
                                        return ::testing::AssertionFailure()
                                               << "no empty place at " << text(hkl);
                                    }
                                    return pointerDoes(sway, {"10", "10", "click"});
                                }},
                      Dismissal{"AClickOnAnotherProgramsWindow", true,
                                [](swaytest::Sway& sway, const Rect& logger, const Rect& hkl) {
                                    // A point of the logger's that HKL's floating window does not cover.
                                    const int x = logger.x + 20;
                                    const int y = hkl.y + hkl.height + 20 < logger.y + logger.height
                                                      ? hkl.y + hkl.height + 20
                                                      : logger.y + 20;
                                    return pointerDoes(sway, {std::to_string(x), std::to_string(y), "click"});
                                }},
                      Dismissal{"SwayFocusingAnotherWindow", true,
                                [](swaytest::Sway& sway, const Rect&, const Rect&) {
                                    if (sway.run({"swaymsg", "[app_id=keylog] focus"}).status == 0) {
                                        return ::testing::AssertionSuccess();
                                    }
                                    return ::testing::AssertionFailure() << "swaymsg focus failed";
                                }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
