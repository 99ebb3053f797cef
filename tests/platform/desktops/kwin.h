// A real headless KWin for a test, on a session bus of its own. KWin runs
// as the test's user (root too); its binary is copied first, since the
// installed one carries a file capability that a sandbox may refuse.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "session.h"

namespace kwintest {

using namespace std::chrono_literals;

class KWin : public desktoptest::Session {
  public:
    // Whether KWin gives HKL its window list over Wayland: a desktop file
    // naming the program as installed, PREFIX/bin/hkl (a link here to the
    // program folder's HKL), grants it; KWin checks what every client asks
    // for (the test's keys and screenshots are granted the same way).
    enum class WindowList { Granted, Refused };

    // Empty, with the reason on standard error, when KWin does not come up.
    static std::unique_ptr<KWin> start(WindowList hkl = WindowList::Granted);

    // KWin's windows in its order, each with caption, resourceClass, pid,
    // active, minimized and id, as a script of the test's own lists them.
    std::vector<nlohmann::json> windows();
    std::optional<nlohmann::json> window(const std::string& resourceClass, const std::string& title);
    std::optional<nlohmann::json> active();
    // Makes the window (an id as windows() gives it) the active one, as a
    // user's click would.
    bool activate(const std::string& windowId);
    // Keys as kwinfakekeys takes them: "ctrl+shift+g", "Return".
    bool type(const std::vector<std::string>& keys);

    // The window's pixels as KWin shows them (0xRRGGBB), empty when KWin
    // gave none.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };
    Picture capture(const std::string& windowId);

  private:
    KWin() = default;
    // Runs a script of the test's own in KWin; what it said through
    // answer(text), empty when nothing came.
    std::string runScript(const std::string& body);
    int probes_ = 0;
};

// For the names and messages of tests that run both ways.
void PrintTo(KWin::WindowList list, std::ostream* out);

}  // namespace kwintest
