// The window manager's drawing calls: rectangles, text, borders, bitmaps and
// pointers, and the system colours.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "paint/colors.h"
#include "paint/images.h"
#include "paint/ps.h"
#include "paint/textline.h"
#include "pmdlg.h"
#include "pmgpi.h"

using pm::paint::PresentationSpace;

namespace {

PresentationSpace* psOf(HPS hps) {
    return pm::paint::presentationSpace(hps);
}

std::string_view textOf(LONG cch, PCCH pch) {
    if (pch == nullptr) {
        return {};
    }
    // A negative count means that the text ends at its null byte. Any other count is the length
    // itself, and no terminator is looked for.
    return cch < 0 ? std::string_view(pch) : std::string_view(pch, static_cast<size_t>(cch));
}

}  // namespace

BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || prcl == nullptr) {
        return FALSE;
    }
    ps->fill(*prcl, ps->resolve(lColor, true));
    return TRUE;
}

LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || prcl == nullptr) {
        return 0;
    }
    const pm::graphics::Font& font = ps->font();
    std::string_view text = textOf(cchText, lpchText);
    RECTL box = *prcl;
    pm::paint::TextLine line = pm::paint::layoutLine(font, text, (flCmd & DT_MNEMONIC) != 0,
                                                     (flCmd & DT_WORDBREAK) != 0, box.xRight - box.xLeft);
    LONG width = font.textWidth(line.shown);
    LONG x = box.xLeft;
    if (flCmd & DT_CENTER) {
        // A box from 10 to 110 with text 40 wide starts at 10 + (100 - 40) / 2 = 40. Text wider
        // than the box starts left of it. DT_CENTER wins when DT_RIGHT is set too.
        x = box.xLeft + (box.xRight - box.xLeft - width) / 2;
    } else if (flCmd & DT_RIGHT) {
        x = box.xRight - width;
    }
    LONG baseline;
    if (flCmd & DT_VCENTER) {
        // y grows upwards. In a box from 0 to 30, a font of height 16 and descent 4 has its lower
        // edge at 7 and its baseline at 11. DT_VCENTER wins over DT_BOTTOM; with neither, the line
        // hangs from the top.
        baseline = box.yBottom + (box.yTop - box.yBottom - font.height()) / 2 + font.descent();
    } else if (flCmd & DT_BOTTOM) {
        baseline = box.yBottom + font.descent();
    } else {
        baseline = box.yTop - font.ascent();
    }
    // Measuring only: the caller's rectangle becomes the place where the same call without this
    // flag would put the text, and nothing is drawn.
    if (flCmd & DT_QUERYEXTENT) {
        *prcl = RECTL{x, baseline - font.descent(), x + width, baseline + font.ascent()};
        return static_cast<LONG>(line.consumed);
    }
    LONG fore = (flCmd & DT_TEXTATTRS) ? ps->color : clrFore;
    LONG back = (flCmd & DT_TEXTATTRS) ? ps->backColor : clrBack;
    // The whole box is filled, not just the text's extent, and before the text, which would
    // otherwise be painted over.
    if (flCmd & DT_ERASERECT) {
        ps->fill(box, ps->resolve(back, true));
    }
    // Halftone text is drawn in the disabled-text colour, whatever fore says; the underline and
    // the strikeout share this ink.
    pm::graphics::Pixel ink =
        (flCmd & DT_HALFTONE) ? pm::paint::systemColor(SYSCLR_DISABLEDTEXT) : ps->resolve(fore);
    // The limit stays on the presentation space until limitTo(nullptr) below. A return added in
    // between would leave later drawing cut to this box.
    ps->limitTo(&box);
    ps->text(x, baseline, line.shown, ink);
    auto underline = [&](LONG from, LONG to) {
        // The end is exclusive: from 10 to 18 draws between 10 and 17, one row below the baseline.
        // An empty range draws nothing.
        if (to > from) {
            ps->line(POINTL{from, baseline - 1}, POINTL{to - 1, baseline - 1}, ink, false);
        }
    };
    if (flCmd & DT_UNDERSCORE) {
        underline(x, x + width);
    } else if (line.mnemonic >= 0) {
        std::string_view shown = line.shown;
        // line.mnemonic is an index into the shown text, so the width of the characters before it
        // gives the start in pixels. The cast to unsigned char below keeps characters above 127
        // from becoming negative.
        LONG from = x + font.textWidth(shown.substr(0, static_cast<size_t>(line.mnemonic)));
        underline(from,
                  from + font.advance(static_cast<unsigned char>(shown[static_cast<size_t>(line.mnemonic)])));
    }
    if (flCmd & DT_STRIKEOUT) {
        // A third of the ascent above the baseline: an ascent of 12 puts the stroke 4 rows up.
        LONG y = baseline + font.ascent() / 3;
        ps->line(POINTL{x, y}, POINTL{x + width - 1, y}, ink, false);
    }
    ps->limitTo(nullptr);
    return static_cast<LONG>(line.consumed);
}

