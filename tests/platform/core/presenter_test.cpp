// The presenter as the core's driver: a stub presenter that writes down every
// call shows that each kind of change to a window reaches it exactly once,
// that changes reported by the presenter are not sent back, and that a post
// from another thread wakes a presenter that polls the queue's descriptor.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/hostwindow.h"
#include "core/input.h"
#include "core/program_start.h"
#include "core/queue.h"
#include "presenter/presenter.h"
#include "testdesktop.h"

namespace {

// Turns each call from the core into one line of text in calls_. Tests compare the whole list, so
// a surplus call, a missing one and a wrong order all fail. It carries nothing out itself: window
// state that changes in a test was changed by the core.
class StubPresenter : public pm::presenter::Presenter {
  public:
    // Names the windows in the log; unnamed ones show as their handle.
    void name(HWND hwnd, const std::string& n) { names_[hwnd] = n; }
    // Empties the log as it hands it out, so each check sees only the calls since the one before.
    std::vector<std::string> take() { return std::exchange(calls_, {}); }

    // Makes installSystemHook answer false, as when another program holds the keys.
    bool refuseSystemHook = false;
    // Set when poll reports the queue's descriptor, not when a message was already waiting. It
    // stays set until a test clears it.
    bool wokenByDescriptor = false;
    bool logInvalidation = false;

    // The clock stands still at 0, and sleep returns at once.
    ULONG now() const override { return 0; }
    void sleep(ULONG) override {}
    // The order closes a gap. A post between the drain and the look is found in the queue, and one
    // after the look makes the descriptor readable for poll. Draining after the look could swallow
    // the wake for a message just posted, and poll would then sit out its time.
    void waitForInput(pm::core::MessageQueue& queue, std::optional<ULONG>) override {
        // As a presenter waits: drain, look at the queue, and only then poll.
        queue.drainWake();
        if (!queue.empty()) {
            return;
        }
        pollfd fd{queue.wakeFd(), POLLIN, 0};
        // The caller's timeout is not used. Five seconds bound the wait, so a lost wake shows as a
        // flag left false and not as a wait without end.
        if (poll(&fd, 1, 5000) == 1 && (fd.revents & POLLIN)) {
            wokenByDescriptor = true;
        }
    }
    void pump() override { ++pumps; }

    void windowCreated(HWND hwnd) override { log("created " + n(hwnd)); }
    void windowDestroyed(HWND hwnd) override { log("destroyed " + n(hwnd)); }
    // Logs which flags took effect and the window in front, not the coordinates: "pos A move size
    // behind top". Tests that need numbers query the window.
    void windowPosChanged(HWND hwnd, const SWP& swp) override {
        log("pos " + n(hwnd) + flags(swp.fl) + " behind " + n(swp.hwndInsertBehind));
    }
    void windowTextChanged(HWND hwnd, std::string_view utf8) override {
        log("text " + n(hwnd) + " " + std::string(utf8));
    }
    void windowIconChanged(HWND hwnd, HMODULE hmod, ULONG id) override {
        log("icon " + n(hwnd) + " of module " + std::to_string(hmod) + " " + std::to_string(id));
    }
    void activeChanged(HWND from, HWND to) override { log("active " + n(from) + " -> " + n(to)); }
    void focusChanged(HWND from, HWND to) override { log("focus " + n(from) + " -> " + n(to)); }
    void captureChanged(HWND hwnd) override { log("capture " + n(hwnd)); }
    void invalidated(HWND hwnd, const RECTL& r) override {
        if (!logInvalidation) {
            return;  // most tests are about other calls
        }
        // Left, bottom, right, top, in the window's own coordinates.
        log("invalid " + n(hwnd) + " " + std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "," +
            std::to_string(r.xRight) + "," + std::to_string(r.yTop));
    }
    // Answers that the host agreed but leaves the window as it is, so a test can tell a request
    // from its effect.
    bool minimizeHostWindow(HWND host) override {
        log("minimize host " + n(host));
        return true;
    }
    void programStarted(const pm::core::StartedProgram& started) override {
        log("started " + started.program);
    }
    // The request is logged before it is answered, so a refused one shows too.
    bool installSystemHook() override {
        log("install hook");
        return !refuseSystemHook;
    }
    void releaseSystemHook() override { log("release hook"); }
    bool activateHostWindow(HWND host) override {
        log("activate host " + n(host));
        return true;
    }
    bool restoreHostWindow(HWND host) override {
        log("restore host " + n(host));
        return true;
    }
    // The character is cut to one byte, which is enough for the plain letters used here. A release
    // differs from a press only by KC_KEYUP.
    void replayKey(HWND host, const pm::core::KeyEvent& key) override {
        log("replay " + n(host) + " " + std::string(1, static_cast<char>(key.ch)) +
            ((key.flags & KC_KEYUP) ? " up" : " down"));
    }

