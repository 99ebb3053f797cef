/*
 * Converts between framebuffers and PNG files through libpng's simplified interface. Both
 * directions go through a packed buffer of three bytes per pixel, in red, green, blue order. The
 * top byte of a Pixel is not written, and is zero after reading.
 */
#include "graphics/png.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace pm::graphics {

bool writePng(const Framebuffer& fb, const std::string& path) {
    if (fb.width() <= 0 || fb.height() <= 0) {
        return false;
    }
    std::vector<png_byte> rgb(static_cast<size_t>(fb.width()) * static_cast<size_t>(fb.height()) * 3);
    size_t n = 0;
    for (Pixel p : fb.pixels()) {
        // The casts keep the low 8 bits: 0x00123456 is stored as 12, 34, 56 in hexadecimal.
        rgb[n++] = static_cast<png_byte>(p >> 16);
        rgb[n++] = static_cast<png_byte>(p >> 8);
        rgb[n++] = static_cast<png_byte>(p);
    }
    png_image image;
    // libpng expects the structure cleared, with the version set, before its first use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(fb.width());
    image.height = static_cast<png_uint_32>(fb.height());
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;  // snapshots are many and small; speed over size
    // The second 0 is the row stride and means tightly packed rows, which is how rgb was filled.
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

std::optional<Framebuffer> readPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    // The size depends on the format, so the format has to be set first.
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    Framebuffer fb(static_cast<LONG>(image.width), static_cast<LONG>(image.height));
    size_t n = 0;
    for (LONG y = 0; y < fb.height(); ++y) {
        for (LONG x = 0; x < fb.width(); ++x) {
            fb.at(x, y) = (Pixel{rgb[n]} << 16) | (Pixel{rgb[n + 1]} << 8) | Pixel{rgb[n + 2]};
            n += 3;
        }
    }
    png_image_free(&image);
    return fb;
}

}  // namespace pm::graphics
