/*
 * Compares a picture with an expected one pixel for pixel and leaves PNG files behind when they
 * differ. A stored golden image is read from disk, or overwritten in update mode, while a picture
 * from another run is handed in directly; both end in the same pixel loop, which counts the
 * differences and paints them as it goes. The remaining functions make pictures to compare: a
 * cut-out, an enlargement, and a window drawn by a separate headless run.
 */
#include "golden.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "scriptrun.h"

namespace testsupport {

namespace {

std::string goldenPath(const std::string& name) {
    return std::string(HKL_GOLDEN_DIR) + "/" + name + ".png";
}

// A folder of the build, not the current one: the program under test moves
// into its own folder, which the fixture removes when the test ends.
std::string outputPath(const std::string& name, const std::string& kind) {
    std::filesystem::path dir = HKL_GOLDEN_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    return (dir / (name + "." + kind + ".png")).string();
}

// Just the exact value 1 turns updating on; unset, 0 or yes leave it off.
bool updating() {
    const char* value = std::getenv("HKL_UPDATE_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

::testing::AssertionResult compare(const pm::driver::Image& actual, const pm::driver::Image& expected,
                                   const std::string& name, const std::string& expectedFrom) {
    // matchesImage relies on this check. An empty expected picture is let through, and every
    // actual pixel then lies outside it.
    if (actual.width <= 0 || actual.height <= 0) {
        return ::testing::AssertionFailure() << name << ": there is no image to compare";
    }
    // The larger extent on each axis, so that no part of either picture escapes: 100x50 against
    // 80x60 is walked as 100x60.
    LONG width = std::max(actual.width, expected.width);
    LONG height = std::max(actual.height, expected.height);
    pm::driver::Image diff;
    diff.width = width;
    diff.height = height;
    diff.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    long differing = 0;
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            bool inActual = x < actual.width && y < actual.height;
            bool inExpected = x < expected.width && y < expected.height;
            // Outside a picture the value has its top byte set, so it differs from a pixel whose
            // top byte is clear, and a size mismatch shows up as differing pixels. Where both are
            // outside, the fillers are equal: with 100x50 against 80x60, the point (90, 55) is not
            // counted.
            std::uint32_t a = inActual ? actual.at(x, y) : 0xFF000000;
            std::uint32_t e = inExpected ? expected.at(x, y) : 0xFF000000;
            std::uint32_t& d =
                diff.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            if (a != e) {
                ++differing;
                d = 0x00FF0000;
            } else {
                // The expected pixel, faded towards white.
                std::uint32_t r = ((e >> 16) & 0xFF) / 4 + 191;
                // Each channel lands between 191 and 254: 0 gives 191, 128 gives 223, 255 gives 63
                // + 191 = 254. No sum carries into the next channel, and the pure red of a
                // difference cannot arise here.
                std::uint32_t g = ((e >> 8) & 0xFF) / 4 + 191;
                std::uint32_t b = (e & 0xFF) / 4 + 191;
                d = (r << 16) | (g << 8) | b;
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    std::string actualOut = outputPath(name, "actual");
    std::string diffOut = outputPath(name, "diff");
    pm::driver::writePng(actual, actualOut);
    pm::driver::writePng(diff, diffOut);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ from " << expectedFrom << " (" << actual.width
           << "x" << actual.height << " against " << expected.width << "x" << expected.height
           << "); the actual image is " << actualOut << ", the differences are " << diffOut;
}

}  // namespace

::testing::AssertionResult matchesGolden(const pm::driver::Image& actual, const std::string& name) {
    // Checked ahead of update mode as well, or an empty picture could replace the golden file.
    if (actual.width <= 0 || actual.height <= 0) {
        return ::testing::AssertionFailure() << name << ": there is no image to compare";
    }
    const std::string golden = goldenPath(name);
    if (updating()) {
        if (!pm::driver::writePng(actual, golden)) {
            return ::testing::AssertionFailure() << "cannot write " << golden;
        }
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    pm::driver::Image expected;
    if (!pm::driver::readPng(golden, expected)) {
        // Without an expected picture there is nothing to draw differences against, so the actual
        // one is written alone.
        std::string out = outputPath(name, "actual");
        pm::driver::writePng(actual, out);
        return ::testing::AssertionFailure() << "no golden image " << golden << " (the actual one is " << out
                                             << "; HKL_UPDATE_GOLDEN=1 makes it the golden one)";
    }
    return compare(actual, expected, name, golden);
}

::testing::AssertionResult matchesImage(const pm::driver::Image& actual, const pm::driver::Image& expected,
                                        const std::string& name, const std::string& expectedFrom) {
    ::testing::AssertionResult result = compare(actual, expected, name, expectedFrom);
    if (!result) {
        // The expected picture is no file of ours: keep it beside the others.
        std::string expectedOut = outputPath(name, "expected");
        pm::driver::writePng(expected, expectedOut);
        result << "; the expected image is " << expectedOut;
    }
    return result;
}

pm::driver::Image crop(const pm::driver::Image& image, LONG x, LONG yFromTop, LONG cx, LONG cy) {
    pm::driver::Image out;
    out.width = cx;
    out.height = cy;
    out.pixels.assign(static_cast<size_t>(cx) * static_cast<size_t>(cy), 0);
    for (LONG row = 0; row < cy; ++row) {
        for (LONG col = 0; col < cx; ++col) {
            LONG sx = x + col;
            LONG sy = yFromTop + row;
            // Source points beyond the image are skipped and keep the 0 they were filled with.
            // With x = -2 and cx = 5, columns 0 and 1 stay 0 and column 2 takes source column 0.
            if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height) {
                out.pixels[static_cast<size_t>(row) * static_cast<size_t>(cx) + static_cast<size_t>(col)] =
                    image.at(sx, sy);
            }
        }
    }
    return out;
}

pm::driver::Image scaled(const pm::driver::Image& image, LONG scale) {
    pm::driver::Image out;
    out.width = image.width * scale;
    out.height = image.height * scale;
    out.pixels.resize(static_cast<size_t>(out.width * out.height));
    for (LONG y = 0; y < out.height; ++y) {
        for (LONG x = 0; x < out.width; ++x) {
            // Integer division repeats each source pixel: at scale 2, columns 0 and 1 read source
            // column 0, and columns 2 and 3 read column 1.
            out.pixels[static_cast<size_t>(y * out.width + x)] = image.at(x / scale, y / scale);
        }
    }
    return out;
}

pm::driver::Image headlessMainWindow(const std::filesystem::path& programFolder) {
    namespace fs = std::filesystem;
    TempFolder headless;
    // Copies the folder's contents, following symbolic links, so linked files arrive as files of
    // their own and the run leaves programFolder untouched.
    fs::copy(programFolder, headless.path(), fs::copy_options::recursive);
    RunResult run = runScripted(
        {headless.path() / "HKL",
         "expect window \"Quintelbarrow\" active\nsnapshot \"window.png\" window \"Quintelbarrow\"\n",
         {{"PMLINUX_CONFIG_HOME", (headless.path() / "config").string()}, {"LIBPATH", ""}},
         headless.path(),
         false});
    pm::driver::Image image;
    // EXPECT and not ASSERT, since ASSERT can return from void functions only. After a failure the
    // caller still gets an image, perhaps without a picture in it.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(pm::driver::readPng((headless.path() / "window.png").string(), image));
    return image;
}

}  // namespace testsupport
