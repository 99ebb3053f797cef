// A window of the presenter's surfaces on a real headless sway of two
// outputs, one at scale 1 and one at scale 2: its buffers follow the output
// it is on, moved between them or rescaled under it, both ways.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "presenter/wayland/connection.h"
#include "presenter/wayland/surfaces.h"
#include "sway.h"

namespace {

using namespace std::chrono_literals;
namespace wl = pm::presenter::wayland;

struct Step {
    std::string command;  // for swaymsg
    int scale;            // the window's buffer scale after it
};

// The steps run in order on one window, each starting from where the last one left it, so the
// second step tests the way back.
struct Case {
    const char* name;
    std::vector<Step> steps;
};

class WaylandSurfaceScale : public ::testing::TestWithParam<Case> {};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Every case gets a sway of its own, so outputs moved or rescaled in one do not reach the next.
TEST_P(WaylandSurfaceScale, TheBufferScaleIsTheOutputsAfterEachStep) {
    auto sway = swaytest::Sway::start({{"for_window [app_id=\"scale-test\"] floating enable"}, true});
    ASSERT_TRUE(sway);
    // The second output lies right of the first, which is 1024 wide. Focus goes back to HEADLESS-1
    // so that the window opens there, at scale 1.
    for (const char* command :
         {"create_output", "output HEADLESS-2 resolution 1024x768 scale 2 position 1024 0",
          "output HEADLESS-1 position 0 0", "focus output HEADLESS-1"}) {
        ASSERT_EQ(sway->run({"swaymsg", command}).status, 0) << command;
    }
    std::string why;
    // The test process does not have the session's runtime folder in its environment, so the
    // socket is named by its full path, which libwayland accepts.
    const std::string socket = (sway->root() / "runtime" / sway->waylandDisplay()).string();
    auto connection = wl::Connection::open(socket.c_str(), &why);
    ASSERT_TRUE(connection) << why;
    {
        // The surfaces live in a block of their own, so that they are gone before the last round
        // trip and before the connection closes.
        wl::Surfaces surfaces(*connection, "scale-test");
        wl::Surface& s =
            surfaces.create(1, wl::SurfaceKind::Normal, NULLHANDLE, wl::Placement{0, 0, 200, 100});
        surfaces.setTitle(s, "Scaled");
        surfaces.show(s, 0);
        surfaces.update(s, RECTL{0, 0, 200, 100});
        // Until the surface is on an output of this scale, or the time is up.
        auto scaleBecomes = [&](int scale) {
            // At most 200 rounds, with a 10 ms pause in each that has not reached the scale: about
            // two seconds besides the round trips. The window must be configured too, since the
            // scale alone may match before it is on any output.
            for (int i = 0; i < 200 && !(s.configured && s.scale == scale); ++i) {
                if (!connection->roundtrip()) {
                    return false;
                }
                // The round trip may have brought a configure or a new scale. Areas that waited
                // for it are drawn now, and the flush sends them.
                surfaces.drawPending();
                connection->flush();
                if (s.scale != scale) {
                    std::this_thread::sleep_for(10ms);
                }
            }
            return s.scale == scale;
        };
        ASSERT_TRUE(scaleBecomes(1));
        // The steps pick the window by its app id, so it must be in sway's tree before the first
        // command, which would otherwise match nothing.
        ASSERT_TRUE(sway->waitUntil([&] { return sway->window("scale-test", "Scaled").has_value(); }));
        for (const Step& step : GetParam().steps) {
            ASSERT_EQ(sway->run({"swaymsg", step.command}).status, 0) << step.command;
            EXPECT_TRUE(scaleBecomes(step.scale))
                << "after " << step.command << " the buffer scale is " << s.scale;
        }
    }
    // With the surfaces gone, this shows that the connection outlived them.
    ASSERT_TRUE(connection->roundtrip());
}

// The case's name becomes part of the test's name, where gtest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, WaylandSurfaceScale,
                         ::testing::Values(Case{"MovedToTheOtherOutputAndBack",
                                                {{"[app_id=scale-test] move to output HEADLESS-2", 2},
                                                 {"[app_id=scale-test] move to output HEADLESS-1", 1}}},
                                           Case{"ItsOutputRescaledUnderIt",
                                                {{"output HEADLESS-1 scale 2", 2},
                                                 {"output HEADLESS-1 scale 1", 1}}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
