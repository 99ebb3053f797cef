// Writes the program's icon as a PNG for the desktop's icon theme, at build
// time:
//
//     icon_png INPUT.bmp OUTPUT.png SCALE
//
// The picture is read with the platform's own BMP reader, so the menu shows
// the same pixels as the program's title bar. It is pixel art, so it is only
// ever enlarged by a whole factor, each pixel repeated SCALE times in both
// directions; nothing is smoothed or invented. The icon is drawn on the grey
// of the dialogs; that background (the colour of its top left corner) becomes
// transparent, so that the key stands on any panel or menu.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bmp.h"

namespace {

using pm::graphics::Bitmap;
using pm::graphics::Rgba;

constexpr int kMaxScale = 16;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::vector<std::uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows of the enlarged picture, top row first, 4 bytes (RGBA) a pixel.
std::vector<std::vector<png_byte>> enlarge(const Bitmap& picture, int scale) {
    const Rgba background = picture.at(0, 0);
    std::vector<std::vector<png_byte>> rows;
    rows.reserve(static_cast<std::size_t>(picture.height * scale));
    for (int y = 0; y < picture.height; ++y) {
        std::vector<png_byte> row;
        row.reserve(static_cast<std::size_t>(picture.width * scale * 4));
        for (int x = 0; x < picture.width; ++x) {
            const Rgba& pixel = picture.at(x, y);
            const bool clear = pixel == background;
            for (int i = 0; i < scale; ++i) {
                row.push_back(pixel.r);
                row.push_back(pixel.g);
                row.push_back(pixel.b);
                row.push_back(clear ? 0 : pixel.a);
            }
        }
        for (int i = 0; i < scale; ++i) {
            rows.push_back(row);
        }
    }
    return rows;
}

// libpng reports an error by a longjmp back to the setjmp here; no local
// of this frame changes after the setjmp, and nothing here has a destructor.
bool encode(png_structp png, png_infop info, std::FILE* file, int width, int height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

bool writePng(const char* path, int width, int height, std::vector<std::vector<png_byte>>& rows) {
    File file(std::fopen(path, "wb"));
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    const bool encoded = encode(png, info, file.get(), width, height, pointers.data());
    png_destroy_write_struct(&png, &info);
    return encoded && std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_png INPUT.bmp OUTPUT.png SCALE\n");
        return 2;
    }
    char* end = nullptr;
    const long scale = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || scale < 1 || scale > kMaxScale) {
        std::fprintf(stderr, "icon_png: the scale must be a whole number from 1 to %d\n", kMaxScale);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = readFile(argv[1]);
    const std::optional<Bitmap> picture = pm::graphics::decodeBmp(bytes);
    if (!picture || picture->width == 0 || picture->height == 0) {
        std::fprintf(stderr, "icon_png: %s is not a BMP picture that can be read\n", argv[1]);
        return 1;
    }
    const int factor = static_cast<int>(scale);
    auto rows = enlarge(*picture, factor);
    if (!writePng(argv[2], picture->width * factor, picture->height * factor, rows)) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
