// The icon tool run as the build runs it, on the program's real icon, and
// its PNG read back with libpng: each pixel repeated SCALE times, the dialog
// grey of the background transparent, everything else opaque and unchanged.
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/bmp.h"

// Starts the icon tool as a child process and judges it by its exit status and by the file it
// leaves. For a successful run, readPng() loads the result, which is compared with the same bitmap
// decoded in this process, first at a few points with known colours and then pixel by pixel.
// Failing runs are checked for their status and for the absence of an output file. Each test works
// in a temporary folder of its own, which is removed afterwards.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using pm::graphics::Rgba;

struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // top row first

    Rgba at(int x, int y) const {
        // Four bytes a pixel, rows without gaps: at width 64, the pixel at x 3, y 2 starts at byte
        // (2 * 64 + 3) * 4 = 524. Nothing checks the range, so callers keep x and y inside the
        // image.
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

bool readPng(const fs::path& path, Png& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    // Set between the two libpng calls: the first has read the header, and the second converts
    // whatever the file stores to this format. PNG_IMAGE_SIZE depends on it too, giving 32 * 32 *
    // 4 = 4096 bytes for a 32 x 32 image.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for packed rows from the top down, the layout at() relies on.
    const bool read = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}

// Answers the tool's exit status, or -1 if it could not be started or did not exit normally; an
// exit status is 0 to 255, so the two cannot be confused.
int runTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string tool = HKL_ICON_TOOL;
    argv.push_back(tool.data());
    // The argument array needs writable strings, and its pointers lead into these copies. The
    // vector must not grow or go away before the spawn, or they would dangle.
    std::vector<std::string> copies = args;
    for (auto& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class IconPngTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/icon_png_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    const fs::path icon_ = fs::path(HKL_SOURCE) / "app/resources/hkl_icon.bmp";
};

// Points of the drawn key (32 x 32, from the top left) whose colour is known
// from the drawing: the shaft is yellow, its outline black, the drop shadow
// dark grey (it shows through the hole of the bow too), the rest background.
struct KnownPixel {
    int x, y;
    Rgba colour;
};
// Only the alpha of this one is compared; the test skips the colour of a transparent pixel.
constexpr Rgba kClear{204, 204, 204, 0};
constexpr Rgba kYellow{255, 255, 0, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kDarkGrey{128, 128, 128, 255};
const KnownPixel kKnown[] = {
    {0, 0, kClear},      {31, 31, kClear},   {31, 0, kClear}, {20, 27, kClear},  // background
    {20, 16, kYellow},   {27, 15, kYellow},                                      // the shaft
    {20, 13, kBlack},                                                            // above the shaft
    {20, 20, kDarkGrey}, {9, 16, kDarkGrey},                                     // the shadow
};

TEST_F(IconPngTest, EnlargesEachPixelAndClearsOnlyTheBackground) {
    const auto bmp = pm::graphics::decodeBmp(readBytes(icon_));
    ASSERT_TRUE(bmp.has_value());
    ASSERT_EQ(bmp->width, 32);
    ASSERT_EQ(bmp->height, 32);
    for (int scale : {1, 2, 4, 8}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const fs::path out = dir_ / ("icon" + std::to_string(scale) + ".png");
        ASSERT_EQ(runTool({icon_.string(), out.string(), std::to_string(scale)}), 0);
        Png png;
        ASSERT_TRUE(readPng(out, png));
        ASSERT_EQ(png.width, 32 * scale);
        ASSERT_EQ(png.height, 32 * scale);
        for (const KnownPixel& k : kKnown) {
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    const Rgba seen = png.at(k.x * scale + dx, k.y * scale + dy);
                    EXPECT_EQ(seen.a, k.colour.a) << "at " << k.x << "," << k.y;
                    if (k.colour.a != 0) {
                        EXPECT_EQ(seen, k.colour) << "at " << k.x << "," << k.y;
                    }
                }
            }
        }
        // And every other pixel: the source pixel, opaque unless background.
        int clear = 0;
        for (int y = 0; y < png.height; ++y) {
            for (int x = 0; x < png.width; ++x) {
                // Integer division leads back to the source: at scale 4, x from 80 to 83 all give
                // column 20.
                const Rgba source = bmp->at(x / scale, y / scale);
                const Rgba seen = png.at(x, y);
                // The top left pixel stands for the background. The match is by colour and not by
                // place, so the same grey inside the drawing has to be transparent as well.
                if (source == bmp->at(0, 0)) {
                    ++clear;
                    // ASSERT stops at the first wrong pixel; at scale 8 there are 65536 that could
                    // each report.
                    ASSERT_EQ(seen.a, 0) << "at " << x << "," << y;
                } else {
                    ASSERT_EQ(seen, source) << "at " << x << "," << y;
                }
            }
        }
        // A bitmap decoded as one single colour would pass the loop above with every pixel clear;
        // this catches it.
        EXPECT_LT(clear, png.width * png.height) << "the whole icon came out transparent";
    }
}

TEST_F(IconPngTest, RefusesWhatItCannotMakeAndLeavesNoFile) {
    const fs::path broken = dir_ / "broken.bmp";
    { std::ofstream(broken, std::ios::binary) << "BM not a bitmap"; }
    const fs::path out = dir_ / "out.png";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    };
    // Status 2 goes with arguments that are missing or unusable, status 1 with good arguments
    // whose files cannot be read or written.
    const Case cases[] = {
        {"no arguments", {}, 2},
        {"a scale of 0", {icon_.string(), out.string(), "0"}, 2},
        {"a scale that is no number", {icon_.string(), out.string(), "2x"}, 2},
        {"a scale past the limit", {icon_.string(), out.string(), "17"}, 2},
        {"a file that is no BMP", {broken.string(), out.string(), "2"}, 1},
        {"a missing file", {(dir_ / "missing.bmp").string(), out.string(), "2"}, 1},
        {"a folder that does not exist", {icon_.string(), (dir_ / "no/such/out.png").string(), "2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runTool(c.args), c.status);
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
