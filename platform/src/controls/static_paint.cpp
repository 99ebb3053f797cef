// How a static looks: text in its DT_ alignment (line by line when it breaks
// words), a group box as an etched frame with its caption in the top edge,
// and pictures at their own size from the lower left corner, which may reach
// past the static's rectangle into its parent (statics clip to the parent).
#include "controls/control.h"
#include "controls/look.h"
#include "controls/static.h"
#include "core/presparams.h"
#include "core/textmetrics.h"

namespace pm::controls {

namespace {

// The DT_ flags that a text static takes from its style.
constexpr ULONG kTextFlags = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_MNEMONIC | DT_WORDBREAK;

void paintText(HPS hps, HWND hwnd, const core::Window& w, const RECTL& r) {
    look::fill(hps, r, look::background(hwnd, SYSCLR_DIALOGBACKGROUND));
    ULONG flags = w.style & kTextFlags;
    LONG colour = w.hasStyle(WS_DISABLED) ? look::disabledForeground(hwnd)
                                          : look::foreground(hwnd, SYSCLR_WINDOWSTATICTEXT);
    const std::string& text = w.text;
    LONG lineHeight = core::textMetrics(core::fontNameSize(hwnd)).lineHeight;
    RECTL box = r;
    size_t at = 0;
    // One line per call; each call answers how much of the text it used up.
    while (at < text.size() && box.yTop > box.yBottom) {
        LONG used =
            WinDrawText(hps, static_cast<LONG>(text.size() - at), text.data() + at, &box, colour, 0, flags);
        if (used <= 0) {
            break;
        }
        at += static_cast<size_t>(used);
        if (!(flags & DT_WORDBREAK) && text.find_first_of("\r\n", at - 1) == std::string::npos) {
            break;
        }
        box.yTop -= lineHeight;
    }
}

void paintGroupBox(HPS hps, HWND hwnd, const core::Window& w, const RECTL& r) {
    core::TextMetrics m = core::textMetrics(core::fontNameSize(hwnd));
    // The frame's top edge runs through the middle of the caption.
    RECTL frame = r;
    frame.yTop = r.yTop - m.lineHeight / 2;
    look::etchedFrame(hps, frame);
    if (w.text.empty()) {
        return;
    }
    RECTL box{r.xLeft + 6, r.yTop - m.lineHeight, r.xRight - 6, r.yTop};
    RECTL extent = box;
    WinDrawText(hps, -1, w.text.c_str(), &extent, 0, 0, DT_LEFT | DT_TOP | DT_MNEMONIC | DT_QUERYEXTENT);
    look::fill(hps, RECTL{extent.xLeft - 2, box.yBottom, extent.xRight + 2, box.yTop},
               look::background(hwnd, SYSCLR_DIALOGBACKGROUND));
    LONG colour = w.hasStyle(WS_DISABLED) ? look::disabledForeground(hwnd)
                                          : look::foreground(hwnd, SYSCLR_WINDOWSTATICTEXT);
    WinDrawText(hps, -1, w.text.c_str(), &box, colour, 0, DT_LEFT | DT_TOP | DT_MNEMONIC);
}

void paintPicture(HPS hps, const StaticState& s, ULONG kind) {
    if (s.resourceId == 0 || s.image == nullptr) {
        return;
    }
    if (kind == SS_ICON) {
        HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, s.resourceId);
        WinDrawPointer(hps, 0, 0, icon, DP_NORMAL);
        WinDestroyPointer(icon);
        return;
    }
    HBITMAP bitmap = GpiLoadBitmap(hps, NULLHANDLE, s.resourceId, 0, 0);
    POINTL at{0, 0};
    WinDrawBitmap(hps, bitmap, nullptr, &at, 0, 0, DBM_NORMAL);
    GpiDeleteBitmap(bitmap);
}

}  // namespace

void paintStatic(HWND hwnd) {
    RECTL r;
    HPS hps = look::begin(hwnd, r);
    core::Window* w = windowOf(hwnd);
    const StaticState* s = stateOf<StaticState>(hwnd);
    if (w != nullptr && s != nullptr) {
        switch (staticKind(w->style)) {
            case SS_TEXT:
                paintText(hps, hwnd, *w, r);
                break;
            case SS_GROUPBOX:
                paintGroupBox(hps, hwnd, *w, r);
                break;
            case SS_BITMAP:
            case SS_ICON:
                paintPicture(hps, *s, staticKind(w->style));
                break;
            case SS_FGNDRECT:
                look::fill(hps, r, look::foreground(hwnd, SYSCLR_WINDOWFRAME));
                break;
            case SS_BKGNDRECT:
                look::fill(hps, r, look::background(hwnd, SYSCLR_DIALOGBACKGROUND));
                break;
            case SS_HALFTONERECT:
                look::fill(hps, r, look::rgb(SYSCLR_SHADOW));
                break;
            case SS_FGNDFRAME:
                look::outline(hps, r, look::foreground(hwnd, SYSCLR_WINDOWFRAME));
                break;
            case SS_BKGNDFRAME:
                look::outline(hps, r, look::background(hwnd, SYSCLR_DIALOGBACKGROUND));
                break;
            case SS_HALFTONEFRAME:
                look::outline(hps, r, look::rgb(SYSCLR_SHADOW));
                break;
            default:
                break;
        }
    }
    WinEndPaint(hps);
}

}  // namespace pm::controls