    // Counted and kept out of the log, where it would turn up among the calls that the tests
    // compare.
    int pumps = 0;

  private:
    // NULLHANDLE and HWND_TOP are tested first because they stand for places and not for windows
    // with a name. A window without a name shows as eight hex digits.
    std::string n(HWND hwnd) const {
        if (hwnd == NULLHANDLE) {
            return "0";
        }
        if (hwnd == HWND_TOP) {
            return "top";
        }
        auto it = names_.find(hwnd);
        if (it != names_.end()) {
            return it->second;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08x", hwnd);
        return buf;
    }
    // The table's order, not the order of the bits, fixes the text: SWP_SIZE | SWP_MOVE gives "
    // move size". A bit that is not in the table leaves no trace in the log.
    static std::string flags(ULONG fl) {
        static const std::pair<ULONG, const char*> kNames[] = {
            {SWP_MOVE, " move"},         {SWP_SIZE, " size"},       {SWP_ZORDER, " zorder"},
            {SWP_SHOW, " show"},         {SWP_HIDE, " hide"},       {SWP_MINIMIZE, " minimize"},
            {SWP_MAXIMIZE, " maximize"}, {SWP_RESTORE, " restore"}, {SWP_ACTIVATE, " activate"},
        };
        std::string s;
        for (auto [bit, name] : kNames) {
            if (fl & bit) {
                s += name;
            }
        }
        return s;
    }
    void log(std::string call) { calls_.push_back(std::move(call)); }

    // Names outlast take() and the window itself, so a destruction can still be logged as
    // "destroyed A".
    std::map<HWND, std::string> names_;
    std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

// TRUE from an input hook means that the message has been dealt with and goes no further; FALSE,
// as below, lets it pass.
BOOL EXPENTRY consumeEverything(HAB, PQMSG) {
    return TRUE;
}

BOOL EXPENTRY passEverything(HAB, PQMSG) {
    return FALSE;
}

// Puts the stub in the place of the running presenter for one test and keeps the former one in
// saved.
class PresenterCallsTest : public testsupport::DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        auto owned = std::make_unique<StubPresenter>();
        // The raw pointer is taken before ownership moves to the driver; after the move, owned is
        // empty.
        stub = owned.get();
        saved = pm::driver::replacePresenter(std::move(owned));
    }
    void TearDown() override {
        // The desktop is cleared while the stub is still in place, so the calls about the test's
        // own windows go to it and not to the former presenter. That one must be back before the
        // base class takes the desktop down. The stub pointer is dead after the exchange.
        pm::driver::resetDesktop();
        pm::driver::replacePresenter(std::move(saved));
        DesktopTest::TearDown();
    }
    // The window gets its name only after it exists, so its creation is logged under the bare
    // handle. That line is thrown away here, together with whatever else was in the log, and the
    // test starts from an empty one.
    HWND topLevel(const std::string& name, ULONG style, LONG cx = 100, LONG cy = 80) {
        HWND hwnd = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", style, 0, 0, cx, cy, NULLHANDLE, HWND_TOP, 0,
                                    nullptr, nullptr);
        stub->name(hwnd, name);
        stub->take();
        return hwnd;
    }

