// The program's windows on X as a user sees them: the main window, the entry
// dialog and a message box, reached with keys typed through XTEST, are X
// windows with the program's titles, sizes and positions, and the screen
// shows there the pixels of the same window on the headless desktop, run
// from the same profile with the same keys on a screen of the same size.
#include <algorithm>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>

// gtest before X's headers, whose macros would clash with its names.
#include "golden.h"
#include "hklonx11.h"
#include "scriptrun.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// Found beside the geometry they compare and print, as gtest looks for them.
namespace xtest {

static bool operator==(const Client::Geometry& a, const Client::Geometry& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

static std::ostream& operator<<(std::ostream& os, const Client::Geometry& g) {
    return os << g.width << "x" << g.height << " at " << g.x << "," << g.y;
}

}  // namespace xtest

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hklx11::HklOnX11;
using hklx11::ProgramFolder;
using xtest::Client;

// The platform's store of window positions, in the configuration folder.
constexpr const char* kWindowStore = "windowpos";

// The headless run's picture of a window and where its frame stands there,
// converted to X's way of counting (from the upper left, y down).
struct Headless {
    pm::driver::Image image;
    Client::Geometry at{};
    // A push button of the window, within it, when one was asked for.
    std::optional<Client::Geometry> button;
};

class HklLooks : public HklOnX11 {
  protected:
    void SetUp() override {
        HklOnX11::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ::Display* d = client_->display();
        screenWidth_ = DisplayWidth(d, DefaultScreen(d));
        screenHeight_ = DisplayHeight(d, DefaultScreen(d));
    }

    // Runs HKL headless on a screen of the X server's size, types the keys
    // and takes the window with this title as it shows there, with the
    // window list that says where it stands. The window store of storeFrom
    // (a folder) is the headless run's, when given; the window's button
    // with the text buttonText is found too.
    ::testing::AssertionResult runHeadless(const std::vector<std::string>& keys, const std::string& title,
                                           Headless& out, const fs::path& storeFrom = {},
                                           const std::string& buttonText = {}) {
        ProgramFolder folder;
        if (!storeFrom.empty()) {
            fs::copy_file(storeFrom / kWindowStore, folder.config() / kWindowStore);
        }
        std::string script = "expect window \"Quintelbarrow\" active\n";
        for (const std::string& k : keys) {
            script += "press " + k + "\n";
        }
        const std::string quoted = "\"" + title + "\"";
        script += "expect window " + quoted +
                  " active\ndump \"windows.txt\"\nsnapshot \"window.png\" window " + quoted + "\n";
        testsupport::RunResult run = testsupport::runScripted(
            {folder.program(),
             script,
             {{"PMLINUX_CONFIG_HOME", folder.config().string()},
              {"PMLINUX_SCREEN", std::to_string(screenWidth_) + "x" + std::to_string(screenHeight_)},
              {"LIBPATH", ""}},
             {},
             false,
             {}});
        if (run.status != 0) {
            return ::testing::AssertionFailure() << "the headless run ended with " << run.status << ":\n"
                                                 << run.err;
        }
        if (!pm::driver::readPng((folder.folder() / "window.png").string(), out.image)) {
            return ::testing::AssertionFailure() << "the headless run wrote no picture";
        }
        std::istringstream windows(testsupport::readFile(folder.folder() / "windows.txt"));
        // A frame's line, and its children's below it until the next frame:
        // lower left corners (a child's within its parent) and sizes.
        const std::regex frame(R"re(^  frame "(.*)" at (-?\d+),(-?\d+) size (\d+)x(\d+))re");
        const std::regex button(R"re(^    button "(.*)" id \d+ at (-?\d+),(-?\d+) size (\d+)x(\d+))re");
        bool inFrame = false;
        for (std::string line; std::getline(windows, line);) {
            std::smatch m;
            if (std::regex_search(line, m, frame)) {
                inFrame = m[1] == title;
                if (inFrame) {
                    // The platform counts up from the lower left corner of
                    // the screen, X down from the upper left.
                    const int cy = std::stoi(m[5]);
                    out.at = Client::Geometry{std::stoi(m[2]), screenHeight_ - (std::stoi(m[3]) + cy),
                                              std::stoi(m[4]), cy};
                }
            } else if (inFrame && !buttonText.empty() && std::regex_search(line, m, button) &&
                       m[1] == buttonText) {
                const int cy = std::stoi(m[5]);
                out.button = Client::Geometry{std::stoi(m[2]), out.at.height - (std::stoi(m[3]) + cy),
                                              std::stoi(m[4]), cy};
            }
        }
        if (out.at.width > 0 && (buttonText.empty() || out.button)) {
            return ::testing::AssertionSuccess();
        }
        if (out.at.width > 0) {
            return ::testing::AssertionFailure()
                   << "the headless frame " << quoted << " has no button \"" << buttonText << "\"";
        }
        return ::testing::AssertionFailure() << "the headless window list has no frame " << quoted;
    }

