// A stand-in for sway's IPC socket, for what a real sway cannot be made to
// do on purpose: answer late, answer half, refuse a key binding. It speaks
// the real framing ("i3-ipc", length, type, JSON) on a real UNIX socket, each
// connection on a thread of its own, and records what it was sent.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace swaytest {

class FakeSwayIpc {
  public:
    struct Reply {
        std::string json;
        // Sent at once, or this long after the request; split sends the
        // header and half the payload at once and the rest after the delay.
        std::chrono::milliseconds delay{0};
        bool split = false;
    };
    // connection: 0 for the first accepted, and so on; request: the n-th on it.
    using Handler =
        std::function<Reply(int connection, int request, std::uint32_t type, const std::string& payload)>;

    explicit FakeSwayIpc(Handler handler);
    ~FakeSwayIpc();
    FakeSwayIpc(const FakeSwayIpc&) = delete;
    FakeSwayIpc& operator=(const FakeSwayIpc&) = delete;

    std::string path() const { return path_.string(); }
    // Every payload received so far, in order of arrival.
    std::vector<std::string> payloads() const;

  private:
    void accept();
    void serve(int fd, int connection);

    Handler handler_;
    std::filesystem::path dir_;
    std::filesystem::path path_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<int> fds_;
    std::vector<std::string> payloads_;
};

}  // namespace swaytest