    // Borrowed: the driver owns the stub from SetUp to TearDown.
    StubPresenter* stub = nullptr;
    std::unique_ptr<pm::presenter::Presenter> saved;
};

// The steps build on one another, so their order matters: "show again" is silent only because
// "show" came before it.
TEST_F(PresenterCallsTest, EveryPlacementChangeReachesThePresenterOnceWithTheFlagsThatTookEffect) {
    // B is made first and A on top of it. Without B, sending A to the bottom would change nothing.
    HWND other = topLevel("B", WS_VISIBLE);
    HWND a = topLevel("A", 0);
    struct Step {
        const char* what;
        ULONG fl;
        LONG x, y, cx, cy;
        HWND behind;
        Calls expected;
    };
    // fl is what the program asks for, expected what took effect. Restoring from maximized is
    // asked with SWP_RESTORE alone and reported with move and size as well, since the window goes
    // back to its old place. A request that changes nothing gives an empty list.
    const Step steps[] = {
        {"move", SWP_MOVE, 10, 20, 0, 0, NULLHANDLE, {"pos A move behind top"}},
        {"the same move again", SWP_MOVE, 10, 20, 0, 0, NULLHANDLE, {}},
        {"size", SWP_SIZE, 0, 0, 200, 150, NULLHANDLE, {"pos A size behind top"}},
        {"move and size", SWP_MOVE | SWP_SIZE, 5, 5, 210, 160, NULLHANDLE, {"pos A move size behind top"}},
        {"a position without SWP_MOVE", SWP_SIZE, 99, 99, 210, 160, NULLHANDLE, {}},
        {"to the bottom", SWP_ZORDER, 0, 0, 0, 0, HWND_BOTTOM, {"pos A zorder behind B"}},
        {"to the top", SWP_ZORDER, 0, 0, 0, 0, HWND_TOP, {"pos A zorder behind top"}},
        {"show", SWP_SHOW, 0, 0, 0, 0, NULLHANDLE, {"pos A show behind top"}},
        {"show again", SWP_SHOW, 0, 0, 0, 0, NULLHANDLE, {}},
        {"minimize", SWP_MINIMIZE, 0, 0, 0, 0, NULLHANDLE, {"pos A minimize behind top"}},
        {"restore", SWP_RESTORE, 0, 0, 0, 0, NULLHANDLE, {"pos A restore behind top"}},
        {"maximize", SWP_MAXIMIZE, 0, 0, 0, 0, NULLHANDLE, {"pos A move size maximize behind top"}},
        {"restore from maximized",
         SWP_RESTORE,
         0,
         0,
         0,
         0,
         NULLHANDLE,
         {"pos A move size restore behind top"}},
        {"hide", SWP_HIDE, 0, 0, 0, 0, NULLHANDLE, {"pos A hide behind top"}},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(WinSetWindowPos(a, step.behind, step.x, step.y, step.cx, step.cy, step.fl)) << step.what;
        EXPECT_EQ(stub->take(), step.expected) << step.what;
    }
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(a, &swp));
    // 5 and 210 come from the step "move and size". The 99 given without SWP_MOVE was ignored, and
    // the restore brought back the place from before maximizing.
    EXPECT_EQ(swp.x, 5);
    EXPECT_EQ(swp.cx, 210);
    (void)other;
}

// The style bit is another way to show or hide a window; its other bits
// change nothing that the presenter shows.
TEST_F(PresenterCallsTest, AWindowShownOrHiddenByItsStyleBitIsToldLikeOneShownByPlacement) {
    HWND a = topLevel("A", WS_VISIBLE);
    // Value 0 under the mask WS_VISIBLE clears that bit and leaves the rest of the style alone.
    ASSERT_TRUE(WinSetWindowBits(a, QWL_STYLE, 0, WS_VISIBLE));
    EXPECT_EQ(stub->take(), Calls{"pos A hide behind top"});
    ASSERT_TRUE(WinSetWindowBits(a, QWL_STYLE, SS_TEXT, SS_TEXT));
    EXPECT_EQ(stub->take(), Calls{});
    // This call replaces the whole style word, so the old bits are read and put back with
    // WS_VISIBLE added.
    ASSERT_TRUE(WinSetWindowULong(a, QWL_STYLE, WinQueryWindowULong(a, QWL_STYLE) | WS_VISIBLE));
    EXPECT_EQ(stub->take(), Calls{"pos A show behind top"});
    EXPECT_TRUE(WinIsWindowVisible(a));
}

