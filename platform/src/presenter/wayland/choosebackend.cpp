// Which desktop backend: from what the session offers, not from what it
// calls itself. PMLINUX_DESKTOP_BACKEND (wlroots, kwin, gnome) forces one;
// none takes none, as on a desktop we do not know.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "presenter/wayland/backend.h"
#include "presenter/wayland/connection.h"
#include "presenter/wayland/gnome/gnomebackend.h"
#include "presenter/wayland/kwin/kwinbackend.h"
#include "presenter/wayland/waylandpresenter.h"
#include "presenter/wayland/wlroots.h"

namespace pm::presenter::wayland {

namespace {

// No desktop's help: no list of windows, no keys beyond our own windows.
class NoBackend : public DesktopBackend {
  public:
    void setListener(Listener) override {}
    bool listsWindows() const override { return false; }
    bool activate(std::uint64_t) override { return false; }
    bool minimize(std::uint64_t) override { return false; }
    bool restore(std::uint64_t) override { return false; }
    bool bindsKeys() const override { return false; }
    bool bindKeys(const std::vector<keys::HotCombination>&) override { return false; }
    void unbindKeys() override {}
};

std::unique_ptr<SwayIpc> swayIpc() {
    const char* sock = std::getenv("SWAYSOCK");
    return sock != nullptr && *sock != '\0' ? SwayIpc::connect(sock) : nullptr;
}

std::unique_ptr<DesktopBackend> kwin(Connection& connection) {
    auto bus = BusContext::connect();
    if (!bus || bus->ownerOf(KWinBackend::kKWinService).empty()) {
        return nullptr;
    }
    if (!bus->ownerOf(KWinBackend::kOurName).empty()) {
        return nullptr;  // another program of ours holds the desktop: it refuses us its keys
    }
    auto backend = KWinBackend::start(std::move(bus), kAppId, connection.display());
    if (!backend) {
        std::fprintf(stderr,
                     "pm: KWin is on the session bus but did not take our script: "
                     "switching and the desktop's keys are not available\n");
    }
    return backend;
}

std::unique_ptr<DesktopBackend> gnome() {
    return GnomeBackend::start(BusContext::connect());
}

}  // namespace

std::unique_ptr<DesktopBackend> chooseBackend(Connection& connection) {
    const char* forced = std::getenv("PMLINUX_DESKTOP_BACKEND");
    const std::string name = forced != nullptr ? forced : "";
    if (name == "none") {
        return std::make_unique<NoBackend>();
    }
    if (name == "kwin" || name == "gnome") {
        if (auto backend = name == "kwin" ? kwin(connection) : gnome()) {
            return backend;
        }
    } else if (!name.empty() && name != "wlroots") {
        std::fprintf(
            stderr, "pm: PMLINUX_DESKTOP_BACKEND=%s is none of wlroots, kwin, gnome, none: chosen as usual\n",
            name.c_str());
    }
    if (name.empty()) {
        auto ipc = swayIpc();
        if (ipc || connection.offersForeignToplevels()) {
            return std::make_unique<WlrootsBackend>(connection, std::move(ipc));
        }
        if (auto backend = kwin(connection)) {
            return backend;
        }
        if (auto backend = gnome()) {
            return backend;
        }
    }
    // Also what stands for a desktop we do not know: it lists nothing and
    // binds nothing.
    return std::make_unique<WlrootsBackend>(connection, swayIpc());
}

}  // namespace pm::presenter::wayland
