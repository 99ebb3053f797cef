// Switching to real programs' windows through the switch list, as pagers
// do: the window manager's active window becomes the target, from
// minimised and from another desktop too; without a manager, raised and
// focused. And the startup id that programs started here carry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "x11desktop.h"
// (After gtest: Xlib's macros clash with its names.)
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

class Switching : public xtest::X11Desktop {
  protected:
    // Starts an xterm with this title, and answers its X window and item.
    void TearDown() override {
        for (auto& [pid, hwnd] : programs_) {
            server().stop(pid);
            EXPECT_TRUE(pumpUntil([&] { return !WinIsWindow(hab(), hwnd); }));
        }
    }

    std::pair<::Window, xtest::SwitchItem> program(const std::string& title) {
        pid_t pid = server().spawn({"xterm", "-title", title});
        auto item = waitForItemOf(pid, title);
        EXPECT_TRUE(item) << describeSwitchList();
        programs_.emplace_back(pid, item ? item->hwnd : NULLHANDLE);
        ::Window w = None;
        client().waitUntil([&] {
            for (::Window c : client().clientList()) {
                if (client().title(c) == title && client().pidOf(c) == pid) {
                    w = c;
                }
            }
            return w != None;
        });
        EXPECT_NE(w, None);
        return {w, item.value_or(xtest::SwitchItem{})};
    }
    bool becomesActive(::Window w) {
        return pumpUntil([&] { return client().activeWindow() == w; }, 3s);
    }
    std::vector<std::pair<pid_t, HWND>> programs_;

    static bool minimized(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) != 0; }
};

TEST_F(Switching, ActivatesAnotherProgramsWindow) {
    auto [alpha, alphaItem] = program("Alpha");
    auto [beta, betaItem] = program("Beta");
    ASSERT_TRUE(becomesActive(beta));
    EXPECT_EQ(WinSwitchToProgram(alphaItem.hswitch), NO_ERROR);
    EXPECT_TRUE(becomesActive(alpha));
    // The desktop hears of it from the window manager.
    EXPECT_TRUE(pumpUntil([&] { return WinQueryActiveWindow(HWND_DESKTOP) == alphaItem.hwnd; }));
    EXPECT_EQ(WinSwitchToProgram(betaItem.hswitch), NO_ERROR);
    EXPECT_TRUE(becomesActive(beta));
}

TEST_F(Switching, BringsAMinimisedWindowBack) {
    auto [alpha, alphaItem] = program("Alpha");
    auto [beta, betaItem] = program("Beta");
    client().iconify(alpha);
    ASSERT_TRUE(pumpUntil([&] { return minimized(alphaItem.hwnd); })) << "the mirror follows WM_STATE";
    EXPECT_EQ(WinSwitchToProgram(alphaItem.hswitch), NO_ERROR);
    EXPECT_TRUE(becomesActive(alpha));
    EXPECT_FALSE(client().isIconic(alpha));
    EXPECT_TRUE(pumpUntil([&] { return !minimized(alphaItem.hwnd); }));
    (void)beta;
}

TEST_F(Switching, FetchesAWindowFromAnotherDesktop) {
    auto [alpha, alphaItem] = program("Alpha");
    auto [beta, betaItem] = program("Beta");
    client().moveToDesktop(alpha, 1);
    ASSERT_TRUE(client().waitUntil([&] { return client().desktopOf(alpha) == 1; }));
    ASSERT_EQ(client().currentDesktop(), 0);
    pumpUntil([] { return false; }, 100ms);  // the mirror hears of the move
    EXPECT_EQ(WinSwitchToProgram(alphaItem.hswitch), NO_ERROR);
    EXPECT_TRUE(becomesActive(alpha));
    EXPECT_EQ(client().currentDesktop(), 1);
    (void)beta;
}

