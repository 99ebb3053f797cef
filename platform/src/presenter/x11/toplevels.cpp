/*
 * Keeps an X window, a framebuffer and a record of the last placement for every desktop window it
 * is given, and copies painted areas to the screen. byHwnd_ owns the records and byWindow_ only
 * points into them, so that calls from the desktop and events from X reach the same one. Geometry
 * is scaled and turned upside down on its way in or out, with the screen height the caller passes
 * or, inside a window, the framebuffer's height. Painted areas end in putImage. Nothing here
 * flushes the connection; that is the caller's part.
 */
#include "presenter/x11/toplevels.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "paint/colors.h"
#include "presenter/x11/connection.h"

namespace pm::presenter::x11 {

namespace {

// StructureNotifyMask brings the configure, map, unmap and reparent events by which the presenter
// follows the window manager; an event whose bit is missing here does not arrive.
constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | StructureNotifyMask | FocusChangeMask |
                            PropertyChangeMask;

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status. Only
// the decorations are given, and they are none.
constexpr unsigned long kMotifHintsDecorations = 1ul << 1;

}  // namespace

// A negative size counts as 0. The framebuffer may thus be empty while its X window, which cannot
// be, is kept at one desktop pixel.
void TopLevel::resizePixels(LONG cx, LONG cy) {
    pixels.resize(std::max<LONG>(cx, 0), std::max<LONG>(cy, 0), paint::systemColor(SYSCLR_DIALOGBACKGROUND));
}

TopLevels::TopLevels(Connection& connection, Scale scale) : connection_(connection), scale_(scale) {
    ::Display* d = connection_.display();
    // Made on the root, yet good for all windows here: a GC fits any drawable of the same screen
    // and depth, and create copies the depth from the root.
    gc_ = XCreateGC(d, connection_.root(), 0, nullptr);
    Visual* visual = DefaultVisual(d, connection_.screen());
    int depth = DefaultDepth(d, connection_.screen());
    // The masks describe 0x00RRGGBB, and LSBFirst is the order in which a little-endian machine
    // holds it in memory. When either differs, putImage converts each pixel.
    directPixels_ = (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 &&
                    visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF &&
                    ImageByteOrder(d) == LSBFirst;
}

TopLevels::~TopLevels() {
    if (!connection_.lost()) {
        destroyAll();
    }
    // On a lost connection Xlib sends nothing more, but the GC's memory is
    // still ours to free.
    XFreeGC(connection_.display(), gc_);
}

// X gives the upper edge and the platform wants the lower one, so the height is added before the
// flip. At scale 1 on a screen 600 high, y 100 and height 50 give 600 - (100 + 50) = 450.
Placement TopLevels::fromX(int x, int y, int width, int height, LONG screenHeight) const {
    const LONG cx = scale_.fromX(width);
    const LONG cy = scale_.fromX(height);
    return Placement{scale_.fromX(x), screenHeight - (scale_.fromX(y) + cy), cx, cy};
}

// The flip is within the framebuffer, not the screen: at scale 1 and a height of 100, an X area at
// y 10, 20 high, gets yBottom 70 and yTop 90. The far edges go through fromXUp, the near ones
// through fromX.
RECTL TopLevels::areaFromX(const TopLevel& top, int x, int y, int width, int height) const {
    const LONG h = top.pixels.height();
    return RECTL{scale_.fromX(x), h - scale_.fromXUp(y + height), scale_.fromXUp(x + width),
                 h - scale_.fromX(y)};
}

// The window is left unmapped. hwnd must not have a record yet: a second one would replace the
// first in byHwnd_ and free it while byWindow_ still pointed there. The reference returned holds
// until destroy.
TopLevel& TopLevels::create(HWND hwnd, WindowKind kind, const Placement& at, ::Window transientFor,
                            LONG screenHeight) {
    ::Display* d = connection_.display();
    const Atoms& a = connection_.atoms();
    auto top = std::make_unique<TopLevel>();
    top->hwnd = hwnd;
    top->placed = at;
    XSetWindowAttributes attributes{};
    // The server fills exposed parts with this by itself, before the Expose event is answered with
    // the real pixels.
    attributes.background_pixel = 0xC0C0C0;
    attributes.event_mask = kEventMask;
    // A menu pop-up bypasses the window manager, which then neither places nor frames nor
    // activates it.
    attributes.override_redirect = kind == WindowKind::PopupMenu ? True : False;
    // Keeps the old contents at the upper left when the size changes; by default the server may
    // throw them away.
    attributes.bit_gravity = NorthWestGravity;
    // X refuses a width or height of 0. The raised height also goes into the flip of y, here as in
    // setHints and place, so that all three name the same position.
    const int cx = std::max<LONG>(at.cx, 1);
    const int cy = std::max<LONG>(at.cy, 1);
    top->window =
        XCreateWindow(d, connection_.root(), scale_.toX(at.x), scale_.toX(screenHeight - (at.y + cy)),
                      static_cast<unsigned>(scale_.toX(cx)), static_cast<unsigned>(scale_.toX(cy)), 0,
                      CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWEventMask | CWOverrideRedirect | CWBitGravity, &attributes);
    top->resizePixels(at.cx, at.cy);

    // Who we are, for the window manager, pagers and the user's tools.
    XClassHint classHint{};
    // XClassHint takes writable pointers, hence the local strings; their text goes into the
    // property, so they need not outlive the call.
    std::string name = "HKL";
    std::string className = "Hkl";
    classHint.res_name = name.data();
    classHint.res_class = className.data();
    XSetClassHint(d, top->window, &classHint);
    // Xlib reads data of format 32 as an array of longs, even where a long has 64 bits. A 32-bit
    // variable would be too short there; the same holds for the other such properties.
    unsigned long pid = static_cast<unsigned long>(::getpid());
    XChangeProperty(d, top->window, a.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // With this the manager's close button sends a message, which onClientMessage turns into
    // WM_CLOSE; without it a manager may simply cut the client off.
    Atom protocols[] = {a.wmDeleteWindow};
    XSetWMProtocols(d, top->window, protocols, 1);
    unsigned long motif[5] = {kMotifHintsDecorations, 0, 0, 0, 0};
    XChangeProperty(d, top->window, a.motifWmHints, a.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    Atom type = kind == WindowKind::Dialog      ? a.netWmWindowTypeDialog
                : kind == WindowKind::PopupMenu ? a.netWmWindowTypePopupMenu
                                                : a.netWmWindowTypeNormal;
    XChangeProperty(d, top->window, a.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (transientFor != None) {
        XSetTransientForHint(d, top->window, transientFor);
    }
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(d, top->window, &wmHints);

    // Taken before the move below, which hands over the pointer only: the record stays where it is
    // on the heap.
    TopLevel& ref = *top;
    setHints(ref, screenHeight);
    byWindow_[ref.window] = &ref;
    byHwnd_[hwnd] = std::move(top);
    return ref;
}

// Works from top.placed, so that must be up to date before the call.
void TopLevels::setHints(TopLevel& top, LONG screenHeight) {
    // The program places its windows itself: the position is the user's.
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize;
    const LONG cy = std::max<LONG>(top.placed.cy, 1);
    hints.width = scale_.toX(std::max<LONG>(top.placed.cx, 1));
    hints.height = scale_.toX(cy);
    hints.x = scale_.toX(top.placed.x);
    hints.y = scale_.toX(screenHeight - (top.placed.y + cy));
    XSetWMNormalHints(connection_.display(), top.window, &hints);
}

// An unknown handle is ignored. On a lost connection only the X request is left out; the record
// goes all the same, and references to it end here.
void TopLevels::destroy(HWND hwnd) {
    auto it = byHwnd_.find(hwnd);
    if (it == byHwnd_.end()) {
        return;
    }
    if (!connection_.lost()) {
        XDestroyWindow(connection_.display(), it->second->window);
    }
    // First, since the window's id is read from the record that the next line frees.
    byWindow_.erase(it->second->window);
    byHwnd_.erase(it);
}

void TopLevels::destroyAll() {
    // destroy erases the entry, so each round starts again at the beginning instead of stepping an
    // iterator.
    while (!byHwnd_.empty()) {
        destroy(byHwnd_.begin()->first);
    }
}

TopLevel* TopLevels::find(HWND hwnd) {
    auto it = byHwnd_.find(hwnd);
    return it == byHwnd_.end() ? nullptr : it->second.get();
}

TopLevel* TopLevels::findWindow(::Window window) {
    auto it = byWindow_.find(window);
    return it == byWindow_.end() ? nullptr : it->second;
}

// Not to be called with None: a window without a frame holds just that and would match.
TopLevel* TopLevels::findByFrame(::Window frame) {
    for (auto& [hwnd, top] : byHwnd_) {
        if (top->frame == frame) {
            return top.get();
        }
    }
    return nullptr;
}

void TopLevels::place(TopLevel& top, const Placement& at, LONG screenHeight) {
    // Recorded before X is asked, so that the event reporting this same geometry finds nothing
    // changed in placedByHost and does not set the position again.
    top.placed = at;
    top.resizePixels(at.cx, at.cy);
    const int cx = std::max<LONG>(at.cx, 1);
    const int cy = std::max<LONG>(at.cy, 1);
    setHints(top, screenHeight);
    XMoveResizeWindow(connection_.display(), top.window, scale_.toX(at.x),
                      scale_.toX(screenHeight - (at.y + cy)), static_cast<unsigned>(scale_.toX(cx)),
                      static_cast<unsigned>(scale_.toX(cy)));
}

void TopLevels::setTitle(TopLevel& top, std::string_view utf8) {
    ::Display* d = connection_.display();
    const Atoms& a = connection_.atoms();
    // A string_view need not end in a nul, which the text list below requires.
    std::string text(utf8);
    XChangeProperty(d, top.window, a.netWmName, a.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // WM_NAME for the tools that read only that, in the locale's encoding.
    XTextProperty property{};
    char* list[] = {text.data()};
    // A positive result counts the characters the encoding could not take; the title is still set
    // then. Only negative results are errors.
    if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &property) >= Success) {
        XSetWMName(d, top.window, &property);
        XFree(property.value);
    }
}

void TopLevels::setIcon(TopLevel& top, const std::vector<unsigned long>& netWmIcon) {
    const Atoms& a = connection_.atoms();
    // Too short for even the width and height: the caller passes an empty vector to take the icon
    // away.
    if (netWmIcon.size() < 2) {
        XDeleteProperty(connection_.display(), top.window, a.netWmIcon);
        return;
    }
    XChangeProperty(connection_.display(), top.window, a.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(netWmIcon.data()),
                    static_cast<int>(netWmIcon.size()));
}

// The area is cut to the framebuffer, and one left empty is dropped. Of 80 rows, yBottom 10 to
// yTop 30 becomes 20 rows starting 80 - 30 = 50 from the top.
void TopLevels::show(TopLevel& top, const RECTL& area) {
    const LONG w = top.pixels.width();
    const LONG h = top.pixels.height();
    const LONG left = std::clamp<LONG>(area.xLeft, 0, w);
    const LONG right = std::clamp<LONG>(area.xRight, 0, w);
    const LONG bottom = std::clamp<LONG>(area.yBottom, 0, h);
    const LONG topEdge = std::clamp<LONG>(area.yTop, 0, h);
    if (right <= left || topEdge <= bottom) {
        return;
    }
    putImage(top, left, h - topEdge, right - left, topEdge - bottom);
}

void TopLevels::showAll(TopLevel& top) {
    putImage(top, 0, 0, top.pixels.width(), top.pixels.height());
}

// Takes framebuffer pixels counted from the top; the scale is applied only here, on the way to X.
void TopLevels::putImage(TopLevel& top, int x, int yFromTop, int width, int height) {
    if (width <= 0 || height <= 0 || top.pixels.width() == 0 || top.pixels.height() == 0) {
        return;
    }
    ::Display* d = connection_.display();
    Visual* visual = DefaultVisual(d, connection_.screen());
    int depth = DefaultDepth(d, connection_.screen());
    const int s = scale_.factor;
    if (directPixels_ && s == 1) {
        // The framebuffer's rows are the image: no copy.
        XImage* image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(top.pixels.row(0)),
                                     static_cast<unsigned>(top.pixels.width()),
                                     static_cast<unsigned>(top.pixels.height()), 32, top.pixels.width() * 4);
        if (image == nullptr) {
            return;
        }
        // The image spans the whole framebuffer, so source and destination share the same offset.
        XPutImage(d, top.window, gc_, image, x, yFromTop, x, yFromTop, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        image->data = nullptr;  // the framebuffer's, not the image's to free
        XDestroyImage(image);
        return;
    }
    // Another visual or a scaled desktop: the area converted pixel by pixel,
    // each one as a square of scale x scale.
    XImage* image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width * s), static_cast<unsigned>(height * s), 32, 0);
    if (image == nullptr) {
        return;
    }
    // Allocated only now, because Xlib works out the padded row length when it creates the image.
    std::vector<char> data(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height * s));
    image->data = data.data();
    // Fits an 8-bit value to the width of a mask, rounded: 128 under 0xF800 gives (128 * 31 + 127)
    // / 255 = 16, shifted by 11 to 0x8000. An empty mask is caught first, as counting its trailing
    // zeros is undefined.
    auto channel = [](unsigned long v, unsigned long mask) {
        if (mask == 0) {
            return 0ul;
        }
        int shift = __builtin_ctzl(mask);
        unsigned long max = mask >> shift;
        return ((v * max + 127) / 255) << shift;
    };
    // The quick fill writes whole 32-bit words, so the image must hold one pixel in each.
    const bool direct = directPixels_ && image->bits_per_pixel == 32;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const graphics::Pixel p = top.pixels.at(x + col, yFromTop + row);
            const unsigned long r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const unsigned long value = direct
                                            ? (p & 0xFFFFFFu)
                                            : channel(r, visual->red_mask) | channel(g, visual->green_mask) |
                                                  channel(b, visual->blue_mask);
            // At scale 2 the pixel at column 3, row 1 fills columns 6 and 7 of rows 2 and 3.
            for (int dy = 0; dy < s; ++dy) {
                if (direct) {
                    auto* out = reinterpret_cast<std::uint32_t*>(data.data() +
                                                                 static_cast<size_t>(image->bytes_per_line) *
                                                                     static_cast<size_t>(row * s + dy)) +
                                col * s;
                    std::fill(out, out + s, static_cast<std::uint32_t>(value));
                    continue;
                }
                for (int dx = 0; dx < s; ++dx) {
                    XPutPixel(image, col * s + dx, row * s + dy, value);
                }
            }
        }
    }
    // This image holds the area alone, so it is read from 0,0 and only the destination is offset.
    XPutImage(d, top.window, gc_, image, 0, 0, x * s, yFromTop * s, static_cast<unsigned>(width * s),
              static_cast<unsigned>(height * s));
    // The vector owns this memory; XDestroyImage would otherwise free it too.
    image->data = nullptr;
    XDestroyImage(image);
}

}  // namespace pm::presenter::x11
