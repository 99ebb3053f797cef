// The system-wide grab of every Ctrl+Shift key on a real X server: all or
// nothing, and out of the way of the modifier keys.
#include <gtest/gtest.h>

#include "presenter/x11/grabs.h"

#include <X11/keysym.h>

#include <memory>

#include "core/hook_keys.h"
#include "presenter/x11/connection.h"
#include "presenter/x11/serverkeyboard.h"
#include "xserver.h"

namespace {

using pm::presenter::x11::Connection;
using pm::presenter::x11::ErrorTrap;
using pm::presenter::x11::KeyGrabs;

class Grabs : public ::testing::Test {
  protected:
    void SetUp() override {
        server = xtest::XServer::start({.windowManager = false});
        ASSERT_TRUE(server);
        ours = Connection::open(server->display().c_str());
        other = Connection::open(server->display().c_str());
        ASSERT_TRUE(ours && other);
        oursKeyboard = std::make_unique<pm::presenter::x11::ServerKeyboard>(ours->display());
    }

    // How many of the given combinations another client is refused.
    int refusedTo(Connection& c, KeySym sym, const std::vector<unsigned>& masks) {
        ErrorTrap trap(c.display());
        KeyCode code = XKeysymToKeycode(c.display(), sym);
        for (unsigned m : masks) {
            XGrabKey(c.display(), code, m, c.root(), False, GrabModeAsync, GrabModeAsync);
        }
        trap.sync();
        // Only the grabs are in the trap: each error is a refusal.
        int refused = trap.errors();
        for (unsigned m : masks) {
            XUngrabKey(c.display(), code, m, c.root());
        }
        trap.sync();
        return refused;
    }

    std::unique_ptr<xtest::XServer> server;
    std::unique_ptr<Connection> ours;
    std::unique_ptr<Connection> other;
    // Our connection's key map, as the presenter keeps it.
    std::unique_ptr<pm::presenter::x11::ServerKeyboard> oursKeyboard;
};

TEST_F(Grabs, TakeEveryCtrlShiftKeyWithAndWithoutAltAndTheLocks) {
    KeyGrabs grabs(ours->display(), ours->root(), *oursKeyboard);
    ASSERT_TRUE(grabs.grab());
    const unsigned numLock = pm::presenter::x11::numLockMask(ours->display());
    EXPECT_NE(numLock, 0u);
    const unsigned cs = ControlMask | ShiftMask;
    std::vector<unsigned> expected;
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
        EXPECT_EQ(refusedTo(*other, sym, expected), 0) << XKeysymToString(sym);
    }
    grabs.release();
    EXPECT_EQ(refusedTo(*other, XK_c, expected), 0);
}

TEST_F(Grabs, FailAndHoldNothingWhenAnotherInstanceHoldsThem) {
    pm::presenter::x11::ServerKeyboard otherKeyboard(other->display());
    KeyGrabs first(other->display(), other->root(), otherKeyboard);
    ASSERT_TRUE(first.grab());
    KeyGrabs second(ours->display(), ours->root(), *oursKeyboard);
    EXPECT_FALSE(second.grab());
    EXPECT_FALSE(second.active());
    // The first is unharmed: it still holds every combination.
    auto third = Connection::open(server->display().c_str());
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
    XSync(other->display(), False);

    KeyGrabs grabs(ours->display(), ours->root(), *oursKeyboard);
    EXPECT_FALSE(grabs.grab());
    auto third = Connection::open(server->display().c_str());
    std::vector<unsigned> all = daemonMasks;
    for (unsigned m : daemonMasks) {
        all.push_back(m | Mod1Mask);
    }
    EXPECT_EQ(refusedTo(*third, XK_d, all), 0) << "a grab of ours was left behind";
    EXPECT_EQ(refusedTo(*third, XK_c, daemonMasks), 4) << "the daemon's grab is its own";
}

