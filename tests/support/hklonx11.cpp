#include "hklonx11.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace hklx11 {

namespace fs = std::filesystem;

const std::string kProfile = testsupport::profileText({
    {"/bin/false", "", "", "Alph", "Alph", 4, 3, 'A'},
    {"/usr/bin/xterm", "", "-title Gamma", "Gamma", "Gamma", 5, 3, 'G'},
});

pid_t startHkl(xtest::XServer& server, const testsupport::ProgramFolder& folder) {
    return server.spawn({folder.program().string()}, folder.environment());
}

void HklOnX11::SetUp() {
    server_ = xtest::XServer::start();
    ASSERT_TRUE(server_);
    client_ = std::make_unique<xtest::Client>(server_->display());
}

::Window HklOnX11::windowOf(pid_t pid, const std::string& title, std::chrono::milliseconds timeout) {
    return client_->windowOf(pid, title, timeout);
}

::Window HklOnX11::xterm(const std::string& title) {
    pid_t pid = server_->spawn({"xterm", "-title", title});
    return windowOf(pid, title);
}

void HklOnX11::answer(pid_t pid, const std::string& title) {
    ::Window box = windowOf(pid, title);
    ASSERT_NE(box, None) << "no message \"" << title << "\"";
    ASSERT_TRUE(becomesActive(box));
    client_->key("Return");
}

bool HklOnX11::becomesActive(::Window w, std::chrono::milliseconds timeout) {
    return client_->waitUntil([&] { return client_->activeWindow() == w; }, timeout);
}

bool HklOnX11::hooked(::Window hkl, ::Window from) {
    becomesActive(hkl);
    char name[] = "/tmp/hkl-ready-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    pid_t pid = server_->spawn({KEYLOG_PATH, "Readiness", name});
    ::Window ready = windowOf(pid, "Readiness");
    auto typedThere = [&] {
        std::ifstream in(name);
        int presses = 0;
        for (std::string l; std::getline(in, l);) {
            presses += l == "press k 0x5" ? 1 : 0;
        }
        return presses;
    };
    bool set = false;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (ready != None && !set && std::chrono::steady_clock::now() < until) {
        client_->activate(ready);
        if (!becomesActive(ready)) {
            continue;
        }
        const int before = typedThere();
        client_->key("ctrl+shift+k");
        client_->waitUntil([&] { return client_->activeWindow() == hkl || typedThere() > before; }, 30s);
        set = client_->activeWindow() == hkl;
    }
    server_->stop(pid);
    ::unlink(name);
    client_->activate(from);
    return set && becomesActive(from);
}

}  // namespace hklx11