    // Waits for the window to stand at this place with this size, and says
    // where it stands when it does not.
    ::testing::AssertionResult standsAt(::Window w, const Client::Geometry& expected) {
        Client::Geometry seen{};
        client_->waitUntil([&] {
            seen = client_->geometry(w);
            return seen == expected;
        });
        if (seen == expected) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the window is " << seen << ", not " << expected;
    }

    // The screen where the window stands shows the headless picture of it:
    // our own frame with nothing of the manager's around it, on top.
    void looksAsHeadless(::Window w, const Headless& headless, const std::string& name) {
        ASSERT_TRUE(standsAt(w, headless.at));
        // Undecorated: whatever the manager puts around the window is no
        // larger than the window, so nothing of the manager's shows beside
        // our frame and nothing shifts it.
        EXPECT_EQ(client_->geometry(outermost(w)), headless.at);
        // Painting and showing follow the mapping: the pixels settle soon after.
        pm::driver::Image shown;
        client_->waitUntil([&] {
            shown = screenArea(headless.at);
            return shown.width == headless.image.width && shown.height == headless.image.height &&
                   shown.pixels == headless.image.pixels;
        });
        EXPECT_TRUE(testsupport::matchesImage(shown, headless.image, "x11_" + name,
                                              "the headless picture of the window"));
    }

    // The size hints of a window the program placed say where it stands,
    // for a manager that places a new window by them.
    ::testing::AssertionResult hintsSay(::Window w, const Client::Geometry& expected) {
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(client_->display(), w, &hints, &supplied) == 0) {
            return ::testing::AssertionFailure() << "the window has no size hints";
        }
        const Client::Geometry said{hints.x, hints.y, hints.width, hints.height};
        if (!(hints.flags & USPosition) || !(said == expected)) {
            return ::testing::AssertionFailure()
                   << "the size hints say " << said << " (flags " << hints.flags << "), not " << expected;
        }
        return ::testing::AssertionSuccess();
    }

    // What the screen shows in an area (root coordinates, y down), as
    // 0x00RRGGBB from the top row: what a user sees there, whatever window
    // it belongs to.
    pm::driver::Image screenArea(const Client::Geometry& area) {
        ::Display* d = client_->display();
        pm::driver::Image out;
        if (area.width <= 0 || area.height <= 0) {
            return out;
        }
        XImage* image = XGetImage(d, client_->root(), area.x, area.y, static_cast<unsigned>(area.width),
                                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return out;
        }
        Visual* visual = DefaultVisual(d, DefaultScreen(d));
        auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
            if (mask == 0) {
                return 0;
            }
            const int shift = __builtin_ctzl(mask);
            const unsigned long max = mask >> shift;
            return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
        };
        out.width = area.width;
        out.height = area.height;
        out.pixels.resize(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out.pixels[static_cast<size_t>(y) * static_cast<size_t>(area.width) +
                           static_cast<size_t>(x)] = (channel(p, visual->red_mask) << 16) |
                                                     (channel(p, visual->green_mask) << 8) |
                                                     channel(p, visual->blue_mask);
            }
        }
        XDestroyImage(image);
        return out;
    }

    // The child of the root that holds the window: the manager's frame
    // around it when it reparents, else the window itself.
    ::Window outermost(::Window w) {
        ::Display* d = client_->display();
        for (;;) {
            ::Window root = None;
            ::Window parent = None;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) {
                return None;
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == root) {
                return w;
            }
            w = parent;
        }
    }

    // A click of the first button, as the mouse makes one.
    void click(int x, int y) {
        ::Display* d = client_->display();
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(d, Button1, True, CurrentTime);
        XTestFakeButtonEvent(d, Button1, False, CurrentTime);
        XSync(d, False);
    }

    bool isGone(::Window w) {
        return client_->waitUntil([&] {
            std::vector<::Window> all = client_->clientList();
            return std::find(all.begin(), all.end(), w) == all.end();
        });
    }

    // What the window manager's close button sends.
    void closeAsTheManagerDoes(::Window w) {
        ::Display* d = client_->display();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
    }

    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

