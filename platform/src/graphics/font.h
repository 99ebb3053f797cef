// Fonts as the platform draws and measures text: FreeType faces opened by
// file, at the one pixel size a bitmap face has or at the size chosen for a
// scalable one, rendered in black and white so that every pixel is the same
// on every run. Texts are code page 850 bytes.
//
// "Helv" is the Adobe Helvetica bitmap face of the 100 dpi X fonts
// (helvR08: 11 pixels for 8 points, helvR10: 14 pixels for 10 points), with
// Liberation Sans at the same pixel sizes where those files are missing.
// "System VIO" is the fixed 6x13 face of the base X fonts, or the nearest
// fixed face there is. Any other face name is taken as "Helv". The folders
// searched are PMLINUX_FONT_PATH (colon-separated) when it is set, and the
// Debian package folders otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pmdef.h"

namespace pm::graphics {

struct Glyph {
    LONG width = 0;  // of the bitmap
    LONG height = 0;
    LONG left = 0;                  // from the pen position to the bitmap's left column
    LONG top = 0;                   // from the baseline up to the bitmap's top row
    LONG advance = 0;               // how far the pen moves
    std::vector<std::uint8_t> ink;  // width x height, top row first; 1 where the glyph is drawn
};

class Font {
  public:
    struct Source;  // the FreeType face behind it

    Font(std::unique_ptr<Source> source, LONG pixelSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& familyName() const { return family_; }
    LONG pixelSize() const { return pixelSize_; }
    LONG ascent() const { return ascent_; }
    LONG descent() const { return descent_; }
    LONG height() const { return ascent_ + descent_; }
    LONG averageWidth() const { return averageWidth_; }
    LONG maxAdvance() const { return maxAdvance_; }
    bool fixedPitch() const { return fixedPitch_; }

    const Glyph& glyph(unsigned char ch) const { return glyphs_[ch]; }
    LONG advance(unsigned char ch) const { return glyphs_[ch].advance; }
    LONG textWidth(std::string_view text) const;

  private:
    void load();

    std::unique_ptr<Source> source_;
    std::string family_;
    LONG pixelSize_;
    LONG ascent_ = 0;
    LONG descent_ = 0;
    LONG averageWidth_ = 0;
    LONG maxAdvance_ = 0;
    bool fixedPitch_ = false;
    std::array<Glyph, 256> glyphs_{};
};

// The font for a face name and point size, as a presentation parameter
// names them ("10.Helv" is face "Helv" at 10 points). Fonts are loaded once
// per search path and kept for the life of the process.
const Font& fontFor(std::string_view face, int points);

}  // namespace pm::graphics
