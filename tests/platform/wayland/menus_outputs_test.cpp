// The real program HKL on a real headless sway: a menu that sway dismisses
// itself, the screen and monitors as sway lays its outputs out (a fractional
// scale, two outputs side by side or one below the other), and an output
// rescaled under the window.
#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
    ASSERT_TRUE(
        hklsway::pointerDoes(*sway_, {std::to_string(at.x + 14), std::to_string(at.y + 30), "click"}));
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
    ::testing::Values(
        Dismissal{"AClickWhereNoWindowIs", false,
                  [](swaytest::Sway& sway, const Rect&, const Rect& hkl) {
                      // The floating window stands in the middle: its upper left is empty.
                      if (hkl.x < 40 || hkl.y < 40) {
                          return ::testing::AssertionFailure() << "no empty place at " << text(hkl);
                      }
                      return hklsway::pointerDoes(sway, {"10", "10", "click"});
                  }},
        Dismissal{"AClickOnAnotherProgramsWindow", true,
                  [](swaytest::Sway& sway, const Rect& logger, const Rect& hkl) {
                      // A point of the logger's that HKL's floating window does not cover.
                      const int x = logger.x + 20;
                      const int y = hkl.y + hkl.height + 20 < logger.y + logger.height
                                        ? hkl.y + hkl.height + 20
                                        : logger.y + 20;
                      return hklsway::pointerDoes(sway, {std::to_string(x), std::to_string(y), "click"});
                  }},
        Dismissal{"SwayFocusingAnotherWindow", true,
                  [](swaytest::Sway& sway, const Rect&, const Rect&) {
                      if (sway.run({"swaymsg", "[app_id=keylog] focus"}).status == 0) {
                          return ::testing::AssertionSuccess();
                      }
                      return ::testing::AssertionFailure() << "swaymsg focus failed";
                  }}),
    [](const auto& param) { return std::string(param.param.name); });

// --- the screen as sway lays its outputs out ---------------------------------------------------

struct Screen {
    const char* name;
    std::vector<std::string> config;    // lines of sway's configuration
    std::vector<std::string> commands;  // swaymsg commands once it runs
    // Stored placements of the main window (the platform's: x, y from the
    // bottom, cx, cy), on a monitor that exists or on one that is gone.
    std::vector<std::string> stored;
};

void PrintTo(const Screen& s, std::ostream* out) {
    *out << s.name;
}

class SwaysOutputs : public HklOnSway, public ::testing::WithParamInterface<Screen> {
  protected:
    void SetUp() override {
        std::vector<std::string> config = GetParam().config;
        config.push_back("for_window [app_id=\"hkl\"] floating enable");
        startSway(config);
    }
    // sway's outputs, as the platform measures: from the lower left of all
    // of them, y up.
    std::vector<RECTL> outputs() {
        auto ran = sway_->run({"swaymsg", "-r", "-t", "get_outputs"});
        std::vector<Rect> rects;
        for (const auto& o : nlohmann::json::parse(ran.out, nullptr, false)) {
            if (o.value("active", false)) {
                rects.push_back(rectOf(o));
            }
        }
        int left = INT32_MAX, top = INT32_MAX, bottom = INT32_MIN;
        for (const Rect& r : rects) {
            left = std::min(left, r.x);
            top = std::min(top, r.y);
            bottom = std::max(bottom, r.y + r.height);
        }
        std::vector<RECTL> out;
        for (const Rect& r : rects) {
            out.push_back(RECTL{r.x - left, bottom - (r.y + r.height), r.x + r.width - left, bottom - r.y});
        }
        return out;
    }
};

RECTL parsePlacement(const std::string& line) {
    std::istringstream in(line);
    LONG x = 0, y = 0, cx = 0, cy = 0;
    in >> x >> y >> cx >> cy;
    return RECTL{x, y, x + cx, y + cy};
}

bool inside(const RECTL& r, const RECTL& area) {
    return r.xLeft >= area.xLeft && r.xRight <= area.xRight && r.yBottom >= area.yBottom &&
           r.yTop <= area.yTop;
}

std::string text(const RECTL& r) {
    return std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + " to " + std::to_string(r.xRight) +
           "," + std::to_string(r.yTop);
}

