// sway's IPC: a UNIX socket (SWAYSOCK) that takes commands and reports
// events, each message "i3-ipc", a 32-bit length and type, then JSON.
//
// Two connections: one for requests, answered in order while we wait, and
// one subscribed to events, read as they come without blocking. A request
// not answered in time leaves its connection for a new one, so that its
// late answer is never taken for the next request's.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pm::presenter::wayland {

class SwayIpc {
  public:
    static constexpr std::uint32_t kRunCommand = 0;
    static constexpr std::uint32_t kSubscribe = 2;
    static constexpr std::uint32_t kGetTree = 4;
    static constexpr std::uint32_t kWorkspaceEvent = 0x80000000;
    static constexpr std::uint32_t kBindingEvent = 0x80000005;

    // Empty when nothing answers at path.
    static std::unique_ptr<SwayIpc> connect(const std::string& path);
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // A request and its answer; empty when sway did not answer in time or
    // the answer was no JSON. After a request that failed on the way, the
    // next one goes on a new connection.
    std::optional<nlohmann::json> request(std::uint32_t type, std::string_view payload);
    // Runs commands (separated by ';'); true when every one succeeded.
    bool run(std::string_view commands);
    // Subscribes the event connection to these event names.
    bool subscribe(const nlohmann::json& events);

    int eventFd() const { return events_; }
    // Reads what the event connection holds and hands on each whole event;
    // false once sway closed it.
    bool readEvents(const std::function<void(std::uint32_t type, const nlohmann::json&)>& onEvent);

  private:
    SwayIpc() = default;
    void reconnectCommands();

    std::string path_;
    int commands_ = -1;
    int events_ = -1;
    std::string eventBuffer_;
};

}  // namespace pm::presenter::wayland