struct Case {
    const char* name;
    const char* title;
    // The same keys, once as the script names them and once as XTEST types them.
    std::vector<std::string> scriptKeys;
    std::vector<std::string> xKeys;
    // A button that closes the window, clicked where the screen shows it.
    std::string closeButton;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"main_window", "Quintelbarrow", {}, {}, {}},
    {"entry_dialog", "Quintelbarrow - New Entry...", {"Alt+F", "n"}, {"alt+f", "n"}, "~Cancel"},
    {"message_box", "Quintelbarrow - Notice", {"Alt+F", "s"}, {"alt+f", "s"}, "~Ok"},
};

class HklWindowLooks : public HklLooks, public ::testing::WithParamInterface<Case> {};

TEST_P(HklWindowLooks, IsWhereAndAsTheHeadlessDesktopShowsIt) {
    const Case& c = GetParam();
    Headless headless;
    ASSERT_TRUE(runHeadless(c.scriptKeys, c.title, headless, {}, c.closeButton));

    ProgramFolder folder;
    pid_t pid = startHkl(folder);
    ::Window main = windowOf(pid, "Quintelbarrow");
    ASSERT_NE(main, None) << "no main window";
    ASSERT_TRUE(becomesActive(main));
    // Typed at once, as a quick hand does: each key goes to the window that
    // the one before opened.
    for (const std::string& k : c.xKeys) {
        client_->key(k);
    }
    ::Window w = windowOf(pid, c.title);
    ASSERT_NE(w, None) << "no window \"" << c.title << "\"";
    ASSERT_TRUE(becomesActive(w));
    EXPECT_EQ(client_->wmName(w), c.title);
    EXPECT_TRUE(hintsSay(w, headless.at));
    looksAsHeadless(w, headless, c.name);
    if (HasFatalFailure() || c.closeButton.empty()) {
        return;
    }
    // The desktop puts the window where the screen shows it: a click on the
    // button lands on it, and the window closes.
    const Client::Geometry& b = *headless.button;
    click(headless.at.x + b.x + b.width / 2, headless.at.y + b.y + b.height / 2);
    EXPECT_TRUE(isGone(w)) << "the click missed " << c.closeButton;
    EXPECT_TRUE(becomesActive(main));
}

INSTANTIATE_TEST_SUITE_P(Windows, HklWindowLooks, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(HklLooks, MovedAndSizedByTheManagerItRedrawsAndComesBackThere) {
    // Where the user will put it, and the platform's record of that (lower
    // left corner, size) as the headless desktop is given it.
    const Client::Geometry moved{100, 50, 420, 260};
    const std::string record =
        "HKL\tWinSwp\t100 " + std::to_string(screenHeight_ - (moved.y + moved.height)) + " 420 260 normal\n";
    testsupport::TempFolder stored;
    testsupport::writeFile(stored.path() / kWindowStore, record);
    Headless headless;
    ASSERT_TRUE(runHeadless({}, "Quintelbarrow", headless, stored.path()));
    ASSERT_EQ(headless.at, moved);

    ProgramFolder folder;
    pid_t first = startHkl(folder);
    ::Window main = windowOf(first, "Quintelbarrow");
    ASSERT_NE(main, None) << "no main window";
    ASSERT_TRUE(becomesActive(main));
    // As a user's drag of the frame ends: the manager moves and sizes the
    // window, and the program hears of it only from the server. It lays
    // itself out and draws anew at the new size.
    XMoveResizeWindow(client_->display(), main, moved.x, moved.y, static_cast<unsigned>(moved.width),
                      static_cast<unsigned>(moved.height));
    XFlush(client_->display());
    looksAsHeadless(main, headless, "main_window_sized");
    closeAsTheManagerDoes(main);
    ASSERT_EQ(server_->waitExit(first, 5s), std::optional<int>(0));
    EXPECT_EQ(testsupport::readFile(folder.config() / kWindowStore), record);

    // The next start puts it there again.
    pid_t second = startHkl(folder);
    main = windowOf(second, "Quintelbarrow");
    ASSERT_NE(main, None) << "no main window the second time";
    ASSERT_TRUE(becomesActive(main));
    EXPECT_TRUE(hintsSay(main, moved));
    looksAsHeadless(main, headless, "main_window_restored");
}

}  // namespace