TEST_P(SwaysOutputs, AStoredPlacementOnAnOutputStaysAndOneOffThemComesBackWhollyOnOne) {
    for (const std::string& command : GetParam().commands) {
        ASSERT_EQ(sway_->run({"swaymsg", command}).status, 0) << command;
    }
    const std::vector<RECTL> monitors = outputs();
    ASSERT_FALSE(monitors.empty());
    std::string layout;
    for (const RECTL& m : monitors) {
        layout += " [" + text(m) + "]";
    }
    makeFolder();
    for (const std::string& stored : GetParam().stored) {
        SCOPED_TRACE("stored " + stored + ", sway's outputs" + layout);
        const RECTL before = parsePlacement(stored);
        const bool onOne =
            std::any_of(monitors.begin(), monitors.end(), [&](const RECTL& m) { return inside(before, m); });
        std::ofstream(config() / "windowpos", std::ios::binary) << "HKL\tWinSwp\t" << stored << " normal\n";
        sway_->giveToUser(config() / "windowpos");
        pid_t hkl = startHkl();
        ASSERT_TRUE(becomesFocused("hkl", "Quintelbarrow"));
        // File, Quit: it stores where the platform had placed it.
        ASSERT_TRUE(sway_->type("f", {"alt"}));
        ASSERT_TRUE(sway_->type("q"));
        ASSERT_EQ(sway_->waitExit(hkl, 5s), std::optional<int>(0)) << readFile(lastLog_);
        const std::string line = readFile(config() / "windowpos");
        const auto tab = line.rfind('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const RECTL after = parsePlacement(line.substr(tab + 1));
        if (onOne) {
            EXPECT_EQ(text(after), text(before)) << "moved off an output that is there";
        } else {
            EXPECT_TRUE(std::any_of(monitors.begin(), monitors.end(),
                                    [&](const RECTL& m) { return inside(after, m); }))
                << "now at " << text(after);
            EXPECT_EQ(after.xRight - after.xLeft, before.xRight - before.xLeft)
                << "sized though an output holds it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SwaysOutputs,
                         ::testing::Values(
                             // 1024 x 768 at 1.5: 683 x 512 logical pixels, where the integer
                             // scale sway also announces (2) would make it 512 x 384.
                             Screen{"OneOutputAtScaleOneAndAHalf",
                                    {"output HEADLESS-1 scale 1.5"},
                                    {},
                                    {"300 200 300 189", "900 600 300 189"}},
                             // A second output to the right of the first, and a stored place on a
                             // third beyond it, unplugged since.
                             Screen{"TwoOutputsSideBySide",
                                    {},
                                    {"create_output", "output HEADLESS-2 resolution 1024x768 position 1024 0",
                                     "output HEADLESS-1 position 0 0"},
                                    {"1300 300 300 189", "2500 300 300 189"}},
                             // The second below the first, at twice its scale: the platform's
                             // origin, the lower left of the screen, is the second's corner.
                             Screen{"TwoOutputsTheOneBelowAtScaleTwo",
                                    {},
                                    {"create_output",
                                     "output HEADLESS-2 resolution 1024x768 scale 2 position 0 768",
                                     "output HEADLESS-1 position 0 0"},
                                    {"300 600 300 189", "600 100 300 189"}}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- an output's scale changed while the window is on it ------------------------------------

TEST_F(HklOnSway, WhenItsOutputsScaleBecomesTwoTheWindowIsDrawnAtTwiceItsSizeAndBackAtOne) {
    makeFolder();
    startHkl();
    auto main = windowOf("hkl", "Quintelbarrow");
    ASSERT_TRUE(main);
    const pm::driver::Image idle = testsupport::headlessMainWindow(folder());
    ASSERT_GT(idle.width, 0);
    for (int scale : {1, 2, 1}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        ASSERT_EQ(sway_->run({"swaymsg", "output HEADLESS-1 scale " + std::to_string(scale)}).status, 0);
        // The output is smaller in logical pixels now: the window back on it whole.
        ASSERT_EQ(sway_->run({"swaymsg", "[app_id=hkl] move position 0 0"}).status, 0);
        const pm::driver::Image expected = testsupport::scaled(idle, scale);
        pm::driver::Image now;
        EXPECT_TRUE(sway_->waitUntil([&] {
            auto w = sway_->window("hkl", "Quintelbarrow");
            return w && (now = shotOf(*sway_, rectOf(*w))).width == expected.width &&
                   now.pixels == expected.pixels;
        })) << testsupport::matchesImage(now, expected, "wayland_rescaled_" + std::to_string(scale),
                                         "the headless run, scaled")
                   .message();
    }
}

}  // namespace
