// Text as the platform draws it, against the real fonts: their metrics,
// WinDrawText's mnemonic underline, alignment, word breaking and measuring,
// and the fallback face where the Helvetica files are missing.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testdesktop.h"
#include "white_canvas.h"

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr LONG kWidth = 240;
constexpr LONG kHeight = 60;

struct Box {
    LONG left = kWidth, top = kHeight, right = -1, bottom = -1;  // image rows from the top, inclusive
    bool empty() const { return right < 0; }
};

class TextTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab, "Canvas", painttest::whiteCanvasProc, 0, 0));
    }

    // A white window in the font, painted and valid, and a presentation space for it.
    HPS canvas(const std::string& font) {
        hwnd = WinCreateWindow(HWND_DESKTOP, "Canvas", "", WS_VISIBLE, 0, 0, kWidth, kHeight, NULLHANDLE,
                               HWND_TOP, 1, nullptr, nullptr);
        WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(font.size() + 1),
                        const_cast<char*>(font.c_str()));
        pm::driver::paintPending();
        hps = WinGetPS(hwnd);
        return hps;
    }
    void TearDown() override {
        if (hps != NULLHANDLE) {
            WinReleasePS(hps);
        }
        DesktopTest::TearDown();
    }

    FONTMETRICS metrics() const {
        FONTMETRICS fm{};
        EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
        return fm;
    }
    LONG widthOf(const std::string& text) const {
        POINTL box[TXTBOX_COUNT];
        GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.c_str(), TXTBOX_COUNT, box);
        return box[TXTBOX_CONCAT].x;
    }
    // Where the ink is: every pixel that is not white.
    Box ink() const {
        pm::driver::Image image = pm::driver::windowImage(hwnd);
        Box b;
        for (LONG y = 0; y < image.height; ++y) {
            for (LONG x = 0; x < image.width; ++x) {
                if (image.at(x, y) != kWhite) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
            }
        }
        return b;
    }
    static LONG row(LONG y) { return kHeight - 1 - y; }  // an image row from a window y

    HWND hwnd = NULLHANDLE;
    HPS hps = NULLHANDLE;
};

