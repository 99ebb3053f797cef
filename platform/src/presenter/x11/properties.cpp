/*
 * Fetches window properties and copies them into standard containers, so that Xlib's buffers are
 * freed before the caller sees a result. The public functions go through read() and check the
 * actual type and format themselves, since a request can succeed on a property of another type.
 */
#include "presenter/x11/properties.h"

#include <X11/Xutil.h>

namespace pm::presenter::x11 {

namespace {

// Owns the buffer that Xlib allocates and frees it on every way out of the reading functions.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;

    ~Property() {
        if (data != nullptr) {
            XFree(data);
        }
    }
};

// Success here means only that a property exists. With another type than the one asked for, Xlib
// still reports success, giving the actual type and no items.
bool read(::Display* display, ::Window window, Atom property, Atom type, long maxLongs, Property& out) {
    unsigned long after = 0;
    return XGetWindowProperty(display, window, property, 0, maxLongs, False, type, &out.type, &out.format,
                              &out.count, &after, &out.data) == Success &&
           out.data != nullptr;
}

}  // namespace

std::vector<unsigned long> readLongs(::Display* display, ::Window window, Atom property, Atom type,
                                     long maxItems) {
    Property p;
    if (!read(display, window, property, type, maxItems, p) || p.format != 32 || p.type != type) {
        return {};
    }
    // Xlib stores 32-bit items as longs, eight bytes each on 64-bit Linux, so the buffer must not
    // be read as 32-bit integers.
    const auto* values = reinterpret_cast<const unsigned long*>(p.data);
    return std::vector<unsigned long>(values, values + p.count);
}

std::optional<unsigned long> readLong(::Display* display, ::Window window, Atom property, Atom type) {
    auto values = readLongs(display, window, property, type, 1);
    if (values.empty()) {
        return std::nullopt;
    }
    return values.front();
}

std::optional<std::string> readTitle(::Display* display, ::Window window, Atom netWmName, Atom utf8String) {
    {
        Property p;
        // The length counts 32-bit units, so at most 4096 bytes of title are read. A property that
        // is set but empty gives an empty title, without a look at WM_NAME.
        if (read(display, window, netWmName, utf8String, 1024, p) && p.type == utf8String && p.format == 8) {
            return std::string(reinterpret_cast<const char*>(p.data), p.count);
        }
    }
    XTextProperty text{};
    if (XGetWMName(display, window, &text) == 0 || text.value == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> title;
    char** list = nullptr;
    int count = 0;
    // A positive result counts characters that could not be converted and still comes with a list;
    // only negative values are failures.
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list != nullptr) {
        // WM_NAME may hold several strings; the first is the title.
        if (count > 0 && list[0] != nullptr) {
            title = std::string(list[0]);
        }
        XFreeStringList(list);
    } else {
        // Without a conversion the bytes are taken as they stand.
        title = std::string(reinterpret_cast<const char*>(text.value), text.nitems);
    }
    XFree(text.value);
    return title;
}

}  // namespace pm::presenter::x11
