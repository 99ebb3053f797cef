/*
 * Turns colour numbers into pixels through two constant tables, each indexed by the distance from
 * its lowest constant. Numbers outside a table give black, so the lookups have no failure to
 * report. presColor sits on top: it takes a window's presentation parameter when there is one,
 * sends its value to the table that fits, and otherwise uses the system colour named by the
 * caller.
 */
#include "paint/colors.h"

#include <array>
#include <cstring>

#include "core/presparams.h"

namespace pm::paint {

namespace {

// Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7: rgb(0, 128, 128) is
// 0x008080. Each part must be at most 255 or it spills into its neighbour.
constexpr graphics::Pixel rgb(unsigned r, unsigned g, unsigned b) {
    return (r << 16) | (g << 8) | b;
}

constexpr graphics::Pixel kFace = rgb(204, 204, 204);
constexpr graphics::Pixel kLight = rgb(255, 255, 255);
constexpr graphics::Pixel kDark = rgb(128, 128, 128);
constexpr graphics::Pixel kBlack = rgb(0, 0, 0);
constexpr graphics::Pixel kNavy = rgb(0, 0, 128);

// Lookup goes by a row's position and doesn't read clr, which only shows which constant the row
// stands for.
struct SystemColor {
    LONG clr;
    graphics::Pixel value;
};

// The classic light grey look: grey faces with white and dark grey bevels,
// white text on dark blue for what is active or selected.
constexpr SystemColor kSystemColors[] = {
    {SYSCLR_SHADOWHILITEBGND, kDark},
    {SYSCLR_SHADOWHILITEFGND, kLight},
    {SYSCLR_SHADOWTEXT, kDark},
    {SYSCLR_ENTRYFIELD, kLight},
    {SYSCLR_MENUDISABLEDTEXT, kDark},
    {SYSCLR_MENUHILITE, kLight},
    {SYSCLR_MENUHILITEBGND, kNavy},
    {SYSCLR_PAGEBACKGROUND, kLight},
    {SYSCLR_FIELDBACKGROUND, kLight},
    {SYSCLR_BUTTONLIGHT, kLight},
    {SYSCLR_BUTTONMIDDLE, kFace},
    {SYSCLR_BUTTONDARK, kDark},
    {SYSCLR_BUTTONDEFAULT, kBlack},
    {SYSCLR_TITLEBOTTOM, kDark},
    {SYSCLR_SHADOW, kDark},
    {SYSCLR_ICONTEXT, kLight},
    {SYSCLR_DIALOGBACKGROUND, kFace},
    {SYSCLR_HILITEFOREGROUND, kLight},
    {SYSCLR_HILITEBACKGROUND, kNavy},
    {SYSCLR_INACTIVETITLETEXTBGND, kFace},
    {SYSCLR_ACTIVETITLETEXTBGND, kNavy},
    {SYSCLR_INACTIVETITLETEXT, kDark},
    {SYSCLR_ACTIVETITLETEXT, kLight},
    {SYSCLR_OUTPUTTEXT, kBlack},
    {SYSCLR_WINDOWSTATICTEXT, kBlack},
    {SYSCLR_SCROLLBAR, rgb(230, 230, 230)},
    {SYSCLR_BACKGROUND, rgb(0, 128, 128)},
    {SYSCLR_ACTIVETITLE, kNavy},
    {SYSCLR_INACTIVETITLE, kFace},
    {SYSCLR_MENU, kFace},
    {SYSCLR_WINDOW, kLight},
    {SYSCLR_WINDOWFRAME, kBlack},
    {SYSCLR_MENUTEXT, kBlack},
    {SYSCLR_WINDOWTEXT, kBlack},
    {SYSCLR_TITLETEXT, kLight},
    {SYSCLR_ACTIVEBORDER, kFace},
    {SYSCLR_INACTIVEBORDER, kFace},
    {SYSCLR_APPWORKSPACE, kLight},
    {SYSCLR_HELPBACKGROUND, kLight},
    {SYSCLR_HELPTEXT, kNavy},
    {SYSCLR_HELPHILITE, rgb(0, 128, 128)},
    {SYSCLR_DISABLEDTEXT, kDark},
};
// This catches a missing or extra row but not two swapped ones: the rows must stay in ascending
// order of their constants, without gaps.
static_assert(std::size(kSystemColors) == SYSCLR_CSYSCOLORS);

// CLR_FALSE (-5) to CLR_PALEGRAY (15).
constexpr std::array<graphics::Pixel, 21> kIndexColors{
    kBlack,            // CLR_FALSE
    kLight,            // CLR_TRUE
    kBlack,            // CLR_DEFAULT: the foreground's default
    kLight,            // CLR_WHITE
    kBlack,            // CLR_BLACK
    kLight,            // CLR_BACKGROUND
    rgb(0, 0, 255),    // CLR_BLUE
    rgb(255, 0, 0),    // CLR_RED
    rgb(255, 0, 255),  // CLR_PINK
    rgb(0, 255, 0),    // CLR_GREEN
    rgb(0, 255, 255),  // CLR_CYAN
    rgb(255, 255, 0),  // CLR_YELLOW
    kBlack,            // CLR_NEUTRAL
    kDark,             // CLR_DARKGRAY
    kNavy,             // CLR_DARKBLUE
    rgb(128, 0, 0),    // CLR_DARKRED
    rgb(128, 0, 128),  // CLR_DARKPINK
    rgb(0, 128, 0),    // CLR_DARKGREEN
    rgb(0, 128, 128),  // CLR_DARKCYAN
    rgb(128, 128, 0),  // CLR_BROWN
    kFace,             // CLR_PALEGRAY
};

}  // namespace

bool isSystemColor(LONG clr) {
    return clr >= SYSCLR_SHADOWHILITEBGND && clr < SYSCLR_SHADOWHILITEBGND + SYSCLR_CSYSCOLORS;
}

graphics::Pixel systemColor(LONG clr) {
    if (!isSystemColor(clr)) {
        return kBlack;
    }
    return kSystemColors[static_cast<size_t>(clr - SYSCLR_SHADOWHILITEBGND)].value;
}

graphics::Pixel indexColor(LONG clr) {
    if (clr < CLR_FALSE || clr > CLR_PALEGRAY) {
        return kBlack;
    }
    // Subtracting the negative CLR_FALSE moves the range to 0 to 20: CLR_BLUE (1) lands on entry
    // 6, CLR_PALEGRAY (15) on entry 20.
    return kIndexColors[static_cast<size_t>(clr - CLR_FALSE)];
}

graphics::Pixel presColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysclrFallback) {
    const core::PresParam* p = core::findPresParam(hwnd, ppRgb, ppIndex, true);
    // A parameter with fewer than four bytes is treated as if it were not set. The bytes are
    // copied out because their storage need not be aligned for a LONG.
    if (p != nullptr && p->value.size() >= 4) {
        LONG value = 0;
        std::memcpy(&value, p->value.data(), sizeof value);
        // The id of the parameter found decides how to read its value: as RGB with the top byte
        // masked off, so 0xFF112233 becomes 0x112233, or as a colour number.
        if (p->id == ppRgb) {
            return static_cast<graphics::Pixel>(value) & 0x00FFFFFF;
        }
        // An index parameter may hold a system colour as well as a CLR_ value, so the system range
        // is tested first; indexColor would turn such a number into black.
        return isSystemColor(value) ? systemColor(value) : indexColor(value);
    }
    return systemColor(sysclrFallback);
}

}  // namespace pm::paint