// What the fonts are, as the X fonts' files say: ascent, descent, the
// average width of a to z, and the size of the capital H's bitmap.
struct FontCase {
    const char* font;
    LONG ascent, descent, averageWidth, hWidth, hHeight;
    bool fixed;
};
class FontMetricsTest : public TextTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontMetricsTest, MetricsAndInkComeFromTheRealFont) {
    const FontCase& c = GetParam();
    canvas(c.font);
    FONTMETRICS fm = metrics();
    EXPECT_EQ(fm.lMaxAscender, c.ascent);
    EXPECT_EQ(fm.lMaxDescender, c.descent);
    EXPECT_EQ(fm.lMaxBaselineExt, c.ascent + c.descent);
    EXPECT_EQ(fm.lAveCharWidth, c.averageWidth);
    EXPECT_EQ((fm.fsType & FM_TYPE_FIXED) != 0, c.fixed);
    POINTL at{20, 20};
    GpiCharStringAt(hps, &at, 1, "H");
    Box b = ink();
    EXPECT_EQ(b.right - b.left + 1, c.hWidth);
    EXPECT_EQ(b.bottom - b.top + 1, c.hHeight);
    EXPECT_EQ(b.bottom, row(20));  // a capital stands on the baseline
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontMetricsTest,
                         ::testing::Values(FontCase{"8.Helv", 10, 2, 5, 6, 8, false},
                                           FontCase{"10.Helv", 13, 3, 7, 8, 11, false},
                                           FontCase{"5.System VIO", 11, 2, 6, 5, 9, true}),
                         [](const auto& param) {
                             std::string name = param.param.font;
                             std::erase_if(
                                 name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name;
                         });

TEST_F(TextTest, AMnemonicIsUnderlinedBelowItsCharacterAndItsTildeIsNotShown) {
    canvas("8.Helv");
    FONTMETRICS fm = metrics();
    RECTL box{10, 10, 200, 50};
    EXPECT_EQ(WinDrawText(hps, -1, "E~xit", &box, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_BOTTOM | DT_MNEMONIC),
              5);
    pm::driver::Image image = pm::driver::windowImage(hwnd);
    LONG baseline = 10 + fm.lMaxDescender;
    LONG underline = row(baseline - 1);
    LONG from = 10 + widthOf("E");
    LONG to = from + widthOf("x");  // exclusive
    for (LONG x = 10; x < 10 + widthOf("Exit") + 2; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(image.at(x, underline) != kWhite, x >= from && x < to);
    }
    // Measured, the tilde takes no room; "~~" shows one tilde and underlines nothing.
    RECTL extent{10, 10, 200, 50};
    WinDrawText(hps, -1, "E~xit", &extent, 0, 0, DT_LEFT | DT_BOTTOM | DT_MNEMONIC | DT_QUERYEXTENT);
    EXPECT_EQ(extent.xRight - extent.xLeft, widthOf("Exit"));
    extent = RECTL{10, 10, 200, 50};
    WinDrawText(hps, -1, "a~~b", &extent, 0, 0, DT_LEFT | DT_BOTTOM | DT_MNEMONIC | DT_QUERYEXTENT);
    EXPECT_EQ(extent.xRight - extent.xLeft, widthOf("a~b"));
}

TEST_F(TextTest, AlignedTextIsDrawnInsideTheExtentItMeasures) {
    canvas("10.Helv");
    FONTMETRICS fm = metrics();
    const RECTL box{20, 8, 220, 52};
    const LONG w = widthOf("Aligned");
    const LONG h = fm.lMaxBaselineExt;
    const struct {
        ULONG flags;
        LONG left, bottom;  // of the extent
    } cases[] = {
        {DT_LEFT | DT_TOP, box.xLeft, box.yTop - h},
        {DT_CENTER | DT_TOP, box.xLeft + (200 - w) / 2, box.yTop - h},
        {DT_RIGHT | DT_TOP, box.xRight - w, box.yTop - h},
        {DT_LEFT | DT_VCENTER, box.xLeft, box.yBottom + (44 - h) / 2},
        {DT_RIGHT | DT_BOTTOM, box.xRight - w, box.yBottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        RECTL extent = box;
        WinDrawText(hps, -1, "Aligned", &extent, 0, 0, c.flags | DT_QUERYEXTENT);
        EXPECT_EQ(extent.xLeft, c.left);
        EXPECT_EQ(extent.yBottom, c.bottom);
        EXPECT_EQ(extent.xRight - extent.xLeft, w);
        EXPECT_EQ(extent.yTop - extent.yBottom, h);
        RECTL all{0, 0, kWidth, kHeight};
        WinFillRect(hps, &all, CLR_WHITE);
        RECTL draw = box;
        WinDrawText(hps, -1, "Aligned", &draw, CLR_BLACK, 0, c.flags);
        Box b = ink();
        ASSERT_FALSE(b.empty());
        EXPECT_GE(b.left, extent.xLeft);
        EXPECT_LT(b.right, extent.xRight);
        EXPECT_GE(b.top, row(extent.yTop - 1));
        EXPECT_LE(b.bottom, row(extent.yBottom));
    }
}

TEST_F(TextTest, WordBreakingDrawsTheWordsThatFitAndAnswersWhereTheNextLineStarts) {
    canvas("8.Helv");
    const std::string text = "one two three four five";
    const LONG width = widthOf("one two") + 1;
    RECTL box{0, 0, width, kHeight};
    EXPECT_EQ(WinDrawText(hps, -1, text.c_str(), &box, 0, 0, DT_WORDBREAK | DT_QUERYEXTENT),
              8);  // "one two "
    EXPECT_EQ(box.xRight - box.xLeft, widthOf("one two"));
    // Line by line, every word is drawn once, and no line is wider than the box.
    std::string words;
    size_t at = 0;
    while (at < text.size()) {
        RECTL line{0, 0, width, kHeight};
        LONG used = WinDrawText(hps, static_cast<LONG>(text.size() - at), text.c_str() + at, &line, 0, 0,
                                DT_WORDBREAK | DT_QUERYEXTENT);
        ASSERT_GT(used, 0);
        EXPECT_LE(line.xRight - line.xLeft, width);
        std::string part = text.substr(at, static_cast<size_t>(used));
        while (!part.empty() && part.back() == ' ') {
            part.pop_back();
        }
        words += (words.empty() ? "" : " ") + part;
        at += static_cast<size_t>(used);
    }
    EXPECT_EQ(words, text);
    // A line ends at a line feed, with or without a carriage return before it.
    RECTL wide{0, 0, kWidth, kHeight};
    EXPECT_EQ(WinDrawText(hps, -1, "ab\ncd", &wide, 0, 0, DT_QUERYEXTENT), 3);
    EXPECT_EQ(WinDrawText(hps, -1, "ab\r\ncd", &wide, 0, 0, DT_QUERYEXTENT), 4);
}

// A face the platform has no file for is drawn in the default face at the
// size asked, with its metrics: never in nothing.
TEST_F(TextTest, AFaceThatIsNotThereFallsBackToTheDefaultAtItsSize) {
    canvas("10.Tms Rmn");
    FONTMETRICS fm = metrics();
    EXPECT_STREQ(fm.szFamilyname, "Helvetica");
    EXPECT_EQ(fm.lMaxAscender, 13);
    EXPECT_EQ(fm.lMaxDescender, 3);
    EXPECT_EQ(fm.lAveCharWidth, 7);
    POINTL at{20, 20};
    GpiCharStringAt(hps, &at, 1, "H");
    Box b = ink();
    EXPECT_EQ(b.right - b.left + 1, 8);
    EXPECT_EQ(b.bottom - b.top + 1, 11);
}

// A font folder without the Helvetica files: Liberation Sans stands in at
// the same pixel sizes; a folder with no fonts at all still measures.
TEST_F(TextTest, WithoutTheHelveticaFilesLiberationSansStandsIn) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pmfonts-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "liberation");
    std::filesystem::create_directories(dir / "none");
    const char* liberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    ASSERT_TRUE(std::filesystem::exists(liberation));
    std::filesystem::create_symlink(liberation, dir / "liberation" / "LiberationSans-Regular.ttf");

    setenv("PMLINUX_FONT_PATH", (dir / "liberation").c_str(), 1);
    for (const auto& [font, pixels] : {std::pair{"8.Helv", 11}, std::pair{"10.Helv", 14}}) {
        SCOPED_TRACE(font);
        canvas(font);
        FONTMETRICS fm = metrics();
        EXPECT_STREQ(fm.szFamilyname, "Liberation Sans");
        EXPECT_EQ(fm.lEmHeight, pixels);
        POINTL at{10, 20};
        GpiCharStringAt(hps, &at, 2, "Hi");
        EXPECT_FALSE(ink().empty());
        WinReleasePS(hps);
        hps = NULLHANDLE;
        WinDestroyWindow(hwnd);
    }

    setenv("PMLINUX_FONT_PATH", (dir / "none").c_str(), 1);
    canvas("8.Helv");
    FONTMETRICS fm = metrics();
    EXPECT_GT(fm.lMaxBaselineExt, 0);
    EXPECT_GT(fm.lAveCharWidth, 0);
    EXPECT_GT(widthOf("Hello"), 0);

    unsetenv("PMLINUX_FONT_PATH");
    std::filesystem::remove_all(dir);
}

}  // namespace
