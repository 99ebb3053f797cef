/*
 * Brings up one desktop inside the test process on a private X server and gives tests ways to wait
 * on it. startDesktop fills the static members that the other helpers share, so it has to succeed
 * before they are used. Waiting goes through pumpUntil, which dispatches queued messages between
 * checks, and each lookup takes a fresh snapshot from switchList.
 */
#include "x11desktop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xtest {

// Statics of one file are destroyed in reverse order, so client_ closes its connection while the
// server still runs. With the server gone first, XCloseDisplay could hit an I/O error, on which
// Xlib exits the process.
std::unique_ptr<XServer> X11Desktop::server_;
std::unique_ptr<Client> X11Desktop::client_;
HAB X11Desktop::hab_ = NULLHANDLE;
HMQ X11Desktop::hmq_ = NULLHANDLE;

void X11Desktop::startDesktop(XServer::Options options) {
    // A later suite finds the server running and returns here, so its options have no effect.
    if (server_) {
        return;
    }
    server_ = XServer::start(options);
    ASSERT_TRUE(server_) << "no X server for the test";
    client_ = std::make_unique<Client>(server_->display());
    ::setenv("DISPLAY", server_->display().c_str(), 1);
    ::setenv("PMLINUX_PRESENTER", "x11", 1);
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_NE(hmq_, NULLHANDLE);
}

void X11Desktop::TearDownTestSuite() {
    // The desktop stays for the process; its server goes at exit with the
    // fixture's objects. Programs that a test started end with the server.
}

bool X11Desktop::pumpUntil(const std::function<bool()>& f, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        QMSG q{};
        while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
            WinDispatchMsg(hab_, &q);
        }
        // The check comes after the queue is drained and before the deadline test, so even a zero
        // timeout gives f one call.
        if (f()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        DosSleep(5);  // the presenter keeps handling X events meanwhile
    }
}

std::vector<SwitchItem> X11Desktop::switchList() {
    // Without a buffer the call returns the number of entries, which sizes the buffer for the
    // second call.
    ULONG count = WinQuerySwitchList(hab_, nullptr, 0);
    std::vector<SwitchItem> out;
    if (count == 0) {
        return out;
    }
    ULONG size = sizeof(SWBLOCK) + count * sizeof(SWENTRY);
    std::vector<unsigned char> buffer(size);
    auto* block = reinterpret_cast<PSWBLOCK>(buffer.data());
    ULONG n = WinQuerySwitchList(hab_, block, size);
    for (ULONG i = 0; i < n; ++i) {
        const SWENTRY& e = block->aswentry[i];
        out.push_back({e.hswitch, e.swctl.hwnd, e.swctl.idProcess, e.swctl.szSwtitle});
    }
    return out;
}

bool X11Desktop::hasItem(const std::string& title) {
    for (const SwitchItem& item : switchList()) {
        if (item.title == title) {
            return true;
        }
    }
    return false;
}

std::string X11Desktop::describeSwitchList() {
    std::string out =
        "(the manager lists " + std::to_string(client_->clientList().size()) + " windows) the switch list:";
    for (const SwitchItem& item : switchList()) {
        out += "\n  \"";
        // unsigned char keeps a byte such as 0x81 from being sign-extended: it prints as \x81, not
        // as \xFFFFFF81.
        for (unsigned char c : item.title) {
            if (c >= 0x20 && c < 0x7F) {
                out.push_back(static_cast<char>(c));
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        out += "\" pid " + std::to_string(item.pid);
    }
    return out;
}

std::optional<SwitchItem> X11Desktop::waitForItem(const std::string& title,
                                                  std::chrono::milliseconds timeout) {
    return waitForItemOf(0, title, timeout);
}

std::optional<SwitchItem> X11Desktop::waitForItemOf(pid_t pid, const std::string& title,
                                                    std::chrono::milliseconds timeout) {
    std::optional<SwitchItem> found;
    pumpUntil(
        [&] {
            for (const SwitchItem& item : switchList()) {
                // A pid of 0 accepts an item of any process, which is how waitForItem uses this.
                if (item.title == title && (pid == 0 || item.pid == static_cast<PID>(pid))) {
                    found = item;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

}  // namespace xtest
