// The scale factor a session asks for: GDK_SCALE, else the X resources'
// Xft.dpi over 96, rounded.
#include "presenter/x11/scale.h"

#include <gtest/gtest.h>

namespace {

using pm::presenter::x11::scaleFactor;

struct Asked {
    // Null means unset, which is a different case from the empty string.
    const char* gdkScale;
    const char* resources;
    int factor;
};

TEST(ScaleFactor, FollowsGdkScaleElseXftDpi) {
    // The expected factors stay within 1 to 8, so 100000 dpi and a GDK_SCALE of 64 both give 8. An
    // empty, "0" or "2x" GDK_SCALE counts as not given, and Xft.dpi decides: "2x" beside 96 dpi
    // gives 1, not 2.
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
        // The message swaps null for a word, since streaming a null char pointer is undefined.
        EXPECT_EQ(scaleFactor(c.gdkScale, c.resources), c.factor)
            << (c.gdkScale ? c.gdkScale : "(unset)") << " / " << (c.resources ? c.resources : "(none)");
    }
}

TEST(ScaleFactor, DesktopPixelsRoundDownOnBothSidesOfTheOrigin) {
    const pm::presenter::x11::Scale two{2};
    EXPECT_EQ(two.fromX(5), 2);
    // -1 / 2 is -0.5, which plain integer division would cut to 0; rounding down gives -1.
    EXPECT_EQ(two.fromX(-1), -1);
    EXPECT_EQ(two.fromX(-4), -2);
    EXPECT_EQ(two.fromXUp(5), 3);
    // Up means towards positive infinity, so -2.5 becomes -2.
    EXPECT_EQ(two.fromXUp(-5), -2);
    EXPECT_EQ(two.toX(-3), -6);
}

}  // namespace
