// The platform's screen and monitors from outputs laid out as a compositor
// may lay them: left of the origin, above it, of no size yet, or none at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presenter/wayland/screenlayout.h"

namespace {

namespace wl = pm::presenter::wayland;

// As text, one comparison covers all four edges, and a failure shows both rectangles.
std::string text(const RECTL& r) {
    return std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + " to " + std::to_string(r.xRight) +
           "," + std::to_string(r.yTop);
}

// The outputs are given as x, y, width and height with y running down, as a compositor places
// them. The areas are the platform's rectangles, whose y runs up from the screen's bottom.
struct Case {
    const char* name;
    std::vector<wl::OutputRect> outputs;
    pm::presenter::ScreenSize screen;
    std::vector<RECTL> areas;  // the monitors, in the outputs' order
    // An index into areas: the output at the origin, or the first when none is there.
    std::size_t primary;
};

TEST(WaylandScreenLayout, TheScreenHoldsEveryOutputMeasuredFromItsLowerLeft) {
    // The screen and its single monitor take this size while no output has a size.
    const pm::presenter::ScreenSize fallback{1024, 768};
    // In the case above the origin, the outputs span y from -384 to 768, so the screen is 1152
    // high. The upper one ends at y 0, which is 768 above the bottom, and its area runs from 768
    // to 1152.
    const std::vector<Case> cases = {
        {"no output yet", {}, {1024, 768}, {{0, 0, 1024, 768}}, 0},
        {"one of no size yet", {{0, 0, 0, 0}}, {1024, 768}, {{0, 0, 1024, 768}}, 0},
        {"one at 1.5", {{0, 0, 682, 512}}, {682, 512}, {{0, 0, 682, 512}}, 0},
        // The lower one's top is 312 above the screen's bottom.
        {"a smaller one left of the origin",
         {{-1024, 0, 1024, 768}, {0, 0, 1920, 1080}},
         {2944, 1080},
         {{0, 312, 1024, 1080}, {1024, 0, 2944, 1080}},
         1},
        {"one above the origin",
         {{0, 0, 1024, 768}, {0, -384, 512, 384}},
         {1024, 1152},
         {{0, 0, 1024, 768}, {0, 768, 512, 1152}},
         0},
        {"none at the origin, the first is the primary",
         {{2048, 0, 1024, 768}, {1024, 0, 1024, 768}},
         {2048, 768},
         {{1024, 0, 2048, 768}, {0, 0, 1024, 768}},
         0},
        {"one of no size among them counts for nothing",
         {{0, 0, 0, 0}, {0, 0, 800, 600}},
         {800, 600},
         {{0, 0, 800, 600}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wl::ScreenLayout layout = wl::layoutScreen(c.outputs, fallback);
        EXPECT_EQ(layout.screen.cx, c.screen.cx);
        EXPECT_EQ(layout.screen.cy, c.screen.cy);
        // The loop indexes the monitors by the expected count, so a shorter list must stop the
        // test here.
        ASSERT_EQ(layout.monitors.size(), c.areas.size());
        for (std::size_t i = 0; i < c.areas.size(); ++i) {
            EXPECT_EQ(text(layout.monitors[i].area), text(c.areas[i])) << "monitor " << i;
            // The work area is the whole monitor; nothing is set aside.
            EXPECT_EQ(text(layout.monitors[i].workArea), text(c.areas[i])) << "monitor " << i;
            // Checked for every monitor, so a second primary fails too.
            EXPECT_EQ(layout.monitors[i].primary, i == c.primary) << "monitor " << i;
        }
    }
}

}  // namespace
