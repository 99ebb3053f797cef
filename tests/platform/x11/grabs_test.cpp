// The system-wide grab of every Ctrl+Shift key on a real X server: all or
// nothing, and out of the way of the modifier keys.
#include <gtest/gtest.h>

#include "presenter/x11/grabs.h"

#include <X11/Xproto.h>
#include <X11/keysym.h>

#include "presenter/x11/connection.h"
#include "xserver.h"

namespace {

using pm::presenter::x11::Connection;
using pm::presenter::x11::ErrorTrap;
using pm::presenter::x11::KeyGrabs;

// Each Connection is a separate X client, which matters because the server refuses a key grab only
// when a different client already holds that key and modifier combination.
class Grabs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a window manager, no key bindings of one can hold combinations and upset the
        // counts of refusals.
        server = xtest::XServer::start({.windowManager = false});
        ASSERT_TRUE(server);
        ours = Connection::open(server->display().c_str());
        other = Connection::open(server->display().c_str());
        ASSERT_TRUE(ours && other);
    }

    // How many of the given combinations another client is refused.
    int refusedTo(Connection& c, KeySym sym, const std::vector<unsigned>& masks) {
        // A refused grab arrives as a BadAccess error, and Xlib's default error handler would end
        // the test process.
        ErrorTrap trap(c.display());
        KeyCode code = XKeysymToKeycode(c.display(), sym);
        for (unsigned m : masks) {
            XGrabKey(c.display(), code, m, c.root(), False, GrabModeAsync, GrabModeAsync);
        }
        // XGrabKey waits for no reply, so the errors are complete only once the server has worked
        // through all the requests.
        trap.sync();
        int refused = trap.errors(X_GrabKey, BadAccess);
        // Ungrabbing affects only this client's own grabs: the combinations that were granted are
        // given back, and the refused ones stay with their holder. The probe can therefore be
        // repeated.
        for (unsigned m : masks) {
            XUngrabKey(c.display(), code, m, c.root());
        }
        trap.sync();
        return refused;
    }

    // Declared first, so destroyed last: both connections close before their server goes away.
    std::unique_ptr<xtest::XServer> server;
    std::unique_ptr<Connection> ours;
    std::unique_ptr<Connection> other;
};

TEST_F(Grabs, TakeEveryCtrlShiftKeyWithAndWithoutAltAndTheLocks) {
    KeyGrabs grabs(ours->display(), ours->root());
    ASSERT_TRUE(grabs.grab());
    const unsigned numLock = pm::presenter::x11::numLockMask(ours->display());
    EXPECT_NE(numLock, 0u);
    const unsigned cs = ControlMask | ShiftMask;
    std::vector<unsigned> expected;
    // Two Alt states times four lock states give eight masks. Alt is the outer loop, so the first
    // four lack it, and the comparison with masks() depends on that order.
    for (unsigned alt : {0u, unsigned{Mod1Mask}}) {
        for (unsigned lock : {0u, unsigned{LockMask}, numLock, LockMask | numLock}) {
            expected.push_back(cs | alt | lock);
        }
    }
    EXPECT_EQ(grabs.masks(), expected);
    for (KeySym sym : {XK_c, XK_k, XK_F1, XK_1, XK_space}) {
        EXPECT_EQ(refusedTo(*other, sym, expected), 8) << XKeysymToString(sym);
    }
    // Ctrl+Shift alone, and other modifiers, stay free.
    EXPECT_EQ(refusedTo(*other, XK_c, {ControlMask, ShiftMask, ControlMask | Mod1Mask}), 0);
    // The modifier keys themselves are not grabbed.
    for (KeySym sym : {XK_Control_L, XK_Shift_L, XK_Alt_L, XK_Caps_Lock, XK_Num_Lock}) {
        // Zero refusals mean that the probing client was granted all eight combinations on that
        // key.
        EXPECT_EQ(refusedTo(*other, sym, expected), 0) << XKeysymToString(sym);
    }
    grabs.release();
    EXPECT_EQ(refusedTo(*other, XK_c, expected), 0);
}

TEST_F(Grabs, FailAndHoldNothingWhenAnotherInstanceHoldsThem) {
    KeyGrabs first(other->display(), other->root());
    ASSERT_TRUE(first.grab());
    KeyGrabs second(ours->display(), ours->root());
    EXPECT_FALSE(second.grab());
    EXPECT_FALSE(second.active());
    // The first is unharmed: it still holds every combination.
    auto third = Connection::open(server->display().c_str());
    // A third client has to ask, since a client is not refused what it holds itself, and the
    // probe's ungrabbing through the first one's connection would drop its grabs.
    EXPECT_EQ(refusedTo(*third, XK_d, first.masks()), 8);
}

TEST_F(Grabs, FailAndReleaseWhatWasTakenWhenAnotherClientHoldsOneCombination) {
    // As a hot-key daemon holds Ctrl+Shift+C with the lock variants but not Alt.
    const unsigned numLock = pm::presenter::x11::numLockMask(ours->display());
    const unsigned cs = ControlMask | ShiftMask;
    const std::vector<unsigned> daemonMasks = {cs, cs | LockMask, cs | numLock, cs | LockMask | numLock};
    KeyCode c = XKeysymToKeycode(other->display(), XK_c);
    for (unsigned m : daemonMasks) {
        XGrabKey(other->display(), c, m, other->root(), False, GrabModeAsync, GrabModeAsync);
    }
    // Requests on different connections have no fixed order, so these grabs must be at the server
    // before ours are tried.
    XSync(other->display(), False);

    KeyGrabs grabs(ours->display(), ours->root());
    EXPECT_FALSE(grabs.grab());
    auto third = Connection::open(server->display().c_str());
    std::vector<unsigned> all = daemonMasks;
    for (unsigned m : daemonMasks) {
        all.push_back(m | Mod1Mask);
    }
    // Nobody else grabbed D, so a refusal here could come only from our failed attempt.
    EXPECT_EQ(refusedTo(*third, XK_d, all), 0) << "a grab of ours was left behind";
    EXPECT_EQ(refusedTo(*third, XK_c, daemonMasks), 4) << "the daemon's grab is its own";
}

TEST_F(Grabs, FollowAChangeOfTheKeyMap) {
    KeyGrabs grabs(ours->display(), ours->root());
    ASSERT_TRUE(grabs.grab());
    const int before = grabs.keyCount();
    // Make one more key a modifier (Scroll Lock's key on Mod5): it leaves the grab.
    ::Display* d = other->display();
    KeyCode scroll = XKeysymToKeycode(d, XK_Scroll_Lock);
    // Zero means that no key carries the symbol, and as a key code in a grab it would stand for
    // AnyKey.
    ASSERT_NE(scroll, 0);
    XModifierKeymap* map = XGetModifierMapping(d);
    // The insertion may return a different, larger map, so the result replaces the old pointer and
    // is the one freed.
    map = XInsertModifiermapEntry(map, scroll, Mod5MapIndex);
    ASSERT_EQ(XSetModifierMapping(d, map), MappingSuccess);
    XFreeModifiermap(map);
    XSync(d, False);
    ASSERT_TRUE(grabs.refresh());
    // Exactly one key code became a modifier, so the count drops by one.
    EXPECT_EQ(grabs.keyCount(), before - 1);
    const unsigned cs = ControlMask | ShiftMask;
    EXPECT_EQ(refusedTo(*other, XK_Scroll_Lock, {cs}), 0);
    EXPECT_EQ(refusedTo(*other, XK_c, {cs}), 1);
}

}  // namespace
