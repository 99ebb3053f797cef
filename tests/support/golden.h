// Golden images: a test compares what a window shows with a PNG file kept
// under tests/golden, exactly, pixel for pixel (the fonts are bitmaps and the
// drawing is in whole pixels, so every run draws the same).
//
// On a mismatch the actual image and a difference image (the differing
// pixels in red over a faded copy of the golden one) are written beside the
// test's output, and the failure names them. With HKL_UPDATE_GOLDEN=1 the
// test writes the golden file instead; look at every image it writes before
// committing it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pm/driver.h"

namespace testsupport {

::testing::AssertionResult matchesGolden(const pm::driver::Image& actual, const std::string& name);

// The same comparison with an image from elsewhere (another run's picture of
// the same window): expectedFrom names it in the failure.
::testing::AssertionResult matchesImage(const pm::driver::Image& actual, const pm::driver::Image& expected,
                                        const std::string& name, const std::string& expectedFrom);

// A part of an image: the rectangle (x, y from the top, cx x cy).
pm::driver::Image crop(const pm::driver::Image& image, LONG x, LONG yFromTop, LONG cx, LONG cy);

// An image with each pixel as a square of scale x scale: a window drawn at an
// output scale, as its picture at scale 1 predicts it.
pm::driver::Image scaled(const pm::driver::Image& image, LONG scale);

// The main window as the program in programFolder shows it on the headless
// desktop, run from a copy of that folder: what a real display's picture of
// the same window is compared with.
pm::driver::Image headlessMainWindow(const std::filesystem::path& programFolder);

}  // namespace testsupport
