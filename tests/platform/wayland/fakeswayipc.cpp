/*
 * Listens on a UNIX socket in a temporary folder and answers each framed request with what the
 * handler returns. The acceptor thread starts one thread per connection, which gathers bytes until
 * a request is whole, records its payload and sends the reply at once, late or in two parts.
 * Handlers for different connections can run at the same time. The stop pipe ends all the threads:
 * its one byte is never read, so it stays readable for every poll.
 */
#include "fakeswayipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace swaytest {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// 6 bytes of magic, then 4 of length and 4 of type: 14.
constexpr std::size_t kHeader = sizeof kMagic + 8;

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the test.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Waits for the stop pipe or the descriptor; false when told to stop.
bool waitFor(int fd, int stop, int timeoutMs = -1) {
    // poll ignores a negative descriptor, so fd -1 makes this a plain delay that the stop pipe can
    // cut short. A timeout counts as true.
    pollfd p[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    ::poll(p, 2, timeoutMs);
    return (p[1].revents & POLLIN) == 0;
}

}  // namespace

FakeSwayIpc::FakeSwayIpc(Handler handler) : handler_(std::move(handler)) {
    char tmpl[] = "/tmp/fakesway-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    path_ = dir_ / "ipc.sock";
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    ::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listen_, 8);
    if (::pipe2(stop_, O_CLOEXEC) != 0) {
        std::abort();
    }
    // Started last, since the thread uses listen_ and stop_ at once.
    acceptor_ = std::thread([this] { accept(); });
}

FakeSwayIpc::~FakeSwayIpc() {
    (void)::write(stop_[1], "x", 1);
    // The acceptor goes first: after that connections_ cannot grow while it is walked. Descriptors
    // are closed only when no thread uses them.
    acceptor_.join();
    for (std::thread& t : connections_) {
        t.join();
    }
    for (int fd : fds_) {
        ::close(fd);
    }
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
    std::filesystem::remove_all(dir_);
}

std::vector<std::string> FakeSwayIpc::payloads() const {
    std::lock_guard lock(mutex_);
    return payloads_;
}

void FakeSwayIpc::accept() {
    int count = 0;
    while (waitFor(listen_, stop_[0])) {
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        fds_.push_back(fd);
        connections_.emplace_back([this, fd, n = count++] { serve(fd, n); });
    }
}

void FakeSwayIpc::serve(int fd, int connection) {
    std::string buffer;
    int request = 0;
    while (waitFor(fd, stop_[0])) {
        char chunk[4096];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            return;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        // One read may bring several requests or a piece of one; what is left over waits in buffer
        // for the next read.
        while (buffer.size() >= kHeader) {
            std::uint32_t length = 0;
            std::uint32_t type = 0;
            std::memcpy(&length, buffer.data() + sizeof kMagic, 4);
            std::memcpy(&type, buffer.data() + sizeof kMagic + 4, 4);
            // A payload of 5 bytes needs 19 in the buffer.
            if (buffer.size() < kHeader + length) {
                break;
            }
            std::string payload = buffer.substr(kHeader, length);
            buffer.erase(0, kHeader + length);
            {
                std::lock_guard lock(mutex_);
                payloads_.push_back(payload);
            }
            // Called without the mutex, so a handler may itself call payloads(), which already
            // includes this request.
            const Reply reply = handler_(connection, request++, type, payload);
            std::string out(kMagic, sizeof kMagic);
            const auto size = static_cast<std::uint32_t>(reply.json.size());
            out.append(reinterpret_cast<const char*>(&size), 4);
            out.append(reinterpret_cast<const char*>(&type), 4);
            out += reply.json;
            // With split and 10 bytes of JSON, 14 + 5 = 19 bytes go out before the delay; without
            // split, 0, so the whole reply follows it.
            const std::size_t first = reply.split ? kHeader + reply.json.size() / 2 : 0;
            if (first > 0 && !sendAll(fd, out.data(), first)) {
                return;
            }
            // A late answer is late, but not later than the test's end.
            if (reply.delay.count() > 0 && !waitFor(-1, stop_[0], static_cast<int>(reply.delay.count()))) {
                return;
            }
            if (!sendAll(fd, out.data() + first, out.size() - first)) {
                return;
            }
        }
    }
}

}  // namespace swaytest
