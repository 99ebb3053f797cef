// A real headless KWin for a test, on a session bus of its own, and the
// programs a test runs on it. KWin runs as the test's user (root too); its
// binary is copied first, since the installed one carries a file capability
// that a sandbox may refuse. Everything is ended by process id when the
// object goes, never by name.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kwintest {

using namespace std::chrono_literals;

class KWin {
  public:
    // Empty, with the reason on standard error, when KWin does not come up.
    static std::unique_ptr<KWin> start();
    ~KWin();
    KWin(const KWin&) = delete;
    KWin& operator=(const KWin&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& configHome() const { return configHome_; }

    // A program in the session, ended with it; its output to the file named.
    pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                const std::filesystem::path& output = {});
    struct Ran {
        int status = -1;
        std::string out;
    };
    Ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    void stop(pid_t pid);
    std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout);
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);

    // KWin's windows in its order, each with caption, resourceClass, pid,
    // active and id, as a script of the test's own lists them.
    std::vector<nlohmann::json> windows();
    std::optional<nlohmann::json> window(const std::string& resourceClass, const std::string& title);
    std::optional<nlohmann::json> active();
    // Keys as kwinfakekeys takes them: "ctrl+shift+g", "Return".
    bool type(const std::vector<std::string>& keys);

    // A call on the session bus; empty on an error.
    GVariant* call(const char* service, const char* path, const char* interface, const char* method,
                   GVariant* args);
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

    std::filesystem::path root_;
    std::filesystem::path runtime_;
    std::filesystem::path configHome_;
    std::string busAddress_;
    GDBusConnection* bus_ = nullptr;
    pid_t dbus_ = 0;
    pid_t kwin_ = 0;
    int probes_ = 0;
    std::vector<pid_t> programs_;
};

}  // namespace kwintest