TEST_F(PresenterCallsTest, CreationTextFocusActivationCaptureAndDestructionEachReachItOnce) {
    HWND a = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 0, 0, 100, 80, NULLHANDLE, HWND_TOP, 0,
                             nullptr, nullptr);
    ASSERT_NE(a, NULLHANDLE);
    stub->name(a, "A");
    Calls created = stub->take();
    ASSERT_EQ(created.size(), 1u);  // its handle had no name yet
    // rfind from position 0 can match only at the start, so this asks whether the line begins with
    // "created ".
    EXPECT_EQ(created[0].rfind("created ", 0), 0u);

    HWND child =
        WinCreateWindow(a, WC_STATIC, "", WS_VISIBLE, 0, 0, 10, 10, a, HWND_TOP, 7, nullptr, nullptr);
    stub->name(child, "child");
    WinSetWindowPos(child, NULLHANDLE, 3, 3, 20, 20, SWP_MOVE | SWP_SIZE);
    WinSetWindowText(child, "inside");
    EXPECT_EQ(stub->take(), Calls{}) << "children are the core's own business";

    // The window keeps code page 850; the presenter hears UTF-8.
    WinSetWindowText(a, "M\x81ller");
    // Byte 0x81 is the u umlaut in code page 850 and C3 BC in UTF-8. Both escapes end at the l,
    // which is no hex digit.
    EXPECT_EQ(stub->take(), Calls{"text A M\xC3\xBCller"});

    WinSetFocus(HWND_DESKTOP, child);
    // Focus on a child activates the top-level window around it. The focus is told first, then the
    // activation.
    EXPECT_EQ(stub->take(), (Calls{"focus 0 -> child", "active 0 -> A"}));

    HWND b = topLevel("B", WS_VISIBLE);
    WinSetActiveWindow(HWND_DESKTOP, a);
    EXPECT_EQ(stub->take(), Calls{}) << "already active";
    WinSetFocus(HWND_DESKTOP, b);
    // B was created visible and on top, yet A stayed active until the focus moved.
    EXPECT_EQ(stub->take(), (Calls{"focus child -> B", "active A -> B"}));
    WinSetWindowPos(a, NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE);
    // Activating A gives the focus back to the child that had it last, and lifts A over B, hence
    // the third line.
    EXPECT_EQ(stub->take(), (Calls{"focus B -> child", "active B -> A", "pos A zorder behind top"}));

    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, child));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), child);
    WinSetCapture(HWND_DESKTOP, child);
    // One line for two calls: capturing again with the same window changes nothing.
    EXPECT_EQ(stub->take(), Calls{"capture child"});

    // Destroying the active window hands focus and activation on, releases
    // the capture, and tells the presenter once.
    WinDestroyWindow(a);
    // Focus and activation go to B first, B rises to the top, the capture held by the child is
    // released, and only then is A reported gone. The child's own end is not told.
    EXPECT_EQ(stub->take(), (Calls{"focus child -> B", "active A -> B", "pos B zorder behind top",
                                   "capture 0", "destroyed A"}));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(PresenterCallsTest, AFrameWithAnIconTellsTheIcon) {
    ULONG fl = FCF_TITLEBAR | FCF_ICON;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "Title", 0, 7, 42, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    Calls calls = stub->take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind("created ", 0), 0u);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("icon", 0) == 0; }),
              1);
    // The frame has no name in the log, so its line holds a handle that the test cannot spell out.
    // Only the last 15 characters, the length of " of module 7 42", are compared, which also needs
    // the icon to be the last call.
    EXPECT_EQ(calls.back().substr(calls.back().size() - 15), " of module 7 42") << "the module it came from";
}

