// Presentation spaces: what WinBeginPaint and WinGetPS hand out. One draws
// into the framebuffer of its window's top-level window, in the window's
// coordinates, clipped to what of the window is visible (and, for painting,
// to its invalid region). Without a framebuffer (a presenter that keeps no
// pixels) drawing succeeds and changes nothing.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "graphics/raster.h"
#include "graphics/region.h"
#include "pmgpi.h"

namespace pm::paint {

class PresentationSpace {
  public:
    PresentationSpace(HWND hwnd, const graphics::Region* update);

    HWND topLevel() const { return top_; }
    bool canDraw() const { return fb_ != nullptr && !clip_.empty(); }
    // The bounds of what may be drawn, in window coordinates.
    RECTL updateBounds() const { return updateBounds_; }

    // --- colours: CLR_ indexes, or RGB after GpiCreateLogColorTable(LCOLF_RGB)
    void setRgbMode(bool on) { rgb_ = on; }
    void setIndexColor(LONG index, graphics::Pixel value) { custom_[index] = value; }
    graphics::Pixel resolve(LONG clr, bool background = false) const;
    LONG color = CLR_DEFAULT;
    LONG backColor = CLR_DEFAULT;
    LONG lineType = LINETYPE_DEFAULT;
    POINTL position{0, 0};

    // The font from the window's presentation parameters ("8.Helv").
    const std::string& fontName() const { return font_; }
    const graphics::Font& font() const;

    // --- drawing, in window coordinates (y upwards; rectangles half-open)
    void fill(const RECTL& r, graphics::Pixel colour);
    void line(POINTL from, POINTL to, graphics::Pixel colour, bool dotted);
    void pixel(POINTL at, graphics::Pixel colour);
    // Text with its baseline on row y: the ink of capitals stands on y.
    LONG text(LONG x, LONG y, std::string_view text, graphics::Pixel colour);
    void image(const graphics::Bitmap& picture, const RECTL& dst);

    // Drawing is cut to this rectangle too (window coordinates) until it is
    // lifted with NULL: WinDrawText keeps its text inside its rectangle.
    void limitTo(const RECTL* r);

    // Where the drawing so far fell, in the top-level window's coordinates.
    bool touched() const { return !touched_.empty(); }
    RECTL touchedInTopLevel() const;

  private:
    graphics::Rect toDevice(const RECTL& r) const;
    LONG deviceRow(LONG y) const { return fbHeight_ - 1 - (origin_.y + y); }
    void touch(const graphics::Rect& device);

    HWND top_ = NULLHANDLE;
    graphics::Framebuffer* fb_ = nullptr;
    LONG fbHeight_ = 0;
    POINTL origin_{0, 0};       // the window's origin in its top-level window
    graphics::Region clip_;     // framebuffer rows downwards
    graphics::Region limited_;  // clip_ within the limit, while one is set
    bool hasLimit_ = false;
    const graphics::Region& clip() const { return hasLimit_ ? limited_ : clip_; }
    RECTL updateBounds_{0, 0, 0, 0};
    std::string font_;
    bool rgb_ = false;
    std::map<LONG, graphics::Pixel> custom_;
    graphics::Rect touched_;
};

// The table of presentation spaces that are handed out.
HPS createPresentationSpace(HWND hwnd, const graphics::Region* update, bool forPainting);
PresentationSpace* presentationSpace(HPS hps);
// Ends it: tells the presenter where it drew. False for a handle that names none.
bool releasePresentationSpace(HPS hps, bool fromPainting);

}  // namespace pm::paint
