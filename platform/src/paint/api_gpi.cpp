// The Gpi subset: colours, lines, boxes, character strings, font metrics
// and bitmaps, on the presentation spaces of paint/ps.h.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/fonts.h"
#include "paint/images.h"
#include "paint/ps.h"
#include "pmdlg.h"
#include "pmgpi.h"

using pm::paint::PresentationSpace;

namespace {

PresentationSpace* psOf(HPS hps) {
    return pm::paint::presentationSpace(hps);
}

std::string_view textOf(LONG cch, PCCH pch) {
    // Unlike in WinDrawText, a negative count does not stand for null-terminated text: a count of
    // 0 or less gives empty text.
    return pch == nullptr || cch <= 0 ? std::string_view{} : std::string_view(pch, static_cast<size_t>(cch));
}

bool dotted(LONG lineType) {
    // Other line types are not told apart when drawing; only the invisible one is handled
    // separately, by the callers.
    return lineType == LINETYPE_DOT || lineType == LINETYPE_ALTERNATE;
}

}  // namespace

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr) {
        return FALSE;
    }
    switch (lFormat) {
        case LCOLF_RGB:
            // Switches the space to direct RGB values; alTable is not looked at for this format.
            ps->setRgbMode(true);
            return TRUE;
        case LCOLF_DEFAULT:
            // Without LCOL_RESET this format changes nothing and still succeeds.
            if (flOptions & LCOL_RESET) {
                ps->setRgbMode(false);
            }
            return TRUE;
        case LCOLF_CONSECRGB:
            if (flOptions & LCOL_RESET) {
                ps->setRgbMode(false);
            }
            for (LONG i = 0; alTable != nullptr && i < lCount; ++i) {
                // A start of 16 with three values sets the indexes 16, 17 and 18. The mask drops
                // whatever the caller left in the top byte. A null table sets nothing.
                ps->setIndexColor(lStart + i, static_cast<pm::graphics::Pixel>(alTable[i]) & 0x00FFFFFF);
            }
            return TRUE;
        case LCOLF_INDRGB:
            // The array holds pairs of index and colour, and lCount counts elements, not pairs.
            // With 5 elements the pairs at 0 and 2 are set and the odd last one is ignored.
            for (LONG i = 0; alTable != nullptr && i + 1 < lCount; i += 2) {
                ps->setIndexColor(alTable[i], static_cast<pm::graphics::Pixel>(alTable[i + 1]) & 0x00FFFFFF);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColor) {
    PresentationSpace* ps = psOf(hps);
    // Uses the same resolve as GpiLine and GpiBox, so the answer is the colour they would draw
    // with.
    return ps == nullptr ? -1 : static_cast<LONG>(ps->resolve(lColor));
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr) {
        return FALSE;
    }
    // Stored as given and resolved at each drawing call, so a later change of the colour table
    // also changes what this colour paints.
    ps->color = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    PresentationSpace* ps = psOf(hps);
    return ps == nullptr ? CLR_DEFAULT : ps->color;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr) {
        return FALSE;
    }
    ps->backColor = lColor;
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
    PresentationSpace* ps = psOf(hps);
    return ps == nullptr ? CLR_DEFAULT : ps->backColor;
}

BOOL GpiSetLineType(HPS hps, LONG lLineType) {
    PresentationSpace* ps = psOf(hps);
    // The check relies on the line types being one run of numbers. A refused type leaves the
    // former one in force.
    if (ps == nullptr || lLineType < LINETYPE_DEFAULT || lLineType > LINETYPE_ALTERNATE) {
        return FALSE;
    }
    ps->lineType = lLineType;
    return TRUE;
}

BOOL GpiMove(HPS hps, PPOINTL pptlPoint) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || pptlPoint == nullptr) {
        return FALSE;
    }
    // The starting point of the next GpiLine or GpiCharString, and the first corner of the next
    // GpiBox.
    ps->position = *pptlPoint;
    return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || pptlPoint == nullptr) {
        return FALSE;
    }
    *pptlPoint = ps->position;
    return TRUE;
}

