// A real headless sway for a test, and the programs a test runs on it.
//
// sway refuses to run as root: as root, it and every program here run as an
// unprivileged user of their own (made when missing), with a 0700 runtime
// folder and a home of their own in a folder the session owns. Everything
// is ended by process id when the object goes, never by name.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace swaytest {

using namespace std::chrono_literals;

class Sway {
  public:
    struct Options {
        // Lines added to the configuration (after the output and Xwayland lines).
        std::vector<std::string> config;
        // A virtual keyboard that types nothing, there from the start: with
        // none, sway has no keyboard between two injector runs and clients
        // lose the next key.
        bool keyboard = true;
    };

    // Empty, with the reason on standard error, when sway does not come up.
    static std::unique_ptr<Sway> start(Options options);
    static std::unique_ptr<Sway> start() { return start(Options{}); }
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    // A folder the session's user owns, for its programs and their files.
    const std::filesystem::path& root() const { return root_; }
    std::string waylandDisplay() const { return waylandDisplay_; }
    std::string swaySocket() const { return swaySocket_; }
    pid_t swayPid() const { return sway_; }

    // A program in the session (its variables set, others as given), as the
    // session's user, ended with the session. Standard output and error go
    // to the file named, when one is.
    pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                const std::filesystem::path& output = {});
    // Runs a program in the session to its end: its status and output.
    struct Ran {
        int status = -1;
        std::string out;
    };
    Ran run(const std::vector<std::string>& argv);
    void stop(pid_t pid);
    std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout);
    // Kills sway itself (SIGKILL), as a crash would.
    void killSway();

    // sway's window tree; the windows (nodes with an app id) in its order.
    nlohmann::json tree();
    std::vector<nlohmann::json> windows();
    std::optional<nlohmann::json> window(const std::string& appId, const std::string& title);
    std::optional<nlohmann::json> focused();
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);
    // The key as wtype names it (with "ctrl", "shift", "alt" held).
    bool type(const std::string& key, const std::vector<std::string>& modifiers = {});

    // The session's user owns the file or folder.
    void giveToUser(const std::filesystem::path& path);

  private:
    Sway() = default;

    std::filesystem::path root_;
    std::filesystem::path runtime_;
    std::string waylandDisplay_;
    std::string swaySocket_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool asUser_ = false;
    pid_t sway_ = 0;
    pid_t keyboard_ = 0;
    std::vector<pid_t> programs_;
};

}  // namespace swaytest
