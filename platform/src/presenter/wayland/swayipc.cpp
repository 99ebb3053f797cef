/*
 * Frames, sends and receives sway's messages on two stream sockets. A read may bring part of a
 * message or several at once, so bytes gather in a buffer and takeMessage cuts whole messages off
 * its front. request keeps that buffer local and waits for its one answer, replacing the command
 * connection whenever the stream may be out of step. The event connection keeps its bytes in
 * eventBuffer_ between calls: subscribe must read its answer from there before readEvents is used,
 * or readEvents would hand that answer on as an event.
 */
#include "presenter/wayland/swayipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace pm::presenter::wayland {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// 6 bytes of magic, 4 of length and 4 of type: 14 bytes before the payload.
constexpr std::size_t kHeader = sizeof kMagic + 8;
// A larger message is not sway's: the connection is given up.
constexpr std::uint32_t kMaxPayload = 64u << 20;
constexpr int kAnswerTimeoutMs = 2000;

int connectTo(const std::string& path) {
    sockaddr_un address{};
    // sun_path has a fixed size and must also hold the terminating null, so a path that exactly
    // fills it is refused too.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Close-on-exec keeps the programs we start from inheriting the connection.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string message(std::uint32_t type, std::string_view payload) {
    std::string out(kMagic, sizeof kMagic);
    // Length and type go out in the machine's own byte order, as the protocol has it; the length
    // counts the payload without the header.
    const auto length = static_cast<std::uint32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(&type), 4);
    out.append(payload);
    return out;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a connection closed by the other end into an error here, where
        // SIGPIPE would by default end the program. send may take only part of the data, so the
        // loop goes on from done.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One whole message at the front of buffer: its type and payload, taken off.
std::optional<std::pair<std::uint32_t, std::string>> takeMessage(std::string& buffer, bool* bad) {
    if (buffer.size() < kHeader) {
        return std::nullopt;
    }
    if (std::memcmp(buffer.data(), kMagic, sizeof kMagic) != 0) {
        *bad = true;
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    // Copied out with memcpy because the length starts at offset 6, which is not aligned for a
    // 32-bit read.
    std::memcpy(&length, buffer.data() + sizeof kMagic, 4);
    std::memcpy(&type, buffer.data() + sizeof kMagic + 4, 4);
    if (length > kMaxPayload) {
        *bad = true;
        return std::nullopt;
    }
    // The rest has not come yet. The buffer stays untouched and bad stays unset, which tells the
    // caller to read more.
    if (buffer.size() < kHeader + length) {
        return std::nullopt;
    }
    std::string payload = buffer.substr(kHeader, length);
    buffer.erase(0, kHeader + length);
    return std::make_pair(type, std::move(payload));
}

}  // namespace

std::unique_ptr<SwayIpc> SwayIpc::connect(const std::string& path) {
    std::unique_ptr<SwayIpc> ipc(new SwayIpc());
    ipc->path_ = path;
    ipc->commands_ = connectTo(path);
    ipc->events_ = connectTo(path);
    // Both connections are needed. If just one opened, the destructor closes it as ipc goes out of
    // scope.
    if (ipc->commands_ < 0 || ipc->events_ < 0) {
        return nullptr;
    }
    ::fcntl(ipc->events_, F_SETFL, ::fcntl(ipc->events_, F_GETFL) | O_NONBLOCK);
    return ipc;
}

SwayIpc::~SwayIpc() {
    if (commands_ >= 0) {
        ::close(commands_);
    }
    if (events_ >= 0) {
        ::close(events_);
    }
}

void SwayIpc::reconnectCommands() {
    if (commands_ >= 0) {
        ::close(commands_);
    }
    // On failure this leaves -1, and the next request tries to connect once more.
    commands_ = connectTo(path_);
}

std::optional<nlohmann::json> SwayIpc::request(std::uint32_t type, std::string_view payload) {
    if (commands_ < 0) {
        reconnectCommands();
    }
    // A request that could not be sent whole is not sent again; the caller gets no answer, and the
    // new connection is for its next request.
    if (commands_ < 0 || !writeAll(commands_, message(type, payload))) {
        reconnectCommands();
        return std::nullopt;
    }
    // One deadline covers the whole answer, however many reads it takes: each poll gets only the
    // time left.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    std::string buffer;
    for (;;) {
        bool bad = false;
        if (auto m = takeMessage(buffer, &bad)) {
            if (!buffer.empty()) {
                // More than one answer to one question: the stream is not
                // in step with our requests any more.
                reconnectCommands();
            }
            // With exceptions turned off, text that is no JSON gives a discarded value instead of
            // a throw.
            nlohmann::json answer = nlohmann::json::parse(m->second, nullptr, false);
            if (answer.is_discarded()) {
                return std::nullopt;
            }
            return answer;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{commands_, POLLIN, 0};
        // The check on left comes before poll, since a negative timeout would make poll wait
        // without end.
        if (bad || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            // The answer may still come, or half of it came: whatever this
            // connection brings later belongs to no request of ours.
            reconnectCommands();
            return std::nullopt;
        }
        char chunk[4096];
        ssize_t n = ::read(commands_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            reconnectCommands();
            return std::nullopt;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

bool SwayIpc::run(std::string_view commands) {
    auto answer = request(kRunCommand, commands);
    if (!answer || !answer->is_array()) {
        return false;
    }
    for (const auto& result : *answer) {
        // A result without a success field counts as failed.
        if (!result.is_object() || !result.value("success", false)) {
            return false;
        }
    }
    return true;
}

bool SwayIpc::subscribe(const nlohmann::json& events) {
    // The answer comes on the event connection, first of all it sends.
    if (!writeAll(events_, message(kSubscribe, events.dump()))) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    for (;;) {
        bool bad = false;
        // Only the answer is taken off; events that arrived right behind it stay in eventBuffer_
        // for readEvents.
        if (auto m = takeMessage(eventBuffer_, &bad)) {
            nlohmann::json answer = nlohmann::json::parse(m->second, nullptr, false);
            return m->first == kSubscribe && answer.is_object() && answer.value("success", false);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{events_, POLLIN, 0};
        if (bad || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char chunk[4096];
        ssize_t n = ::read(events_, chunk, sizeof chunk);
        // The event connection does not block, so a read that finds nothing gives EAGAIN and the
        // loop goes back to poll until the deadline.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            return false;
        }
        if (n > 0) {
            eventBuffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
}

bool SwayIpc::readEvents(const std::function<void(std::uint32_t, const nlohmann::json&)>& onEvent) {
    for (;;) {
        char chunk[4096];
        ssize_t n = ::read(events_, chunk, sizeof chunk);
        if (n > 0) {
            eventBuffer_.append(chunk, static_cast<std::size_t>(n));
            // Reads on until the socket is empty, so that one call hands on everything that has
            // arrived.
            continue;
        }
        if (n == 0) {
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        }
        return false;
    }
    for (;;) {
        bool bad = false;
        auto m = takeMessage(eventBuffer_, &bad);
        if (bad) {
            return false;
        }
        if (!m) {
            // What is left is at most the beginning of a message; it waits in eventBuffer_ for the
            // next call.
            return true;
        }
        nlohmann::json payload = nlohmann::json::parse(m->second, nullptr, false);
        // A payload that is no JSON is dropped alone: its length was known, so the messages after
        // it can still be read.
        if (!payload.is_discarded()) {
            onEvent(m->first, payload);
        }
    }
}

}  // namespace pm::presenter::wayland