TEST_F(PresenterCallsTest, AnInvalidatedRectangleReachesItOnceForEachWindowItCovers) {
    HWND a = topLevel("A", WS_VISIBLE, 100, 80);
    HWND child =
        WinCreateWindow(a, WC_STATIC, "x", WS_VISIBLE, 10, 10, 20, 20, a, HWND_TOP, 7, nullptr, nullptr);
    stub->name(child, "child");
    WinUpdateWindow(a);  // whatever creation left to paint
    stub->take();
    stub->logInvalidation = true;

    // The rectangle is clipped to the window and handed down to the child
    // beneath it, in each window's own coordinates.
    RECTL r{0, 0, 40, 200};
    ASSERT_TRUE(WinInvalidateRect(a, &r, TRUE));
    // A is 80 tall, so the top falls from 200 to 80. The child stands at 10, 10, so 10 is taken
    // off each edge: -10, -10, 30, 70. The result is not cut to the child's own 20 x 20.
    EXPECT_EQ(stub->take(), (Calls{"invalid A 0,0,40,80", "invalid child -10,-10,30,70"}));
    WinUpdateWindow(a);
    EXPECT_EQ(stub->take(), Calls{}) << "painting invalidates nothing more";

    // A window that does not show has nothing to paint.
    WinShowWindow(a, FALSE);
    // Drops the line about hiding, so that the next check is about the invalidation alone.
    stub->take();
    WinInvalidateRect(a, nullptr, TRUE);
    EXPECT_EQ(stub->take(), Calls{});
}

TEST_F(PresenterCallsTest, AProgramMinimisesAndRestoresAHostWindowThroughTheHost) {
    HWND host = pm::driver::createHostWindow("Editor");
    stub->name(host, "Editor");
    stub->take();
    WinSetWindowPos(host, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_EQ(stub->take(), Calls{"minimize host Editor"});
    // The restore is passed on although the stub never minimized anything.
    WinSetWindowPos(host, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(stub->take(), Calls{"restore host Editor"});
    WinSetWindowPos(host, NULLHANDLE, 5, 5, 50, 50, SWP_MOVE | SWP_SIZE);
    EXPECT_EQ(stub->take(), Calls{}) << "where another application's window stands is not ours to say";
}

TEST_F(PresenterCallsTest, AStartedProgramIsToldOnce) {
    STARTDATA sd{};
    // The structure is zeroed and Length set, so the fields not named here count as unset.
    sd.Length = sizeof sd;
    // PgmName is a pointer to non-const characters, so the literal needs the cast.
    sd.PgmName = const_cast<PSZ>("/bin/true");
    sd.SessionType = SSF_TYPE_DEFAULT;
    sd.FgBg = SSF_FGBG_BACK;
    ULONG session = 0;
    PID pid = 0;
    ASSERT_EQ(DosStartSession(&sd, &session, &pid), NO_ERROR);
    EXPECT_EQ(stub->take(), Calls{"started /bin/true"});
}

TEST_F(PresenterCallsTest, TheSystemHookIsTakenByTheFirstHookAndGivenBackByTheLast) {
    auto set = [&](PFNINPUTHOOK hook) {
        return WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hook), 0);
    };
    auto release = [&](PFNINPUTHOOK hook) {
        return WinReleaseHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(hook), 0);
    };
    ASSERT_TRUE(set(passEverything));
    EXPECT_EQ(stub->take(), Calls{"install hook"});
    ASSERT_TRUE(set(consumeEverything));
    ASSERT_TRUE(release(passEverything));
    // One hook was added and one released, but at no moment was there none, so the keys stay
    // taken.
    EXPECT_EQ(stub->take(), Calls{});
    ASSERT_TRUE(release(consumeEverything));
    EXPECT_EQ(stub->take(), Calls{"release hook"});
    EXPECT_TRUE(release(consumeEverything)) << "nothing left to release is no failure";
    EXPECT_EQ(stub->take(), Calls{}) << "the keys were given back once";

    // A hook of a module that is not loaded is refused after the keys were
    // taken for it: they are given back.
    EXPECT_FALSE(WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(passEverything), 0x7E570BAD));
    // The keys are taken before the module is checked, so a refusal has to undo that.
    EXPECT_EQ(stub->take(), (Calls{"install hook", "release hook"}));

    // Another program holds the keys: the hook is not set, and keys pass.
    stub->refuseSystemHook = true;
    EXPECT_FALSE(set(consumeEverything));
    EXPECT_EQ(stub->take(), Calls{"install hook"});
    HWND host = pm::driver::createHostWindow("Editor");
    stub->name(host, "Editor");
    // Keys go to the active window, so the host has to be active before the key is pressed.
    pm::driver::activateHostWindow(host);
    pm::driver::pressChar('k');
    // Had the refused hook been kept, it would have consumed the press and the "down" line would
    // be missing.
    EXPECT_EQ(stub->take(), (Calls{"replay Editor k down", "replay Editor k up"}));
}

