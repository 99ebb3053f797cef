/*
 * Decodes a BMP held in memory into top-down RGBA pixels. readHeader brings both header families
 * into one Header, and decodeBmp then checks the limits, loads the colour table and unpacks the
 * rows. The reads in Bytes do no checking of their own, so a has() test must come before them. Any
 * failed check gives an empty result, never a partial bitmap.
 */
#include "graphics/bmp.h"

#include <algorithm>
#include <cstdlib>

namespace pm::graphics {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;     // the OS/2 1.x header: 16-bit sizes, 3-byte colours
constexpr std::uint32_t kMinInfoHeaderSize = 16;  // the later headers may end after the bit count

// Little-endian reads at offsets that the caller has checked.
class Bytes {
  public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Compares by subtraction, as offset + count could wrap around; the first test keeps the
    // subtraction from going below zero.
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint8_t u8(std::size_t offset) const { return bytes_[offset]; }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::uint32_t u32(std::size_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) | static_cast<std::uint32_t>(u16(offset + 2)) << 16;
    }
    std::int32_t s32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

  private:
    std::span<const std::uint8_t> bytes_;
};

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: the rows are stored top row first
    unsigned planes = 0;
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t paletteOffset = 0;
};

// Needs 18 bytes at the start: the 14-byte file header and the 4-byte size that opens the next
// header. That also covers the pixel offset that decodeBmp reads at byte 10.
std::optional<Header> readHeader(const Bytes& in) {
    if (!in.has(0, kFileHeaderSize + 4) || in.u8(0) != 'B' || in.u8(1) != 'M') {
        return std::nullopt;
    }
    std::uint32_t size = in.u32(kFileHeaderSize);
    if (!in.has(kFileHeaderSize, size)) {
        return std::nullopt;
    }
    Header h;
    h.paletteOffset = kFileHeaderSize + size;
    std::size_t at = kFileHeaderSize + 4;
    // This header has unsigned 16-bit sizes, so its height cannot be negative and its rows run
    // bottom up.
    if (size == kCoreHeaderSize) {
        h.width = in.u16(at);
        h.height = in.u16(at + 2);
        h.planes = in.u16(at + 4);
        h.bitsPerPixel = in.u16(at + 6);
        h.paletteEntrySize = 3;
        return h;
    }
    if (size < kMinInfoHeaderSize) {
        return std::nullopt;
    }
    h.width = in.s32(at);
    h.height = in.s32(at + 4);
    h.planes = in.u16(at + 8);
    h.bitsPerPixel = in.u16(at + 10);
    // Fields that a short header leaves out are zero.
    h.compression = size >= 20 ? in.u32(at + 12) : 0;
    // The field occupies bytes 32 to 35 of the info header, hence the test for 36.
    h.colorsUsed = size >= 36 ? in.u32(at + 28) : 0;
    return h;
}

bool supportedDepth(unsigned bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

}  // namespace

std::optional<Bitmap> decodeBmp(std::span<const std::uint8_t> file) {
    Bytes in(file);
    std::optional<Header> header = readHeader(in);
    if (!header) {
        return std::nullopt;
    }
    const Header& h = *header;
    // The height is held in 64 bits, so even the most negative 32-bit value has an absolute value
    // here.
    std::int64_t rows = std::llabs(h.height);
    if (h.planes != 1 || !supportedDepth(h.bitsPerPixel) || h.compression != 0 || h.width <= 0 ||
        h.width > kMaxBitmapSide || rows == 0 || rows > kMaxBitmapSide) {
        return std::nullopt;
    }

    Bitmap bitmap;
    bitmap.width = static_cast<int>(h.width);
    bitmap.height = static_cast<int>(rows);
    bitmap.bitsPerPixel = static_cast<int>(h.bitsPerPixel);

    std::size_t pixelOffset = in.u32(10);
    if (h.bitsPerPixel <= 8) {
        std::size_t most = std::size_t{1} << h.bitsPerPixel;
        std::size_t count = h.colorsUsed != 0 ? h.colorsUsed : most;
        // For example, at 4 bits with the table at 54, 4-byte entries and pixels at 86, the table
        // holds (86 - 54) / 4 = 8 colours, not 16.
        if (h.colorsUsed == 0 && pixelOffset > h.paletteOffset) {
            // Without a count the table is full, unless the pixels begin
            // before its end: then it holds what fits in between.
            count = std::min(count, (pixelOffset - h.paletteOffset) / h.paletteEntrySize);
        }
        // The count is limited first, which keeps the multiplication small.
        if (count > most || !in.has(h.paletteOffset, count * h.paletteEntrySize)) {
            return std::nullopt;
        }
        bitmap.palette.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = h.paletteOffset + i * h.paletteEntrySize;
            // The file stores blue, green, red; a fourth byte, where there is one, is ignored and
            // the colour made opaque.
            bitmap.palette.push_back(Rgba{in.u8(at + 2), in.u8(at + 1), in.u8(at), 255});
        }
    }

    auto width = static_cast<std::size_t>(h.width);
    auto height = static_cast<std::size_t>(rows);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes.
    std::size_t stride = (width * h.bitsPerPixel + 31) / 32 * 4;
    // This one check covers every read in the loops below.
    if (!in.has(pixelOffset, stride * height)) {
        return std::nullopt;
    }

    bitmap.pixels.resize(width * height);
    for (std::size_t stored = 0; stored < height; ++stored) {
        std::size_t row = pixelOffset + stored * stride;
        // A positive height means the bottom row is stored first, so the rows are turned over
        // here.
        std::size_t y = h.height < 0 ? stored : height - 1 - stored;
        Rgba* out = &bitmap.pixels[y * width];
        for (std::size_t x = 0; x < width; ++x) {
            if (h.bitsPerPixel == 24) {
                std::size_t at = row + 3 * x;
                out[x] = Rgba{in.u8(at + 2), in.u8(at + 1), in.u8(at), 255};
                continue;
            }
            std::size_t bit = x * h.bitsPerPixel;
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            unsigned shift = 8 - h.bitsPerPixel - static_cast<unsigned>(bit % 8);
            std::size_t index = (in.u8(row + bit / 8) >> shift) & ((1u << h.bitsPerPixel) - 1);
            if (index >= bitmap.palette.size()) {
                return std::nullopt;  // a colour that the table does not have
            }
            out[x] = bitmap.palette[index];
        }
    }
    return bitmap;
}

}  // namespace pm::graphics
