// The real program HKL on screens other than one plain monitor: two RandR
// monitors side by side (made with xrandr --setmonitor), with and without a
// window manager, and a HiDPI session (Xft.dpi: 192, set with xrdb).
#include <gtest/gtest.h>
// After gtest, which has a type of its own named None.
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "hklonx11.h"

namespace {

using namespace std::chrono_literals;
using hklx11::ProgramFolder;

class Screens : public ::testing::Test {
  protected:
    void start(bool windowManager, const std::string& screen) {
        server_ = xtest::XServer::start({windowManager, screen});
        ASSERT_TRUE(server_);
        client_ = std::make_unique<xtest::Client>(server_->display());
    }
    void run(const std::vector<std::string>& argv) {
        pid_t pid = server_->spawn(argv);
        ASSERT_EQ(server_->waitExit(pid, 5s), std::optional<int>(0)) << argv.front();
    }
    // Two monitors of 1024 x 768 side by side, the left one the primary.
    void twoMonitors() {
        run({"xrandr", "--setmonitor", "*Left", "1024/270x768/203+0+0", "screen"});
        run({"xrandr", "--setmonitor", "Right", "1024/270x768/203+1024+0", "none"});
    }
    // A top-level window of HKL's with this title, managed or a child of the
    // root where no manager runs.
    ::Window windowTitled(const std::string& title) {
        ::Window found = None;
        client_->waitUntil(
            [&] {
                ::Window root = None;
                ::Window parent = None;
                ::Window* children = nullptr;
                unsigned count = 0;
                if (XQueryTree(client_->display(), client_->root(), &root, &parent, &children, &count) == 0) {
                    return false;
                }
                std::vector<::Window> candidates(children, children + count);
                XFree(children);
                for (::Window w : client_->clientList()) {
                    candidates.push_back(w);
                }
                for (::Window w : candidates) {
                    if (client_->title(w) == title) {
                        found = w;
                        return true;
                    }
                }
                return false;
            },
            10s);
        return found;
    }
    // Waits until the window is mapped and shows where it will stay.
    xtest::Client::Geometry settled(::Window w) {
        xtest::Client::Geometry g{};
        client_->waitUntil([&] {
            XWindowAttributes a{};
            XGetWindowAttributes(client_->display(), w, &a);
            auto now = client_->geometry(w);
            bool same = now.x == g.x && now.y == g.y && now.width == g.width && now.height == g.height;
            g = now;
            if (!same || a.map_state != IsViewable) {
                std::this_thread::sleep_for(50ms);
                return false;
            }
            return true;
        });
        return g;
    }
    static bool within(const xtest::Client::Geometry& g, int left, int right) {
        return g.x >= left && g.x + g.width <= right && g.y >= 0 && g.y + g.height <= 768;
    }

    std::unique_ptr<xtest::XServer> server_;
    std::unique_ptr<xtest::Client> client_;
};

class TwoMonitors : public Screens, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        start(GetParam(), "2048x768x24");
        twoMonitors();
    }
};

TEST_P(TwoMonitors, AWindowStoredOnAMonitorThatIsGoneComesUpWhollyOnThePrimary) {
    ProgramFolder folder;
    // Stored on a third monitor to the right, unplugged since.
    const std::string stored = "HKL\tWinSwp\t2500 300 300 189 normal\n";
    std::ofstream(folder.config() / "windowpos", std::ios::binary) << stored;
    hklx11::startHkl(*server_, folder);
    ::Window hkl = windowTitled("Quintelbarrow");
    ASSERT_NE(hkl, None);
    auto g = settled(hkl);
    EXPECT_TRUE(within(g, 0, 1024)) << g.x << "," << g.y << " " << g.width << "x" << g.height;
    EXPECT_EQ(g.width, 300);
    std::ifstream in(folder.config() / "windowpos", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), stored);
}

TEST_P(TwoMonitors, TheEntryDialogOpensCentredOnTheMainWindowsMonitor) {
    ProgramFolder folder;
    std::ofstream(folder.config() / "windowpos", std::ios::binary)
        << "HKL\tWinSwp\t1300 300 300 189 normal\n";
    hklx11::startHkl(*server_, folder);
    ::Window hkl = windowTitled("Quintelbarrow");
    ASSERT_NE(hkl, None);
    auto main = settled(hkl);
    ASSERT_TRUE(within(main, 1024, 2048));
    // Where no manager gives it the focus, the keys go where the pointer is.
    ::Display* d = client_->display();
    XTestFakeMotionEvent(d, DefaultScreen(d), main.x + main.width / 2, main.y + main.height / 2, CurrentTime);
    ASSERT_TRUE(client_->waitUntil([&] {
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == hkl || focus == PointerRoot;
    }));
    client_->key("alt+f");
    client_->key("n");
    ::Window dialog = windowTitled("Quintelbarrow - New Entry...");
    ASSERT_NE(dialog, None);
    auto g = settled(dialog);
    EXPECT_TRUE(within(g, 1024, 2048)) << g.x << "," << g.y << " " << g.width << "x" << g.height;
    EXPECT_NEAR(g.x + g.width / 2, 1024 + 512, 2);
}

INSTANTIATE_TEST_SUITE_P(Managers, TwoMonitors, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "openbox" : "none"; });

// Xft.dpi: 192 on a screen of 2048 x 1536: the desktop's 96-dpi pixels
// twice as large.
class HiDpi : public Screens {
  protected:
    void SetUp() override {
        start(true, "2048x1536x24");
        char name[] = "/tmp/hkl-xrdb-XXXXXX";
        int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        std::ofstream(name) << "Xft.dpi: 192\n";
        run({"xrdb", "-nocpp", "-merge", name});
        ::unlink(name);
    }
    void click(int x, int y) {
        ::Display* d = client_->display();
        XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
        XTestFakeButtonEvent(d, Button1, True, CurrentTime);
        XTestFakeButtonEvent(d, Button1, False, CurrentTime);
        XSync(d, False);
    }
};

TEST_F(HiDpi, TheWindowIsTwiceAsLargeAndADoubleClickOnARowStartsThatRowsEntry) {
    ProgramFolder folder;
    hklx11::startHkl(*server_, folder);
    ::Window hkl = windowTitled("Quintelbarrow");
    ASSERT_NE(hkl, None);
    auto g = settled(hkl);
    // The first start's placement, 300 x 189 at 256, 256 of a 1024 x 768
    // screen, in X's pixels.
    EXPECT_EQ(g.width, 600);
    EXPECT_EQ(g.height, 378);
    EXPECT_EQ(g.x, 512);
    // The third row, "Gamma": below the border (4), the title bar (18) and
    // the menu bar (18), rows of 16.
    const int x = g.x + 2 * 150;
    const int y = g.y + 2 * (40 + 2 * 16 + 8);
    click(x, y);
    click(x, y);
    EXPECT_NE(windowTitled("Gamma"), None);
}

}  // namespace
