// What a test's desktop session has whichever compositor runs it: a folder
// of its own with a 0700 runtime folder and a home, a session bus of its
// own, and the programs a test runs there, ended by process id when the
// session goes, never by name.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desktoptest {

using namespace std::chrono_literals;

class Session {
  public:
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& configHome() const { return configHome_; }
    std::filesystem::path dataHome() const { return root_ / "home" / ".local" / "share"; }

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

    // A call on the session bus; empty on an error.
    GVariant* call(const char* service, const char* path, const char* interface, const char* method,
                   GVariant* args);
    GDBusConnection* bus() const { return bus_; }
    const std::string& busAddress() const { return busAddress_; }
    // A process the caller started, ended with the session.
    void adopt(pid_t pid) { programs_.push_back(pid); }
    bool hasOwner(const char* name);

  protected:
    Session() = default;
    // The folders and the session bus; false, said on standard error, when
    // they cannot be made.
    bool open(const char* prefix, const std::string& waylandDisplay);
    // Ends the programs and the compositor, before the bus, and what they
    // left behind.
    void end();
    void endOrphans();
    // A bus of the same kind beside the session's, at root/<name>.
    pid_t startBus(const std::string& name);

    std::filesystem::path root_;
    std::filesystem::path runtime_;
    std::filesystem::path configHome_;
    std::string busAddress_;
    std::string waylandDisplay_;
    std::vector<std::string> extraEnv_;
    GDBusConnection* bus_ = nullptr;
    pid_t dbus_ = 0;
    pid_t compositor_ = 0;
    std::vector<pid_t> programs_;
};

}  // namespace desktoptest
