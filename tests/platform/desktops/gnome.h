// A real headless GNOME Shell for a test, on a session bus and a system bus
// of its own, with HKL's extension installed and enabled when asked. Keys go
// in through mutter's remote-desktop interface, from one connection, as a
// remote user's would.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session.h"

namespace gnometest {

struct Window {
    std::uint64_t id = 0;
    std::string title;
    std::string wmClass;
    int pid = 0;
    bool focused = false;
    bool minimized = false;
};

class GnomeShell : public desktoptest::Session {
  public:
    // Empty, with the reason on standard error, when the shell does not
    // come up (or, with the extension, the extension does not).
    // More extensions of the caller's own are written into the folder
    // given, and enabled by the uuids returned, with HKL's or without.
    using MoreExtensions = std::function<std::vector<std::string>(const std::filesystem::path&)>;
    // Settings (schema, key, value) are set before the shell starts, as a
    // user's own would be.
    using Settings = std::vector<std::vector<std::string>>;
    static std::unique_ptr<GnomeShell> start(bool withExtension, const MoreExtensions& more = {},
                                             const Settings& settings = {});
    ~GnomeShell() override;

    // The shell's windows in its order, as HKL's extension lists them.
    std::vector<Window> windows();
    std::optional<Window> window(const std::string& wmClass, const std::string& title);
    std::optional<Window> focused();
    // A window made active through HKL's extension, as a switch list would.
    bool activate(std::uint64_t id);
    // Keys by xkb's names, with "ctrl+", "shift+", "alt+" held: "ctrl+shift+g".
    bool type(const std::vector<std::string>& keys);

    // One key pressed or released, by its keysym.
    bool key(std::uint32_t keysym, bool pressed);

  private:
    // One start; stuck set when the shell came up but its remote desktop
    // never answered, which a new shell cures.
    static std::unique_ptr<GnomeShell> startOnce(bool withExtension, const MoreExtensions& more,
                                                 const Settings& settings, bool* stuck);
    GnomeShell() = default;
    std::string remoteSession_;
};

}  // namespace gnometest
