/*
 * Works out one whole drawing factor for a display from text settings. desktopScale fetches the
 * environment variable and the server's resource string; scaleFactor prefers the first and
 * otherwise uses what xftDpi finds in the second. Without a usable value the factor is 1.
 */
#include "presenter/x11/scale.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pm::presenter::x11 {

namespace {

constexpr int kMostFactor = 8;

// The value of Xft.dpi among resource lines ("Xft.dpi:\t192"); 0 without.
double xftDpi(std::string_view resources) {
    constexpr std::string_view kName = "Xft.dpi";
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        // On a blank line the search gives npos, which min cuts to the line's length, since
        // remove_prefix must not go past the end.
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with(kName)) {
            continue;
        }
        line.remove_prefix(kName.size());
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        // Requiring the colon here rejects longer names that merely begin with Xft.dpi.
        if (!line.starts_with(':')) {
            continue;
        }
        const std::string value(line.substr(1));
        char* rest = nullptr;
        const double dpi = std::strtod(value.c_str(), &rest);
        if (rest != value.c_str() && std::isfinite(dpi) && dpi > 0) {
            return dpi;
        }
    }
    return 0;
}

}  // namespace

int scaleFactor(const char* gdkScale, const char* resources) {
    if (gdkScale != nullptr && *gdkScale != '\0') {
        char* rest = nullptr;
        const long factor = std::strtol(gdkScale, &rest, 10);
        // The whole string must be a number: "2" is taken, while "1.5" stops at the point and
        // falls through to the dpi.
        if (*rest == '\0' && factor >= 1) {
            return static_cast<int>(std::min<long>(factor, kMostFactor));
        }
    }
    const double dpi = resources != nullptr ? xftDpi(resources) : 0;
    if (dpi <= 0) {
        return 1;
    }
    // 144 dpi gives 1.5 and rounds to 2, 120 gives 1.25 and so 1; 30 would round to 0 and is
    // raised to 1.
    return static_cast<int>(std::clamp(std::lround(dpi / 96.0), 1l, static_cast<long>(kMostFactor)));
}

Scale desktopScale(_XDisplay* display) {
    return Scale{scaleFactor(std::getenv("GDK_SCALE"), XResourceManagerString(display))};
}

}  // namespace pm::presenter::x11
