// The Gpi drawing calls in pixels: lines from the current position with both
// ends drawn, dotted lines, boxes outlined and filled, single pixels, and
// the presentation space's clip to its window.
#include <string>
#include <vector>

#include "testdesktop.h"
#include "white_canvas.h"

namespace {

// Draws through the Gpi calls into a small white window and compares the resulting pixels with
// pictures written as text. The fixture gives each test a new window and a presentation space set
// to black. Tests draw in window coordinates, where y grows upwards, but the driver's image counts
// its rows from the top, so reading a pixel back means turning y over.
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0x00000000;
constexpr LONG kWidth = 60;
constexpr LONG kHeight = 40;

class GpiTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab, "White", painttest::whiteCanvasProc, 0, 0));
        hwnd = WinCreateWindow(HWND_DESKTOP, "White", "", WS_VISIBLE, 0, 0, kWidth, kHeight, NULLHANDLE,
                               HWND_TOP, 1, nullptr, nullptr);
        // Gets the window's first paint out of the way; left pending, it could later cover what a
        // test has drawn.
        pm::driver::paintPending();
        hps = WinGetPS(hwnd);
        ASSERT_NE(hps, NULLHANDLE);
        GpiSetColor(hps, CLR_BLACK);
    }
    void TearDown() override {
        WinReleasePS(hps);
        DesktopTest::TearDown();
    }
    // The window's picture as rows of '#' (black) and '.' (white), from the
    // window's y = top down to y = bottom, columns left to right.
    std::vector<std::string> rows(LONG left, LONG bottom, LONG right, LONG top) const {
        pm::driver::Image image = pm::driver::windowImage(hwnd);
        std::vector<std::string> out;
        for (LONG y = top; y >= bottom; --y) {
            std::string row;
            for (LONG x = left; x <= right; ++x) {
                // Window row y is image row kHeight - 1 - y, so y = 0 is row 39. The mask drops
                // the top byte, which is not part of the colour.
                std::uint32_t p = image.at(x, kHeight - 1 - y) & 0x00FFFFFF;
                // Any other colour becomes '?', which no expected picture contains, so a stray
                // shade fails the comparison visibly.
                row += p == kBlack ? '#' : p == kWhite ? '.' : '?';
            }
            out.push_back(row);
        }
        return out;
    }

    HWND hwnd = NULLHANDLE;
    HPS hps = NULLHANDLE;
};

TEST_F(GpiTest, ALineRunsFromTheCurrentPositionWithBothEndsAndMovesIt) {
    POINTL from{2, 2};
    GpiMove(hps, &from);
    POINTL right{6, 2};
    ASSERT_EQ(GpiLine(hps, &right), GPI_OK);
    POINTL up{6, 4};
    ASSERT_EQ(GpiLine(hps, &up), GPI_OK);  // on from where the last one ended
    // The picture starts at x = 1 and y = 5, so the corner (6, 2), shared by both lines, is the
    // sixth character of the fourth row.
    EXPECT_EQ(rows(1, 1, 7, 5), (std::vector<std::string>{
                                    ".......",
                                    ".....#.",
                                    ".....#.",
                                    ".#####.",
                                    ".......",
                                }));
}

TEST_F(GpiTest, ADottedLineSetsEveryOtherPixelAndAnInvisibleOneNone) {
    GpiSetLineType(hps, LINETYPE_DOT);
    POINTL from{1, 1};
    GpiMove(hps, &from);
    POINTL to{8, 1};
    // Covers x = 1 to 8. The first pixel is set and then every second one, so 1, 3, 5 and 7 are
    // black and the end point falls in a gap.
    GpiLine(hps, &to);
    GpiSetLineType(hps, LINETYPE_INVISIBLE);
    POINTL up{8, 3};
    // Runs up column 8, the last one in the picture, which must stay white.
    GpiLine(hps, &up);
    EXPECT_EQ(rows(1, 1, 8, 3), (std::vector<std::string>{
                                    "........",
                                    "........",
                                    "#.#.#.#.",
                                }));
}

TEST_F(GpiTest, ABoxIsOutlinedOrFilledWithBothCornersInIt) {
    POINTL corner{1, 1};
    GpiMove(hps, &corner);
    POINTL other{4, 3};
    // The current position is one corner and the given point the opposite one: x 1 to 4 and y 1 to
    // 3 are outlined, while (2, 2) and (3, 2) stay white.
    ASSERT_EQ(GpiBox(hps, DRO_OUTLINE, &other, 0, 0), GPI_OK);
    POINTL filled{7, 1};
    GpiMove(hps, &filled);
    POINTL filledOther{8, 3};
    ASSERT_EQ(GpiBox(hps, DRO_FILL, &filledOther, 0, 0), GPI_OK);
    // Asking for neither outline nor fill is an error, and the picture below shows that it draws
    // nothing.
    EXPECT_EQ(GpiBox(hps, 0, &other, 0, 0), GPI_ERROR);
    EXPECT_EQ(rows(0, 0, 9, 4), (std::vector<std::string>{
                                    "..........",
                                    ".####..##.",
                                    ".#..#..##.",
                                    ".####..##.",
                                    "..........",
                                }));
}

TEST_F(GpiTest, DrawingStopsAtTheWindowsEdge) {
    // Column 59 is the last one inside the window; the line below aims at 65, well past it.
    POINTL at{kWidth - 1, 0};
    ASSERT_EQ(GpiSetPel(hps, &at), GPI_OK);
    POINTL outside{kWidth + 5, 0};
    GpiMove(hps, &at);
    ASSERT_EQ(GpiLine(hps, &outside), GPI_OK);  // drawn only as far as the window goes
    pm::driver::Image image = pm::driver::windowImage(hwnd);
    ASSERT_EQ(image.width, kWidth);
    EXPECT_EQ(image.at(kWidth - 1, kHeight - 1) & 0x00FFFFFF, kBlack);
    // The pixel to the left of the start must be untouched, as both calls work from column 59 to
    // the right.
    EXPECT_EQ(image.at(kWidth - 2, kHeight - 1) & 0x00FFFFFF, kWhite);
}

}  // namespace
