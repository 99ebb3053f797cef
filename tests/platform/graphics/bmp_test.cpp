// Reading BMP files: every depth and header the reader takes, both row
// orders, and files that promise more than they hold.
#include "graphics/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using pm::graphics::Bitmap;
using pm::graphics::decodeBmp;
using pm::graphics::Rgba;
using Bytes = std::vector<std::uint8_t>;

// Builds BMP files in memory from small pictures and checks that decodeBmp gives the same pixels
// back or refuses the file. samples supplies the pictures, writeBmp turns one into bytes, and
// expectPixels compares the decoded bitmap with the picture. The refusal tests damage a good file
// by cutting it or by overwriting one header field at a fixed offset. put16 and put32 store the
// low byte first and check no bounds, so the caller must keep the whole value inside the buffer.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// What a test file holds: a picture as palette indexes (or, at 24 bits, as
// colours), top row first.
struct Picture {
    // writeBmp divides 8 by this for indexed pixels, so it must be 1, 2, 4, 8 or 24.
    int bits = 4;
    bool coreHeader = false;  // the 12-byte header with 3-byte colours
    // Use only with the 40-byte header, where a negative height marks this order; writeBmp stores
    // the core header's height without a sign.
    bool topDown = false;
    std::vector<Rgba> palette;
    std::vector<std::vector<unsigned>> rows;  // indexes, or 0xRRGGBB at 24 bits
};

// Writes a BMP file the way the format lays it out, independently of the
// reader: headers, colour table, then padded rows, bottom row first unless
// the height is negative.
Bytes writeBmp(const Picture& p) {
    // The first row sets the width for all, so rows can't be empty and must be equally long.
    int width = static_cast<int>(p.rows.front().size());
    int height = static_cast<int>(p.rows.size());
    std::size_t headerSize = p.coreHeader ? 12 : 40;
    std::size_t entry = p.coreHeader ? 3 : 4;
    // Rows are padded to 4 bytes: 5 pixels of 4 bits are 20 bits and take 4 bytes, 3 pixels of 24
    // bits are 72 bits and take 12.
    std::size_t stride = (static_cast<std::size_t>(width) * p.bits + 31) / 32 * 4;
    std::size_t paletteAt = 14 + headerSize;
    std::size_t pixelsAt = paletteAt + p.palette.size() * entry;
    // The zero fill matters: it supplies the padding and the unset header fields, and indexed
    // pixels are only ORed in.
    Bytes b(pixelsAt + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, static_cast<std::uint32_t>(pixelsAt));
    put32(b, 14, static_cast<std::uint32_t>(headerSize));
    if (p.coreHeader) {
        put16(b, 18, width);
        put16(b, 20, height);
        put16(b, 22, 1);
        put16(b, 24, p.bits);
    } else {
        put32(b, 18, width);
        put32(b, 22, static_cast<std::uint32_t>(p.topDown ? -height : height));
        put16(b, 26, 1);
        put16(b, 28, p.bits);
        put32(b, 46, static_cast<std::uint32_t>(p.palette.size()));
    }
    for (std::size_t i = 0; i < p.palette.size(); ++i) {
        // Colours are stored blue, green, red; in a 4-byte entry the last byte stays 0.
        b[paletteAt + i * entry] = p.palette[i].b;
        b[paletteAt + i * entry + 1] = p.palette[i].g;
        b[paletteAt + i * entry + 2] = p.palette[i].r;
    }
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file of 3 rows, picture row 0 is stored as row 2.
        int stored = p.topDown ? y : height - 1 - y;
        std::size_t row = pixelsAt + static_cast<std::size_t>(stored) * stride;
        for (int x = 0; x < width; ++x) {
            unsigned v = p.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (p.bits == 24) {
                b[row + 3 * x] = static_cast<std::uint8_t>(v);
                b[row + 3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                b[row + 3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
            } else {
                int perByte = 8 / p.bits;
                // The leftmost pixel takes the highest bits: at 4 bits x = 0 shifts by 4 and x = 1
                // by 0; at 1 bit x = 10 lands in byte 1 shifted by 5.
                int shift = 8 - p.bits * (x % perByte + 1);
                // ORed because neighbours share the byte; v must fit in p.bits or it spills into
                // them.
                b[row + x / perByte] |= static_cast<std::uint8_t>(v << shift);
            }
        }
    }
    return b;
}

const std::vector<Rgba> kColours = {
    {0, 0, 0, 255},    {128, 0, 0, 255},   {0, 128, 0, 255},   {204, 204, 204, 255},
    {0, 0, 255, 255},  {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 255, 255, 255},
    {12, 34, 56, 255}, {78, 90, 12, 255},  {34, 56, 78, 255},  {90, 12, 34, 255},
    {1, 2, 3, 255},    {4, 5, 6, 255},     {7, 8, 9, 255},     {10, 11, 12, 255},
};

// Colours repeat after 16 entries, so in a table of 200 entry 199 has the colour of entry 7.
std::vector<Rgba> paletteOf(int entries) {
    std::vector<Rgba> palette;
    for (int i = 0; i < entries; ++i) {
        palette.push_back(kColours[static_cast<std::size_t>(i) % kColours.size()]);
    }
    return palette;
}

Rgba rgb(unsigned v) {
    return Rgba{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v), 255};
}

