/*
 * Starts HKL and helper programs on a private X server and drives their windows through a separate
 * X client. SetUp must succeed before any helper runs, since they all go through the server or the
 * client.
 */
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
    // Stops SetUp here when there is no server, before its display is asked for.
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
    // The key press names no window, so the box has to be active first.
    ASSERT_TRUE(becomesActive(box));
    client_->key("Return");
}

bool HklOnX11::becomesActive(::Window w, std::chrono::milliseconds timeout) {
    return client_->waitUntil([&] { return client_->activeWindow() == w; }, timeout);
}

bool HklOnX11::hooked(::Window hkl, ::Window from) {
    if (!becomesActive(hkl)) {
        return false;
    }
    // Waiting for the grab before activating the other window ensures that HKL's start is over and
    // its hot key is taken.
    if (!client_->waitUntil([&] { return client_->grabbedByAnother("ctrl+shift+k"); }, 10s)) {
        return false;
    }
    client_->activate(from);
    return becomesActive(from);
}

}  // namespace hklx11