TEST_F(PresenterCallsTest, KeysForAHostWindowAreReplayedUnlessAHookConsumesThePress) {
    HWND host = pm::driver::createHostWindow("Editor");
    stub->name(host, "Editor");
    ASSERT_TRUE(pm::driver::activateHostWindow(host));
    // Covers the creation as well as the activation: neither is logged, not even a "created" line.
    EXPECT_EQ(stub->take(), Calls{}) << "what the host did is not told back";
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), host);

    pm::core::KeyEvent down = {KC_CHAR | KC_SCANCODE, 1, 0x25, 'k', 0};
    pm::core::KeyEvent up = down;
    up.flags |= KC_KEYUP;
    // The key is handed straight to the core, as a presenter does it, so that the verdict can be
    // checked beside the replay.
    EXPECT_EQ(pm::core::deliverKeyTo(host, down), pm::presenter::KeyVerdict::PassedOn);
    EXPECT_EQ(stub->take(), Calls{"replay Editor k down"});

    ASSERT_TRUE(WinSetHook(hab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(consumeEverything), 0));
    stub->take();
    EXPECT_EQ(pm::core::deliverKeyTo(host, down), pm::presenter::KeyVerdict::Consumed);
    EXPECT_EQ(stub->take(), Calls{});
    // The hook that consumes everything is still set, yet the release goes through. A host that
    // saw a press before the hook was set would otherwise be left with the key held down.
    EXPECT_EQ(pm::core::deliverKeyTo(host, up), pm::presenter::KeyVerdict::PassedOn);
    EXPECT_EQ(stub->take(), Calls{"replay Editor k up"});

    // A key for a window of ours is ours: queued for its thread, nothing
    // replayed, whatever the hooks will say when it is retrieved.
    HWND mine = topLevel("mine", WS_VISIBLE);
    // Consumed has a second meaning here: the core kept the key for its own window, and the caller
    // must not pass it on.
    EXPECT_EQ(pm::core::deliverKeyTo(mine, down), pm::presenter::KeyVerdict::Consumed);
    EXPECT_EQ(stub->take(), Calls{});
    QMSG qmsg;
    // PM_NOREMOVE only looks, so the key is found in the queue although the consuming hook is
    // still set.
    EXPECT_TRUE(WinPeekMsg(hab, &qmsg, mine, WM_CHAR, WM_CHAR, PM_NOREMOVE));

    // No window to take it: it goes on, and nothing is replayed.
    EXPECT_EQ(pm::core::deliverKeyTo(0x7fff0000, down), pm::presenter::KeyVerdict::PassedOn);
    EXPECT_EQ(stub->take(), Calls{});
}