// A wrong size leaves this function before the loops, so at() isn't asked for pixels outside the
// bitmap.
void expectPixels(const Bitmap& bitmap, const Picture& p) {
    ASSERT_EQ(bitmap.width, static_cast<int>(p.rows.front().size()));
    ASSERT_EQ(bitmap.height, static_cast<int>(p.rows.size()));
    EXPECT_EQ(bitmap.bitsPerPixel, p.bits);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            unsigned v = p.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            Rgba want = p.bits == 24 ? rgb(v) : p.palette[v];
            EXPECT_EQ(bitmap.at(x, y), want) << "at " << x << ", " << y;
        }
    }
}

// Odd widths, so that every depth ends its rows inside a byte or needs padding.
std::vector<Picture> samples() {
    std::vector<Picture> all;
    Picture one;
    one.bits = 1;
    one.palette = paletteOf(2);
    one.rows = {{1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1},
                {0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0},
                {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1}};
    all.push_back(one);
    // Other tests take this picture as samples()[1], so it must stay second.
    Picture four;
    four.bits = 4;
    four.palette = paletteOf(16);
    four.rows = {{0, 1, 2, 3, 4}, {15, 14, 13, 12, 11}, {7, 7, 9, 10, 8}};
    all.push_back(four);
    Picture eight;
    eight.bits = 8;
    // Fewer than the 256 colours that 8 bits can name, and the picture uses the last one, 199.
    eight.palette = paletteOf(200);
    eight.rows = {{0, 199, 17}, {42, 3, 150}};
    all.push_back(eight);
    Picture truecolour;
    truecolour.bits = 24;
    truecolour.rows = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x123456, 0xCCCCCC, 0x000001}};
    all.push_back(truecolour);
    return all;
}

TEST(Bmp, DecodesEveryDepthInBothRowOrdersAndWithEitherHeader) {
    for (Picture p : samples()) {
        for (int variant = 0; variant < 3; ++variant) {
            // Variant 0 is bottom-up with the 40-byte header, 1 is top-down, 2 has the core
            // header.
            p.topDown = variant == 1;
            p.coreHeader = variant == 2;
            SCOPED_TRACE(std::to_string(p.bits) + " bits, variant " + std::to_string(variant));
            Bytes file = writeBmp(p);
            auto bitmap = decodeBmp(file);
            ASSERT_TRUE(bitmap.has_value());
            expectPixels(*bitmap, p);
            if (p.bits <= 8) {
                // The core header has no colour count, so there the 200 entries follow only from
                // where the pixels start: 26 + 200 * 3 = 626.
                EXPECT_EQ(bitmap->palette, p.palette);
            }
        }
    }
}

TEST(Bmp, AColourTableOfZeroEntriesMeansAFullOne) {
    Picture p = samples()[1];  // 4 bits
    Bytes file = writeBmp(p);
    // Offset 46 is the colour count of the 40-byte header. The table itself stays whole, so the
    // pixels must still decode.
    put32(file, 46, 0);
    auto bitmap = decodeBmp(file);
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->palette.size(), 16u);
    expectPixels(*bitmap, p);
}

TEST(Bmp, RefusesEveryTruncationOfAFile) {
    for (const Picture& p : samples()) {
        Bytes file = writeBmp(p);
        // The whole file must decode first, or the refusals below would prove nothing.
        ASSERT_TRUE(decodeBmp(file).has_value());
        // Even the loss of one final padding byte must be refused, as in the 1-bit picture, whose
        // rows are 2 bytes of pixels and 2 of padding.
        for (std::size_t n = 0; n < file.size(); ++n) {
            Bytes cut(file.begin(), file.begin() + static_cast<long>(n));
            EXPECT_FALSE(decodeBmp(cut).has_value()) << p.bits << " bits cut to " << n << " bytes";
        }
    }
}

TEST(Bmp, RefusesWhatItDoesNotRead) {
    const Picture four = samples()[1];
    // Each case changes one field of a fresh 4-bit file. The offsets fit the 40-byte header only.
    const struct {
        const char* what;
        std::size_t at;
        unsigned bytes;
        std::uint32_t value;
    } cases[] = {
        {"not a BMP", 0, 2, 0x4142},
        {"run-length compressed", 30, 4, 2},
        {"16 bits per pixel", 28, 2, 16},
        {"32 bits per pixel", 28, 2, 32},
        {"two planes", 26, 2, 2},
        {"no width", 18, 4, 0},
        {"a negative width", 18, 4, 0xFFFFFFFD},
        {"no height", 22, 4, 0},
        {"wider than any resource", 18, 4, 100000},
        {"more colours than 4 bits can name", 46, 4, 17},
        {"a header that names too few bytes", 14, 4, 13},
        {"a header larger than the file", 14, 4, 4000},
        {"pixels beyond the end", 10, 4, 0x00100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = writeBmp(four);
        // The width matters: four bytes written at 28 would also overwrite the compression field
        // at 30.
        if (c.bytes == 2) {
            put16(file, c.at, c.value);
        } else {
            put32(file, c.at, c.value);
        }
        EXPECT_FALSE(decodeBmp(file).has_value());
    }
}

TEST(Bmp, RefusesAPixelThatNamesAColourTheTableLacks) {
    Picture p = samples()[1];
    p.palette = paletteOf(10);
    // Index 9 is the last of 10 entries. Index 10 below still fits in 4 bits but has no entry.
    p.rows = {{0, 1, 2, 3, 9}};
    ASSERT_TRUE(decodeBmp(writeBmp(p)).has_value());
    p.rows = {{0, 1, 2, 3, 10}};
    EXPECT_FALSE(decodeBmp(writeBmp(p)).has_value());
}

}  // namespace
