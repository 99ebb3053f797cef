// The presenter's surfaces on a real headless sway, below the program: what
// reaches the compositor when the platform changes a window between frames.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "presenter/wayland/connection.h"
#include "presenter/wayland/surfaces.h"
#include "sway.h"

namespace {

using namespace std::chrono_literals;
namespace wl = pm::presenter::wayland;

// An area drawn before the compositor's first configure waits for it; the
// window made smaller meanwhile must not draw that area into the new,
// smaller buffer (rows and columns past its end).
TEST(WaylandSurfaces, AnAreaWaitingFromBeforeAShrinkIsDrawnWithinTheNewSize) {
    auto sway = swaytest::Sway::start({{"for_window [app_id=\"surfaces-test\"] floating enable"}, true});
    ASSERT_TRUE(sway);
    std::string why;
    const std::string socket = (sway->root() / "runtime" / sway->waylandDisplay()).string();
    auto connection = wl::Connection::open(socket.c_str(), &why);
    ASSERT_TRUE(connection) << why;
    {
        wl::Surfaces surfaces(*connection, "surfaces-test");
        wl::Surface& s =
            surfaces.create(1, wl::SurfaceKind::Normal, NULLHANDLE, wl::Placement{0, 0, 600, 400});
        surfaces.setTitle(s, "Shrunk");
        surfaces.show(s, 0);
        surfaces.update(s, RECTL{0, 0, 600, 400});
        ASSERT_FALSE(s.configured);
        ASSERT_TRUE(s.pending);
        surfaces.place(s, wl::Placement{0, 0, 60, 40});
        for (int i = 0; i < 100 && !s.configured; ++i) {
            ASSERT_TRUE(connection->roundtrip());
        }
        ASSERT_TRUE(s.configured);
        surfaces.drawPending();
        ASSERT_TRUE(connection->flush());
        EXPECT_TRUE(sway->waitUntil([&] {
            auto w = sway->window("surfaces-test", "Shrunk");
            return w && w->at("rect").value("width", 0) == 60 && w->at("rect").value("height", 0) == 40;
        }));
    }
    ASSERT_TRUE(connection->roundtrip());
}

}  // namespace
