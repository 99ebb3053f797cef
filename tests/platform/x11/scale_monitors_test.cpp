// The scale factor a session asks for (GDK_SCALE, else the X resources'
// Xft.dpi over 96, rounded), and the monitors in the desktop's coordinates.
#include "presenter/x11/scale.h"

#include <gtest/gtest.h>

#include <vector>

// After gtest, which has a type of its own named None.
#include "presenter/x11/monitors.h"

namespace {

using pm::presenter::x11::scaleFactor;

struct Asked {
    const char* gdkScale;
    const char* resources;
    int factor;
};

TEST(ScaleFactor, FollowsGdkScaleElseXftDpi) {
    const Asked cases[] = {
        {nullptr, nullptr, 1},
        {nullptr, "Xft.dpi:\t192\n", 2},
        {nullptr, "Xcursor.size:\t48\nXft.dpi:\t192\nXft.antialias:\t1\n", 2},
        {nullptr, "Xft.dpi: 96", 1},
        {nullptr, "Xft.dpi:\t144\n", 2},  // 1.5, rounded
        {nullptr, "Xft.dpi:\t120\n", 1},
        {nullptr, "Xft.dpi:\t288.0\n", 3},
        {nullptr, "Xft.dpi:\t40\n", 1},  // never below 1
        {nullptr, "Xft.dpi:\t100000\n", 8},
        {nullptr, "Xft.dpi:\tlarge\n", 1},
        {nullptr, "Xft.dpix:\t192\nXft.dpi.old:\t192\n", 1},
        {"2", nullptr, 2},
        {"2", "Xft.dpi:\t96\n", 2},  // GDK_SCALE first
        {"1", "Xft.dpi:\t192\n", 1},
        {"", "Xft.dpi:\t192\n", 2},
        {"0", "Xft.dpi:\t192\n", 2},
        {"2x", "Xft.dpi:\t96\n", 1},
        {"64", nullptr, 8},
    };
    for (const Asked& c : cases) {
        EXPECT_EQ(scaleFactor(c.gdkScale, c.resources), c.factor)
            << (c.gdkScale ? c.gdkScale : "(unset)") << " / " << (c.resources ? c.resources : "(none)");
    }
}

TEST(ScaleFactor, DesktopPixelsRoundDownOnBothSidesOfTheOrigin) {
    const pm::presenter::x11::Scale two{2};
    EXPECT_EQ(two.fromX(5), 2);
    EXPECT_EQ(two.fromX(-1), -1);
    EXPECT_EQ(two.fromX(-4), -2);
    EXPECT_EQ(two.fromXUp(5), 3);
    EXPECT_EQ(two.fromXUp(-5), -2);
    EXPECT_EQ(two.toX(-3), -6);
}

}  // namespace

namespace {

using pm::presenter::Monitor;
using pm::presenter::x11::Scale;
using pm::presenter::x11::toMonitors;
using pm::presenter::x11::XRect;

bool sameRect(const RECTL& a, const RECTL& b) {
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

TEST(Monitors, XsRectanglesBecomeThePlatformsWithTheWorkAreaOfEach) {
    // Two monitors of 1024 x 768 side by side and a panel of 30 pixels along
    // the bottom of the whole screen; RandR names the right one primary.
    const std::vector<XRect> monitors{{0, 0, 1024, 768}, {1024, 0, 1024, 768}};
    const XRect work{0, 0, 2048, 738};
    std::vector<Monitor> m = toMonitors(monitors, 1, &work, Scale{1}, 768);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(sameRect(m[0].area, RECTL{0, 0, 1024, 768}));
    EXPECT_TRUE(sameRect(m[0].workArea, RECTL{0, 30, 1024, 768}));
    EXPECT_TRUE(sameRect(m[1].workArea, RECTL{1024, 30, 2048, 768}));
    EXPECT_FALSE(m[0].primary);
    EXPECT_TRUE(m[1].primary);

    // Without a manager's work area, or with none named primary, the first.
    m = toMonitors(monitors, -1, nullptr, Scale{1}, 768);
    EXPECT_TRUE(sameRect(m[1].workArea, m[1].area));
    EXPECT_TRUE(m[0].primary);

    // At scale 2 in the desktop's own pixels: the screen is 1024 x 384.
    m = toMonitors(monitors, 0, &work, Scale{2}, 384);
    EXPECT_TRUE(sameRect(m[1].area, RECTL{512, 0, 1024, 384}));
    EXPECT_TRUE(sameRect(m[1].workArea, RECTL{512, 15, 1024, 384}));
}

}  // namespace
