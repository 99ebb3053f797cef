/*
 * Finds, loads and caches fonts, and renders their 256 characters ahead of use. A request goes
 * through FontCache, which tries candidate files in order of preference across the search folders
 * and opens the first that works. The Font constructor then fills the glyph table and metrics, so
 * later measuring and drawing read plain arrays without calling FreeType. When no file can be
 * opened, a Font without a face still gives usable metrics.
 */
#include "graphics/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "core/codepage.h"

namespace pm::graphics {

// Owns the face. It must be destroyed before the FreeType library that made the face is shut down.
struct Font::Source {
    FT_Face face = nullptr;
    ~Source() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

namespace {

// Rounds 26.6 fixed point, 64 units to the pixel, to the nearest pixel: 100 units give (100 + 32)
// >> 6 = 2.
LONG fromPixels26(FT_Pos value) {
    return static_cast<LONG>((value + 32) >> 6);
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The variable replaces the default folders rather than adding to them. Set but empty, it leaves
// no folder to search. Empty parts between colons are skipped.
std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PMLINUX_FONT_PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view part = rest.substr(0, colon);
            if (!part.empty()) {
                folders.emplace_back(part);
            }
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
        return folders;
    }
    return {"/usr/share/fonts/X11/100dpi", "/usr/share/fonts/X11/misc",
            "/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/dejavu"};
}

// One file to try and, for a scalable face, the pixel size to set it to.
struct Candidate {
    std::string file;
    LONG pixelSize;
};

// Helvetica's bitmap sizes in the 100 dpi folder, and their pixel heights.
struct HelvSize {
    int points;
    LONG pixels;
};
// These agree with the formula in candidatesFor, so an outline font standing in for a bitmap has
// the same pixel size.
constexpr HelvSize kHelvSizes[] = {{8, 11}, {10, 14}, {12, 17}, {14, 20}, {18, 25}, {24, 34}};

// Lists the files to try, best first. The list is never empty, which fontFor relies on when it
// takes the front entry.
std::vector<Candidate> candidatesFor(std::string_view face, int points) {
    std::string name = lower(face);
    if (name == "system vio" || name == "system monospaced" || name == "courier") {
        // The fixed face comes in one size; text-mode windows use it whatever is asked.
        return {{"6x13.pcf.gz", 13},
                {"7x13.pcf.gz", 13},
                {"6x12.pcf.gz", 12},
                {"LiberationMono-Regular.ttf", 13},
                {"DejaVuSansMono.ttf", 13}};
    }
    // Converts points to pixels at 1.4 per point, rounded: 9 points give (126 + 5) / 10 = 13. No
    // bitmap exists for 9, so the outline files are the ones tried, at 13 pixels.
    LONG pixels = (points * 14 + 5) / 10;
    std::vector<Candidate> list;
    for (const HelvSize& size : kHelvSizes) {
        if (size.points == points) {
            char file[32];
            std::snprintf(file, sizeof file, "helvR%02d.pcf.gz", points);
            list.push_back({file, size.pixels});
            pixels = size.pixels;
        }
    }
    list.push_back({"LiberationSans-Regular.ttf", pixels});
    list.push_back({"DejaVuSans.ttf", pixels});
    return list;
}

// Holds every font under its search path, size and face name. Entries are not removed before the
// cache itself is destroyed, so the references handed out stay valid until then.
class FontCache {
  public:
    static FontCache& instance() {
        static FontCache cache;
        return cache;
    }

    const Font& fontFor(std::string_view face, int points) {
        // Text is measured often: the key is cheap to make, and the folders
        // are only listed for a font not loaded yet.
        const char* override = std::getenv("PMLINUX_FONT_PATH");
        // The search path is part of the key, so changing the variable leads to a fresh search.
        // The face name keeps its case here, so "Helv" and "helv" are separate entries.
        std::string key = override != nullptr ? override : "";
        key += '|';
        key += std::to_string(points);
        key += '.';
        key.append(face);
        // Held through the loading as well: it guards the shared FreeType library along with the
        // map, and stops two threads from loading the same font twice.
        std::lock_guard lock(mutex_);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) {
            return *it->second;
        }
        std::vector<std::string> folders = searchFolders();
        std::unique_ptr<Font> font;
        // Files are the outer loop, so a preferred file in the last folder wins over a substitute
        // in the first.
        for (const Candidate& c : candidatesFor(face, points)) {
            for (const std::string& folder : folders) {
                std::string path = folder + "/" + c.file;
                std::error_code ec;
                // With an error code the test does not throw; a path that cannot be examined
                // counts as missing.
                if (!std::filesystem::is_regular_file(path, ec)) {
                    continue;
                }
                font = open(path, c.pixelSize);
                if (font) {
                    break;
                }
            }
            if (font) {
                break;
            }
        }
        // The faceless font is cached like any other, so a failed search is not repeated for the
        // same key.
        if (!font) {
            LONG pixels = candidatesFor(face, points).front().pixelSize;
            font = std::make_unique<Font>(nullptr, pixels);
        }
        return *fonts_.emplace(key, std::move(font)).first->second;
    }