TEST_F(Grabs, FollowAChangeOfTheKeyMap) {
    KeyGrabs grabs(ours->display(), ours->root(), *oursKeyboard);
    ASSERT_TRUE(grabs.grab());
    const int before = grabs.keyCount();
    // Make one more key a modifier (Scroll Lock's key on Mod5): it leaves the grab.
    ::Display* d = other->display();
    KeyCode scroll = XKeysymToKeycode(d, XK_Scroll_Lock);
    ASSERT_NE(scroll, 0);
    XModifierKeymap* map = XGetModifierMapping(d);
    map = XInsertModifiermapEntry(map, scroll, Mod5MapIndex);
    ASSERT_EQ(XSetModifierMapping(d, map), MappingSuccess);
    XFreeModifiermap(map);
    XSync(d, False);
    oursKeyboard->refresh();  // as the presenter does before the grabs
    ASSERT_TRUE(grabs.refresh().empty());
    EXPECT_EQ(grabs.keyCount(), before - 1);
    const unsigned cs = ControlMask | ShiftMask;
    EXPECT_EQ(refusedTo(*other, XK_Scroll_Lock, {cs}), 0);
    EXPECT_EQ(refusedTo(*other, XK_c, {cs}), 1);
}

// A listed set: its keys alone, without the freeze, since each is taken.
TEST_F(Grabs, AListedSetTakesItsKeysAlone) {
    KeyGrabs grabs(ours->display(), ours->root(), *oursKeyboard);
    EXPECT_TRUE(grabs.setKeys(pm::core::HookKeySet::listed("C")).empty());
    ASSERT_TRUE(grabs.grab());
    const unsigned cs = ControlMask | ShiftMask;
    const KeyCode c = XKeysymToKeycode(ours->display(), XK_c);
    EXPECT_EQ(grabs.keyCount(), 1);
    EXPECT_TRUE(grabs.holds(c, cs));
    EXPECT_FALSE(grabs.freezes(c, cs));
    EXPECT_EQ(refusedTo(*other, XK_c, grabs.masks()), 8);
    EXPECT_EQ(refusedTo(*other, XK_d, grabs.masks()), 0);
    // Back to every key, while held: every key again, frozen.
    EXPECT_TRUE(grabs.setKeys(pm::core::HookKeySet::all()).empty());
    EXPECT_TRUE(grabs.freezes(c, cs));
    EXPECT_EQ(refusedTo(*other, XK_d, grabs.masks()), 8);
}

// The key map changes while another client holds the combination that the
// set's key moved to: the rest holds, and the loss is named once.
TEST_F(Grabs, ARefreshKeepsWhatHoldsAndNamesWhatAnotherClientTookOnce) {
    KeyGrabs grabs(ours->display(), ours->root(), *oursKeyboard);
    grabs.setKeys(pm::core::HookKeySet::listed("CV"));
    ASSERT_TRUE(grabs.grab());
    ::Display* d = other->display();
    const KeyCode c = XKeysymToKeycode(d, XK_c);
    const KeyCode x = XKeysymToKeycode(d, XK_x);
    const unsigned cs = ControlMask | ShiftMask;
    const unsigned numLock = pm::presenter::x11::numLockMask(d);
    for (unsigned m : {cs, cs | LockMask, cs | numLock, cs | LockMask | numLock}) {
        XGrabKey(d, x, m, other->root(), False, GrabModeAsync, GrabModeAsync);
    }
    // C and X change places.
    int perCode = 0;
    KeySym* cSyms = XGetKeyboardMapping(d, c, 1, &perCode);
    KeySym* xSyms = XGetKeyboardMapping(d, x, 1, &perCode);
    XChangeKeyboardMapping(d, c, perCode, xSyms, 1);
    XChangeKeyboardMapping(d, x, perCode, cSyms, 1);
    XSync(d, False);
    // Our connection takes in the new map, as the presenter does.
    XSync(ours->display(), False);
    while (XPending(ours->display()) > 0) {
        XEvent e;
        XNextEvent(ours->display(), &e);
        if (e.type == MappingNotify) {
            XRefreshKeyboardMapping(&e.xmapping);
        }
    }
    oursKeyboard->refresh();
    EXPECT_EQ(grabs.refresh(), std::vector<std::string>{"Ctrl+Shift+C"});
    EXPECT_TRUE(grabs.refresh().empty()) << "named once";
    EXPECT_TRUE(grabs.active());
    EXPECT_TRUE(grabs.holds(XKeysymToKeycode(ours->display(), XK_v), cs));
    EXPECT_TRUE(grabs.holds(x, cs | Mod1Mask));
    EXPECT_FALSE(grabs.holds(x, cs));
    EXPECT_FALSE(grabs.holds(c, cs)) << "the key that types X now is let go";
    XChangeKeyboardMapping(d, c, perCode, cSyms, 1);
    XChangeKeyboardMapping(d, x, perCode, xSyms, 1);
    XFree(cSyms);
    XFree(xSyms);
    XSync(d, False);
}

}  // namespace