TEST_F(PresenterCallsTest, SwitchingToAHostWindowAsksTheHostAndToOurFrameIsDoneByTheCore) {
    HWND host = pm::driver::createHostWindow("Editor");
    stub->name(host, "Editor");
    HSWITCH hswitch = WinQuerySwitchHandle(host, 0);
    ASSERT_NE(hswitch, NULLHANDLE);
    EXPECT_EQ(WinSwitchToProgram(hswitch), NO_ERROR);
    EXPECT_EQ(stub->take(), Calls{"activate host Editor"});
    // The core asks and waits to be told: the host becomes active only when the presenter reports
    // it.
    EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), host) << "the stub host did not activate it";

    ASSERT_TRUE(pm::driver::setHostWindowMinimized(host, true));
    EXPECT_EQ(WinSwitchToProgram(hswitch), NO_ERROR);
    // A minimized window is restored first and activated second.
    EXPECT_EQ(stub->take(), (Calls{"restore host Editor", "activate host Editor"}));

    // FCF_TASKLIST puts the frame on the switch list, where WinQuerySwitchHandle looks for it.
    ULONG fl = FCF_TITLEBAR | FCF_TASKLIST;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "Ours", 0, NULLHANDLE, 0, nullptr);
    stub->name(frame, "Ours");
    stub->take();
    EXPECT_EQ(WinSwitchToProgram(WinQuerySwitchHandle(frame, 0)), NO_ERROR);
    Calls calls = stub->take();
    // Only this line is counted, since activating a frame may log others besides. The 0 shows that
    // the host window never became active.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "active 0 -> Ours"), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.find("host") != std::string::npos; }),
              0);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

TEST_F(PresenterCallsTest, ChangesFromTheHostAreAppliedButNotToldBack) {
    HWND host = pm::driver::createHostWindow("Editor", false);
    stub->name(host, "Editor");
    EXPECT_EQ(stub->take(), Calls{});
    HSWITCH hswitch = WinQuerySwitchHandle(host, 0);
    SWCNTRL entry;

    ASSERT_TRUE(pm::driver::setHostWindowVisible(host, true));
    EXPECT_TRUE(WinIsWindowVisible(host));
    ASSERT_EQ(WinQuerySwitchEntry(hswitch, &entry), NO_ERROR);
    EXPECT_EQ(entry.uchVisibility, SWL_VISIBLE);

    // The host's title comes in UTF-8; the switch list has it in the
    // program's code page, the euro sign that it lacks as '?'.
    ASSERT_TRUE(pm::driver::setHostWindowTitle(host, "M\xC3\xBCller \xE2\x82\xAC"));
    ASSERT_EQ(WinQuerySwitchEntry(hswitch, &entry), NO_ERROR);
    EXPECT_STREQ(entry.szSwtitle, "M\x81ller ?");
    EXPECT_EQ(pm::driver::windowText(host), "M\x81ller ?");

    ASSERT_TRUE(pm::driver::activateHostWindow(host));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), host);
    ASSERT_TRUE(pm::driver::setHostWindowMinimized(host, true));
    EXPECT_TRUE(WinQueryWindowULong(host, QWL_STYLE) & WS_MINIMIZED);
    // Minimizing takes the activation away from the window that had it.
    EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), host);

    ASSERT_TRUE(pm::driver::setHostWindowVisible(host, false));
    ASSERT_EQ(WinQuerySwitchEntry(hswitch, &entry), NO_ERROR);
    EXPECT_EQ(entry.uchVisibility, SWL_INVISIBLE);

    ASSERT_TRUE(pm::driver::destroyHostWindow(host));
    EXPECT_FALSE(WinIsWindow(hab, host));
    // The entry leaves the switch list with its window, and the old handle is refused.
    EXPECT_NE(WinQuerySwitchEntry(hswitch, &entry), NO_ERROR);
    // The log has not been emptied since the window was made, so this one check covers showing,
    // retitling, activating, minimizing, hiding and destroying.
    EXPECT_EQ(stub->take(), Calls{});

    // Only host windows are the host's to change.
    HWND mine = topLevel("mine", WS_VISIBLE);
    EXPECT_FALSE(pm::driver::setHostWindowTitle(mine, "x"));
    EXPECT_FALSE(pm::driver::destroyHostWindow(mine));
    EXPECT_TRUE(WinIsWindow(hab, mine));

    // The user clicks into our window, then into a window the desktop does
    // not know: ours loses focus and activation, and nothing is told back.
    ASSERT_TRUE(pm::core::activateFromPresenter(mine));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), mine);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), mine);
    ASSERT_TRUE(pm::core::activateFromPresenter(NULLHANDLE));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(stub->take(), Calls{});
}