// Without a window manager the desktop raises and focuses the window itself;
// one whose hints say it takes no input is raised and the focus stays.
TEST_F(Switching, WithoutAWindowManagerRaisesAndFocusesOrOnlyRaisesAWindowThatTakesNoInput) {
    server().stopWindowManager();
    ASSERT_TRUE(client().waitUntil([&] { return !client().windowManagerRunning(); }));
    ::Display* d = client().display();
    auto make = [&](const char* title, bool input) {
        ::Window w = XCreateSimpleWindow(d, client().root(), 10, 10, 200, 100, 0, 0, 0);
        XStoreName(d, w, title);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = input ? True : False;
        XSetWMHints(d, w, &hints);
        XMapWindow(d, w);
        return w;
    };
    const ::Window typist = make("Typist", true);
    const ::Window shown = make("Shown", false);
    const ::Window other = make("Other", true);
    XSync(d, False);
    auto typistItem = waitForItem("Typist");
    auto shownItem = waitForItem("Shown");
    ASSERT_TRUE(typistItem && shownItem) << describeSwitchList();
    auto focus = [&] {
        ::Window w = None;
        int revert = 0;
        XGetInputFocus(d, &w, &revert);
        return w;
    };
    // The frontmost of the three, from the root's stacking order.
    auto frontmost = [&] {
        ::Window rootReturn = None, parent = None, *children = nullptr;
        unsigned count = 0;
        ::Window front = None;
        if (XQueryTree(d, client().root(), &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                if (children[i] == typist || children[i] == shown || children[i] == other) {
                    front = children[i];
                }
            }
            XFree(children);
        }
        return front;
    };
    XRaiseWindow(d, other);
    XSetInputFocus(d, other, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    ASSERT_EQ(frontmost(), other);

    EXPECT_EQ(WinSwitchToProgram(typistItem->hswitch), NO_ERROR);
    EXPECT_TRUE(client().waitUntil([&] { return frontmost() == typist && focus() == typist; }))
        << "front " << frontmost() << " focus " << focus() << " typist " << typist;
    EXPECT_EQ(WinSwitchToProgram(shownItem->hswitch), NO_ERROR);
    EXPECT_TRUE(client().waitUntil([&] { return frontmost() == shown; }));
    EXPECT_EQ(focus(), typist);

    for (::Window w : {typist, shown, other}) {
        XDestroyWindow(d, w);
    }
    XSync(d, False);
    EXPECT_TRUE(server().startWindowManager());
}

// A program started here carries a startup id, so that the window manager
// lets its first window come up in front.
TEST_F(Switching, AProgramStartedOnThisDisplayCarriesAStartupId) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("hkl-startup-id-" + std::to_string(getpid()));
    std::filesystem::remove(out);
    setenv("ARGDUMP_OUT", out.c_str(), 1);
    STARTDATA sd{};
    sd.Length = STARTDATA_LENGTH_THROUGH_INITYSIZE;
    sd.Related = SSF_RELATED_INDEPENDENT;
    sd.FgBg = SSF_FGBG_BACK;
    sd.PgmName = const_cast<PSZ>(ARGDUMP_PATH);
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    sd.SessionType = SSF_TYPE_PM;
    ULONG session = 0;
    PID pid = 0;
    const APIRET rc = DosStartSession(&sd, &session, &pid);
    unsetenv("ARGDUMP_OUT");
    ASSERT_TRUE(rc == NO_ERROR || rc == ERROR_SMG_START_IN_BACKGROUND) << rc;
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(out); }));
    std::ifstream in(out);
    std::stringstream dump;
    dump << in.rdbuf();
    std::filesystem::remove(out);
    const std::string id = "env DESKTOP_STARTUP_ID=HKL" + std::to_string(getpid()) + "-";
    const size_t at = dump.str().find(id);
    ASSERT_NE(at, std::string::npos) << dump.str();
    const std::string line = dump.str().substr(at, dump.str().find('\n', at) - at);
    EXPECT_NE(line.find("_TIME"), std::string::npos) << line;
    EXPECT_EQ(dump.str().find("DESKTOP_STARTUP_ID", at + id.size()), std::string::npos) << "one id only";
}

TEST_F(Switching, AWindowThatWentMeanwhileIsAnOrdinaryFailure) {
    program("Alpha");
    pid_t gone = server().spawn({"xterm", "-title", "Gone"});
    auto item = waitForItem("Gone");
    ASSERT_TRUE(item);
    ::Window w = None;
    for (::Window c : client().clientList()) {
        if (client().pidOf(c) == gone) {
            w = c;
        }
    }
    ASSERT_NE(w, None);
    server().stop(gone);  // and the desktop has not looked since
    // The server destroys the window only once it has seen the client go,
    // which the manager's list shows; until then a switch would still work.
    ASSERT_TRUE(client().waitUntil([&] {
        auto list = client().clientList();
        return std::find(list.begin(), list.end(), w) == list.end();
    }));
    EXPECT_NE(WinSwitchToProgram(item->hswitch), NO_ERROR);
    // The program goes on: the item leaves, the others stay.
    EXPECT_TRUE(pumpUntil([] { return !hasItem("Gone"); }));
    EXPECT_TRUE(hasItem("Alpha"));
}

}  // namespace