LONG GpiLine(HPS hps, PPOINTL pptlEndPoint) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || pptlEndPoint == nullptr) {
        return GPI_ERROR;
    }
    if (ps->lineType != LINETYPE_INVISIBLE) {
        ps->line(ps->position, *pptlEndPoint, ps->resolve(ps->color), dotted(ps->lineType));
    }
    // The position moves even when the line is invisible, so a chain of GpiLine calls joins up.
    ps->position = *pptlEndPoint;
    return GPI_OK;
}

LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG, LONG) {
    PresentationSpace* ps = psOf(hps);
    // The range lets through fill, outline or both; after this check lControl is read as separate
    // bits.
    if (ps == nullptr || pptlPoint == nullptr || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL) {
        return GPI_ERROR;
    }
    // Both corners belong to the box.
    POINTL a = ps->position;
    POINTL b = *pptlPoint;
    // Sorting lets the two corners come in either order: (10,8) and (4,2) give x from 4 to 10 and
    // y from 2 to 8.
    LONG x0 = std::min(a.x, b.x);
    LONG x1 = std::max(a.x, b.x);
    LONG y0 = std::min(a.y, b.y);
    LONG y1 = std::max(a.y, b.y);
    pm::graphics::Pixel colour = ps->resolve(ps->color);
    if (lControl & DRO_FILL) {
        // fill leaves out the right and top edges, hence the + 1: corners 4,2 and 10,8 fill 7 by 7
        // pixels.
        ps->fill(RECTL{x0, y0, x1 + 1, y1 + 1}, colour);
    }
    // An invisible line type drops only the outline; a fill asked for with it is still done.
    if ((lControl & DRO_OUTLINE) && ps->lineType != LINETYPE_INVISIBLE) {
        bool dots = dotted(ps->lineType);
        ps->line(POINTL{x0, y0}, POINTL{x1, y0}, colour, dots);
        ps->line(POINTL{x1, y0}, POINTL{x1, y1}, colour, dots);
        ps->line(POINTL{x1, y1}, POINTL{x0, y1}, colour, dots);
        ps->line(POINTL{x0, y1}, POINTL{x0, y0}, colour, dots);
    }
    // Unlike GpiLine, this does not set the current position to the end point, so a next box
    // starts from the same corner.
    return GPI_OK;
}

LONG GpiSetPel(HPS hps, PPOINTL pptlPoint) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || pptlPoint == nullptr) {
        return GPI_ERROR;
    }
    ps->pixel(*pptlPoint, ps->resolve(ps->color));
    return GPI_OK;
}

BOOL GpiErase(HPS hps) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr) {
        return FALSE;
    }
    RECTL all = ps->updateBounds();
    // Asks for CLR_BACKGROUND and not for ps->backColor, so GpiSetBackColor does not choose the
    // colour used here.
    ps->fill(all, ps->resolve(CLR_BACKGROUND, true));
    return TRUE;
}

LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr) {
        return GPI_ERROR;
    }
    // A copy, because GpiCharStringAt overwrites ps->position while its start point must stay as
    // it was.
    POINTL at = ps->position;
    return GpiCharStringAt(hps, &at, lCount, pchString);
}

LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCCH pchString) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || pptlStart == nullptr || lCount < 0) {
        return GPI_ERROR;
    }
    LONG end = ps->text(pptlStart->x, pptlStart->y, textOf(lCount, pchString), ps->resolve(ps->color));
    // text answers the x at which the string ends, so a following GpiCharString continues on the
    // same baseline.
    ps->position = POINTL{end, pptlStart->y};
    return GPI_OK;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || pfmMetrics == nullptr || lMetricsLength <= 0) {
        return FALSE;
    }
    const pm::graphics::Font& font = ps->font();
    // The face name and point size reported are those asked for, while the family name and the
    // measurements come from the font in use; the two names can differ.
    pm::core::FontNameSize asked = pm::core::parseFontNameSize(ps->fontName());
    FONTMETRICS fm{};
    // fm starts zeroed and at most FACESIZE - 1 bytes are copied, so a long name is cut but still
    // terminated.
    std::strncpy(fm.szFamilyname, font.familyName().c_str(), FACESIZE - 1);
    std::strncpy(fm.szFacename, asked.face.c_str(), FACESIZE - 1);
    fm.usCodePage = 850;
    fm.lEmHeight = font.pixelSize();
    fm.lXHeight = font.glyph('x').top;
    fm.lMaxAscender = font.ascent();
    fm.lMaxDescender = font.descent();
    fm.lLowerCaseAscent = font.glyph('d').top;
    // top counts up from the baseline, so the rest of the height hangs below it: a 'p' 12 high
    // with top 8 gives 4. A glyph that ends above the baseline gives 0.
    fm.lLowerCaseDescent = std::max<LONG>(0, font.glyph('p').height - font.glyph('p').top);
    // The line height beyond the em: height 19 at a pixel size of 16 gives 3.
    fm.lInternalLeading = std::max<LONG>(0, font.height() - font.pixelSize());
    fm.lExternalLeading = 0;
    fm.lAveCharWidth = font.averageWidth();
    fm.lMaxCharInc = font.maxAdvance();
    fm.lEmInc = font.advance('M');
    fm.lMaxBaselineExt = font.height();
    // In tenths of a point: 10 points are reported as 100.
    fm.sNominalPointSize = static_cast<SHORT>(asked.points * 10);
    fm.fsType = font.fixedPitch() ? FM_TYPE_FIXED : 0;
    // The metrics are built in full first, so a caller with a shorter structure gets just the
    // leading bytes it has room for.
    std::memcpy(pfmMetrics, &fm, std::min<size_t>(sizeof fm, static_cast<size_t>(lMetricsLength)));
    return TRUE;
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints) {
    PresentationSpace* ps = psOf(hps);
    if (ps == nullptr || aptlPoints == nullptr || lCount2 <= 0) {
        return FALSE;
    }
    const pm::graphics::Font& font = ps->font();
    LONG width = font.textWidth(textOf(lCount1, pchString));
    // Relative to a start at 0,0 on the baseline: upper left, lower left, upper right, lower
    // right, then the point where following text would start. Width 40, ascent 12 and descent 4
    // give (0,12), (0,-4), (40,12), (40,-4) and (40,0).
    POINTL box[TXTBOX_COUNT] = {{0, font.ascent()},
                                {0, -font.descent()},
                                {width, font.ascent()},
                                {width, -font.descent()},
                                {width, 0}};
    // A smaller count gets the first points only; with a larger one the extra elements are left
    // untouched.
    std::copy_n(box, std::min<LONG>(lCount2, TXTBOX_COUNT), aptlPoints);
    return TRUE;
}

HBITMAP GpiLoadBitmap(HPS, HMODULE hmod, ULONG ulId, LONG, LONG) {
    // The last two arguments are ignored, so no size can be asked for here.
    return pm::paint::loadImage(hmod, RT_BITMAP, ulId);
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
    return pm::paint::deleteImage(hbm) ? TRUE : FALSE;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER pbmpData) {
    auto picture = pm::paint::imageOf(hbm);
    if (!picture || pbmpData == nullptr) {
        return FALSE;
    }
    // cbFix is set and not read, so the caller's buffer must hold a whole BITMAPINFOHEADER
    // whatever it contained before.
    pbmpData->cbFix = sizeof(BITMAPINFOHEADER);
    pbmpData->cx = static_cast<USHORT>(picture->width);
    pbmpData->cy = static_cast<USHORT>(picture->height);
    pbmpData->cPlanes = 1;
    pbmpData->cBitCount = static_cast<USHORT>(picture->bitsPerPixel);
    return TRUE;
}