  private:
    FontCache() { FT_Init_FreeType(&library_); }
    ~FontCache() {
        // Closes the faces first. Left to the member's own destruction, they would be released
        // after the library had gone.
        fonts_.clear();
        if (library_ != nullptr) {
            FT_Done_FreeType(library_);
        }
    }

    // Gives null on any failure, so that fontFor moves on to the next file. A face already opened
    // is closed by its Source on the way out.
    std::unique_ptr<Font> open(const std::string& path, LONG pixelSize) {
        if (library_ == nullptr) {
            return nullptr;
        }
        auto source = std::make_unique<Font::Source>();
        if (FT_New_Face(library_, path.c_str(), 0, &source->face) != 0) {
            source->face = nullptr;
            return nullptr;
        }
        FT_Face face = source->face;
        if (FT_IS_SCALABLE(face)) {
            // A width of 0 means the same as the height.
            if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
                return nullptr;
            }
        } else {
            // A bitmap face opens only at a size it has: take the strike
            // nearest the one asked for.
            if (face->num_fixed_sizes <= 0) {
                return nullptr;
            }
            // The comparison is strict, so on a tie the earlier strike stays: asked for 13 with
            // heights 12 and 14, the first listed is taken.
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i) {
                if (std::abs(face->available_sizes[i].height - pixelSize) <
                    std::abs(face->available_sizes[best].height - pixelSize)) {
                    best = i;
                }
            }
            if (FT_Select_Size(face, best) != 0) {
                return nullptr;
            }
        }
        return std::make_unique<Font>(std::move(source), pixelSize);
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

// Renders one character to a byte per pixel, copying it out because the face's glyph slot is
// reused by the next load.
void renderGlyph(FT_Face face, unsigned char ch, Glyph& out) {
    char32_t code = core::cp850ToUnicode(ch);
    if (ch < 0x20) {
        out = Glyph{};  // control characters take no room
        return;
    }
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 && code != U'?') {
        index = FT_Get_Char_Index(face, U'?');  // a character the face lacks shows as a question mark
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) {
        out = Glyph{};
        return;
    }
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.width = static_cast<LONG>(bm.width);
    out.height = static_cast<LONG>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = fromPixels26(slot->advance.x);
    out.ink.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (LONG y = 0; y < out.height; ++y) {
        // Rows lie pitch bytes apart, which can be more than the pixels need.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (LONG x = 0; x < out.width; ++x) {
            // One bit per pixel, the leftmost in the top bit: x = 10 tests 0x20 in byte 1. Grey
            // bitmaps are cut at half intensity.
            bool on =
                bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0 : row[x] >= 128;
            out.ink[static_cast<size_t>(y * out.width + x)] = on ? 1 : 0;
        }
    }
}

}  // namespace

Font::Font(std::unique_ptr<Source> source, LONG pixelSize)
    : source_(std::move(source)), pixelSize_(pixelSize) {
    load();
}

Font::~Font() = default;

void Font::load() {
    if (!source_ || source_->face == nullptr) {
        // Nothing to draw with: keep the layout's proportions all the same.
        family_ = "none";
        // The ascent takes what the descent's rounding leaves, so the two add up to the pixel
        // size: 14 splits into 12 and 2.
        ascent_ = pixelSize_ - pixelSize_ / 5;
        descent_ = pixelSize_ / 5;
        averageWidth_ = std::max<LONG>(1, pixelSize_ / 2);
        maxAdvance_ = averageWidth_;
        fixedPitch_ = true;
        // Starts at 0x20 so that control characters have no width, as with a real face.
        for (size_t i = 0x20; i < glyphs_.size(); ++i) {
            glyphs_[i].advance = averageWidth_;
        }
        return;
    }
    FT_Face face = source_->face;
    family_ = face->family_name != nullptr ? face->family_name : "";
    fixedPitch_ = FT_IS_FIXED_WIDTH(face);
    ascent_ = fromPixels26(face->size->metrics.ascender);
    // FreeType gives the descender as negative below the baseline; here it is a positive distance.
    descent_ = -fromPixels26(face->size->metrics.descender);
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        renderGlyph(face, static_cast<unsigned char>(i), glyphs_[i]);
        maxAdvance_ = std::max(maxAdvance_, glyphs_[i].advance);
    }
    LONG sum = 0;
    for (unsigned char c = 'a'; c <= 'z'; ++c) {
        sum += glyphs_[c].advance;
    }
    // Averages the 26 lower-case letters; adding 13 rounds to nearest, so a sum of 150 gives 6. At
    // least 1, so the width is never zero.
    averageWidth_ = std::max<LONG>(1, (sum + 13) / 26);
}

LONG Font::textWidth(std::string_view text) const {
    LONG width = 0;
    for (char c : text) {
        width += advance(static_cast<unsigned char>(c));
    }
    return width;
}

const Font& fontFor(std::string_view face, int points) {
    return FontCache::instance().fontFor(face, points);
}

}  // namespace pm::graphics
