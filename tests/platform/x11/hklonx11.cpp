/*
 * Builds a throwaway HKL installation under /tmp and runs it against a test X server. SetUp starts
 * the server and connects the client through which the other methods watch windows and send keys.
 * startHkl launches the copy inside a ProgramFolder, whose destructor deletes the files, so the
 * folder should outlive the process.
 */
#include "hklonx11.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace hklx11 {

namespace fs = std::filesystem;

namespace {

// The length is written as passed, not computed from the title: "Alph" comes with 4, "Gamma" with
// 5.
std::string entry(const std::string& program, const std::string& parameters, const std::string& title,
                  int length, char key) {
    return "Filename: " + program + "\r\nDirectory: NULL\r\nParameters: " + parameters +
           "\r\nSwitch_List_Text: " + title + "\r\nList_Box_Text: " + title +
           "\r\nSwitch_List_Length: " + std::to_string(length) + "\r\nSession_Type: 3\r\nHot_Key: " + key +
           "\r\n";
}

}  // namespace

const std::string kProfile = "HKL BEGIN PROFILE\r\n" + entry("/bin/false", "NULL", "Alph", 4, 'A') + "\r\n" +
                             entry("/usr/bin/xterm", "-title Gamma", "Gamma", 5, 'G') + "HKL END PROFILE\r\n";

ProgramFolder::ProgramFolder() {
    char name[] = "/tmp/hkl-x11-XXXXXX";
    root_ = ::mkdtemp(name);
    fs::create_directories(root_ / "program");
    fs::create_directories(root_ / "config");
    fs::copy_file(HKL_FILE, program());
    fs::create_symlink(PM_LIBRARY_FILE, folder() / fs::path(PM_LIBRARY_FILE).filename());
    fs::create_symlink(HKLHOOK_FILE, folder() / "hklhook.so");
    // The temporary stream closes at the end of this statement, so the profile is on disk before
    // HKL can start.
    std::ofstream(folder() / "HKL.DAT", std::ios::binary) << kProfile;
}

ProgramFolder::~ProgramFolder() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void HklOnX11::SetUp() {
    server_ = xtest::XServer::start();
    ASSERT_TRUE(server_);
    client_ = std::make_unique<xtest::Client>(server_->display());
}

pid_t HklOnX11::startHkl(const ProgramFolder& folder) {
    return server_->spawn({folder.program().string()}, {"PMLINUX_CONFIG_HOME=" + folder.config().string(),
                                                        "LIBPATH=", "PMLINUX_PRESENTER="});
}

::Window HklOnX11::windowOf(pid_t pid, const std::string& title, std::chrono::milliseconds timeout) {
    ::Window found = None;
    // On timeout the result is ignored and found stays None; a pid of 0 accepts a matching title
    // from any process.
    client_->waitUntil(
        [&] {
            for (::Window w : client_->clientList()) {
                if (client_->title(w) == title && (pid == 0 || client_->pidOf(w) == pid)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

::Window HklOnX11::xterm(const std::string& title) {
    pid_t pid = server_->spawn({"xterm", "-title", title});
    return windowOf(pid, title);
}

void HklOnX11::answer(pid_t pid, const std::string& title) {
    ::Window box = windowOf(pid, title);
    ASSERT_NE(box, None) << "no message \"" << title << "\"";
    // Return goes to whichever window has the focus, so the box must be active first.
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
    // Another client's grab on Ctrl+Shift+K shows that the keys are taken; only then does the
    // focus move to the other window.
    if (!client_->waitUntil([&] { return client_->grabbedByAnother("ctrl+shift+k"); }, 10s)) {
        return false;
    }
    client_->activate(from);
    return becomesActive(from);
}

}  // namespace hklx11
