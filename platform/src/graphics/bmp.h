// Reading BMP files: the bitmaps and icons of a program's resources, for the
// renderer and the static control that draw them.
//
// Uncompressed files with 1, 4, 8 or 24 bits per pixel, with the OS/2 1.x
// core header (12 bytes) or any of the later info headers (40 bytes and
// more). Every offset and size is checked against the bytes at hand; a file
// that does not hold what its headers promise is refused, never read past.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pm::graphics {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;       // as the file stores them
    std::vector<Rgba> palette;  // the colour table of a file with 8 bits or fewer
    std::vector<Rgba> pixels;   // width x height, the top row first

    // The pixel at x from the left and y from the top.
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The largest picture that is read: a resource, not a photograph.
inline constexpr int kMaxBitmapSide = 4096;

std::optional<Bitmap> decodeBmp(std::span<const std::uint8_t> file);

}  // namespace pm::graphics