BOOL WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || prcl == nullptr || cx < 0 || cy < 0) {
        return FALSE;
    }
    const RECTL r = *prcl;
    // What the border leaves over: a box from 0,0 to 100,50 with cx 2 and cy 1 has the interior
    // 2,1 to 98,49.
    RECTL inner{r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy};
    if (flCmd & DB_INTERIOR) {
        ps->fill(inner, ps->resolve(clrBack, true));
    }
    pm::graphics::Pixel topLeft = ps->resolve(clrFore);
    // A plain border has one colour on all sides. The raised and depressed styles replace both
    // colours, so clrFore then has no effect; raised wins when both are set.
    pm::graphics::Pixel bottomRight = topLeft;
    if (flCmd & DB_RAISED) {
        topLeft = pm::paint::systemColor(SYSCLR_BUTTONLIGHT);
        bottomRight = pm::paint::systemColor(SYSCLR_BUTTONDARK);
    } else if (flCmd & DB_DEPRESSED) {
        topLeft = pm::paint::systemColor(SYSCLR_BUTTONDARK);
        bottomRight = pm::paint::systemColor(SYSCLR_BUTTONLIGHT);
    }
    // Ring by ring from the outside: the light colour takes the top row and
    // the left column, the dark one the bottom row and the right column,
    // corners included.
    for (LONG i = 0; i < std::max(cx, cy); ++i) {
        // The two widths may differ. With cx 1 and cy 3, ring 0 draws rows and columns, rings 1
        // and 2 only rows; min holds left at one pixel in, so these rows stay clear of the
        // finished column.
        LONG left = r.xLeft + std::min(i, cx);
        LONG right = r.xRight - std::min(i, cx);
        LONG bottom = r.yBottom + std::min(i, cy);
        LONG top = r.yTop - std::min(i, cy);
        if (i < cy) {
            ps->fill(RECTL{left, top - 1, right - 1, top}, topLeft);
            ps->fill(RECTL{left, bottom, right, bottom + 1}, bottomRight);
        }
        if (i < cx) {
            ps->fill(RECTL{left, bottom + 1, left + 1, top}, topLeft);
            ps->fill(RECTL{right - 1, bottom, right, top}, bottomRight);
        }
    }
    return TRUE;
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG, LONG, ULONG fl) {
    PresentationSpace* ps = psOf(hpsDst);
    auto picture = pm::paint::imageOf(hbm);
    if (ps == nullptr || !picture || pptlDst == nullptr) {
        return FALSE;
    }
    // A plain pointer into picture or part; both are declared outside the branch so that they
    // outlive its use.
    const pm::graphics::Bitmap* source = picture.get();
    pm::graphics::Bitmap part;
    if (pwrcSrc != nullptr) {
        // A part of the bitmap, in its own coordinates upwards from its lower left.
        LONG x0 = std::clamp<LONG>(pwrcSrc->xLeft, 0, picture->width);
        // Each upper bound is clamped to no less than its lower one, so an inverted or outlying
        // rectangle gives an empty part and not a negative size.
        LONG x1 = std::clamp<LONG>(pwrcSrc->xRight, x0, picture->width);
        LONG y0 = std::clamp<LONG>(pwrcSrc->yBottom, 0, picture->height);
        LONG y1 = std::clamp<LONG>(pwrcSrc->yTop, y0, picture->height);
        part.width = x1 - x0;
        part.height = y1 - y0;
        // Rows are stored from the top down, so the range is flipped: in a bitmap 10 high, yBottom
        // 2 and yTop 5 pick rows 5 to 7.
        for (LONG y = picture->height - y1; y < picture->height - y0; ++y) {
            for (LONG x = x0; x < x1; ++x) {
                part.pixels.push_back(picture->at(x, y));
            }
        }
        source = &part;
    }
    RECTL dst;
    if (fl & DBM_STRETCH) {
        // With DBM_STRETCH the caller must pass a whole RECTL through the point parameter;
        // otherwise only one POINTL is read and the source keeps its size.
        dst = *reinterpret_cast<const RECTL*>(pptlDst);
    } else {
        dst = RECTL{pptlDst->x, pptlDst->y, pptlDst->x + source->width, pptlDst->y + source->height};
    }
    if (fl & DBM_HALFTONE) {
        // Works on a copy, so the image behind the handle keeps its pixels.
        pm::graphics::Bitmap dimmed = *source;
        for (int y = 0; y < dimmed.height; ++y) {
            for (int x = 0; x < dimmed.width; ++x) {
                // A checkerboard: (0,0) and (1,1) stay, (1,0) and (0,1) are cleared.
                if ((x + y) % 2 != 0) {
                    dimmed.pixels[static_cast<size_t>(y) * dimmed.width + x].a = 0;
                }
            }
        }
        ps->image(dimmed, dst);
        return TRUE;
    }
    ps->image(*source, dst);
    return TRUE;
}

BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
    PresentationSpace* ps = psOf(hps);
    auto picture = pm::paint::imageOf(hptr);
    if (ps == nullptr || !picture) {
        return FALSE;
    }
    POINTL at{x, y};
    // x and y place the lower left corner of the image; no hot spot is applied here.
    return WinDrawBitmap(hps, hptr, nullptr, &at, 0, 0, (fs & DP_HALFTONED) ? DBM_HALFTONE : DBM_NORMAL);
}

LONG WinQuerySysColor(HWND, LONG clr, LONG) {
    return static_cast<LONG>(pm::paint::systemColor(clr));
}

HPOINTER WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
    // Pointers and bitmaps both come from loadImage, which is why WinDrawPointer can hand an
    // HPOINTER to WinDrawBitmap.
    return pm::paint::loadImage(hmod, RT_POINTER, idres);
}

BOOL WinDestroyPointer(HPOINTER hptr) {
    return pm::paint::deleteImage(hptr) ? TRUE : FALSE;
}