// A timeout of 0 asks for the state now and does not wait. POLLIN is checked as well because poll
// also returns for errors.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Needs no desktop: the queue stands alone, and the same thread posts and takes.
TEST(QueueWakeDescriptor, IsReadableFromTheFirstPostAfterADrainUntilTheNextDrain) {
    pm::core::MessageQueue queue(1, 1, std::this_thread::get_id());
    ASSERT_GE(queue.wakeFd(), 0);
    EXPECT_FALSE(readable(queue.wakeFd()));
    QMSG msg{};
    msg.msg = WM_USER;
    queue.post(msg);
    EXPECT_TRUE(readable(queue.wakeFd()));
    queue.post(msg);
    EXPECT_TRUE(readable(queue.wakeFd()));
    queue.drainWake();
    // One drain is enough for two posts: the descriptor says that something came, not how much.
    EXPECT_FALSE(readable(queue.wakeFd()));
    // Draining takes the readiness, not the messages.
    QMSG out;
    EXPECT_TRUE(queue.take(out, NULLHANDLE, 0, 0, true));
    EXPECT_TRUE(queue.take(out, NULLHANDLE, 0, 0, true));
    // Two messages were posted, so the third take finds none.
    EXPECT_FALSE(queue.take(out, NULLHANDLE, 0, 0, true));
    queue.drainWake();
    EXPECT_FALSE(readable(queue.wakeFd()));
    queue.post(msg);
    EXPECT_TRUE(readable(queue.wakeFd())) << "a post after a drain wakes again";
}

TEST_F(PresenterCallsTest, APostFromAnotherThreadWakesAPresenterPollingTheQueue) {
    HWND a = topLevel("A", 0);
    QMSG qmsg;
    // Round after round: each wait drains the descriptor, so each post must
    // make it readable again.
    for (ULONG round = 0; round < 3; ++round) {
        stub->wokenByDescriptor = false;
        // The thread sleeps 30 milliseconds so that WinGetMsg is already waiting when the message
        // comes. The round is captured by value and travels in mp1, which shows that each wait got
        // its own message.
        std::thread poster([a, round] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            WinPostMsg(a, WM_USER + 5, MPFROMLONG(round), nullptr);
        });
        // EXPECT and not ASSERT: leaving the test here with the thread not joined would end the
        // whole process.
        EXPECT_TRUE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0));
        poster.join();
        EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_USER + 5));
        EXPECT_EQ(LONGFROMMP(qmsg.mp1), round);
        // The message alone could have been found by looking at the queue; this shows that the
        // descriptor ended the wait.
        EXPECT_TRUE(stub->wokenByDescriptor) << "round " << round;
    }

    // Peeking gives the presenter its turn.
    int before = stub->pumps;
    WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE);
    // Exactly one turn for each peek, whether or not there was a message to fetch.
    EXPECT_EQ(stub->pumps, before + 1);
}

TEST_F(PresenterCallsTest, DriverCallsForTheHeadlessPresenterRefuseAnotherOneLoudly) {
    // Replacing the test's presenter behind its back would let the test
    // check nothing; the call ends the process and says why.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, which must die with this text on its error output.
    // The test's own process goes on to the next line.
    EXPECT_DEATH(pm::driver::advanceClock(10), "advanceClock needs the headless presenter");
    EXPECT_DEATH(pm::driver::hostKeys(NULLHANDLE), "hostKeys needs the headless presenter");
    EXPECT_DEATH(pm::driver::startedPrograms(), "startedPrograms needs the headless presenter");
    // What works any presenter still does.
    EXPECT_EQ(pm::driver::clock(), 0u);
    EXPECT_EQ(pm::driver::activeWindow(), NULLHANDLE);
}

}  // namespace
