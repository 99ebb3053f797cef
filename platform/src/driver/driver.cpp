/*
 * Lets a test play the user, the clock and the host around a PM program, then read back what its
 * windows show. The key and mouse functions build events and hand them to the core without running
 * a message loop afterwards, so messages left in the queue wait for runUntilIdle or the program's
 * own loop. Scripted time, idle actions and host behaviour go to the headless presenter, which has
 * to be the one in place. chooseMenuItem joins these parts: it clicks real item rectangles and
 * dispatches the menu's messages between steps.
 */
#include "pm/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "controls/listbox.h"
#include "controls/menu.h"
#include "controls/static.h"
#include "core/desktop.h"
#include "core/hostwindow.h"
#include "core/input.h"
#include "core/keyboard.h"
#include "host/program_path.h"
#include "presenter/headless.h"
#include "presenter/select.h"

namespace pm::driver {

namespace {

using core::desktop;

// The driver works the headless desktop: once it has claimed the desktop,
// the presenter made is a headless one. The calls that script input, time
// and the host's side need it; when another presenter was put in place they
// end the process with a message, since a test that went on would check
// nothing.
presenter::Headless& headlessPresenter(const char* call) {
    // The claim has to come before the query, since it decides which presenter gets made.
    presenter::claimForDriver();
    presenter::Headless* h = presenter::headless();
    if (h == nullptr) {
        std::fprintf(stderr, "pm::driver::%s needs the headless presenter, and another one runs\n", call);
        std::abort();
    }
    return *h;
}

// The release is derived from the same event as the press, so the two agree on the key. Whether
// the core accepted either is not reported.
void press(const core::KeyEvent& down) {
    core::deliverKey(down);
    core::deliverKey(core::keyUpOf(down));
}

POINTL screenPoint(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

// In the window's own coordinates, as click expects; a width of 101 gives x = 50. The fallback for
// a window that cannot be queried does no harm, since mouse looks the handle up again before
// delivering.
POINTL centreOf(HWND hwnd) {
    SWP swp;
    if (!WinQueryWindowPos(hwnd, &swp)) {
        return POINTL{0, 0};
    }
    return POINTL{swp.cx / 2, swp.cy / 2};
}

// The screen point is worked out and hit-tested once, before the first action. If the press moves
// or closes the window, the remaining actions still go to the old screen position.
bool mouse(HWND hwnd, LONG x, LONG y, std::initializer_list<core::MouseAction> actions) {
    if (desktop().find(hwnd) == nullptr) {
        return false;
    }
    POINTL p = screenPoint(hwnd, x, y);
    // The press must land on the window meant, not on one in front of it.
    HWND hit = core::windowAtPoint(p.x, p.y);
    // A hit on a control inside hwnd counts as well, so a frame can be clicked at a point that one
    // of its children covers.
    if (hit != hwnd && !desktop().isAncestor(hwnd, hit)) {
        return false;
    }
    bool ok = true;
    for (core::MouseAction action : actions) {
        // The delivery stands before "&& ok" so that it happens even after an earlier action was
        // refused; otherwise a refused press would swallow its release.
        ok = core::deliverMouse(action, p.x, p.y) && ok;
    }
    return ok;
}

}  // namespace

// Unlike the calls that go through headlessPresenter, this does not abort when another presenter
// is in place: then only the desktop is reset.
void resetDesktop() {
    presenter::claimForDriver();
    if (presenter::Headless* h = presenter::headless()) {
        h->reset();
    }
    desktop().reset();
}

void refuseSystemHook(bool refuse) {
    headlessPresenter("refuseSystemHook").setRefuseSystemHook(refuse);
}

void setMonitors(const std::vector<MonitorArea>& monitors) {
    std::vector<presenter::Monitor> all;
    for (const MonitorArea& m : monitors) {
        all.push_back(presenter::Monitor{m.area, m.workArea, m.primary});
    }
    headlessPresenter("setMonitors").setMonitors(std::move(all));
}

void setProgramPath(const std::string& path) {
    host::setProgramPath(path);
}

// Takes ownership of the new presenter and passes on what setPresenter returns. Once a presenter
// that is not headless is in place, the calls that go through headlessPresenter abort.
std::unique_ptr<presenter::Presenter> replacePresenter(std::unique_ptr<presenter::Presenter> presenter) {
    return desktop().setPresenter(std::move(presenter));
}

void setCapsLock(bool on) {
    desktop().setCapsLock(on);
}

bool capsLock() {
    return desktop().capsLock();
}

// The argument can only add Caps Lock for this one key: false does not override a lock that is on
// for the desktop.
void pressChar(char ch, USHORT modifiers, bool capsLock) {
    press(core::keyForChar(ch, modifiers, capsLock || desktop().capsLock()));
}

void pressVirtualKey(USHORT vk, USHORT modifiers) {
    core::KeyEvent down = core::keyForVirtualKey(vk, modifiers);
    if (vk == VK_CAPSLOCK) {
        // The press turns the lock over; its messages show the lock as it
        // now stands.
        desktop().setCapsLock(!desktop().capsLock());
        // Starting with the lock off, the first press switches it on and carries KC_TOGGLE; the
        // second switches it off and adds no flag. The change is made before press, which derives
        // the release from this event too.
        if (desktop().capsLock()) {
            down.flags |= KC_TOGGLE;
        }
    }
    press(down);
}

namespace {

// A count of 3 delivers repeatOf with 1, 2 and 3 and then one release. With a count of 0 or less
// only the release is delivered.
void hold(const core::KeyEvent& down, int count) {
    for (int n = 1; n <= count; ++n) {
        core::deliverKey(core::repeatOf(down, n));
    }
    core::deliverKey(core::keyUpOf(down));
}

}  // namespace

void holdChar(char ch, USHORT modifiers, int count) {
    hold(core::keyForChar(ch, modifiers, desktop().capsLock()), count);
}

// Holding VK_CAPSLOCK this way leaves the desktop's lock as it is; only pressVirtualKey turns it
// over.
void holdVirtualKey(USHORT vk, USHORT modifiers, int count) {
    hold(core::keyForVirtualKey(vk, modifiers), count);
}

void typeText(const std::string& text) {
    for (char ch : text) {
        pressChar(ch);
    }
}

// Delivers exactly one event with the fields as given: no release follows and the Caps Lock state
// is not touched. A caller that sends a key down must send its key up as well.
bool deliverKey(USHORT flags, UCHAR repeat, UCHAR scan, USHORT ch, USHORT vk) {
    core::KeyEvent key;
    key.flags = flags;
    key.repeat = repeat;
    key.scan = scan;
    key.ch = ch;
    key.vk = vk;
    return core::deliverKey(key);
}

bool click(HWND hwnd) {
    POINTL c = centreOf(hwnd);
    return click(hwnd, c.x, c.y);
}

bool click(HWND hwnd, LONG x, LONG y) {
    return mouse(hwnd, x, y, {core::MouseAction::Button1Down, core::MouseAction::Button1Up});
}

bool doubleClick(HWND hwnd) {
    POINTL c = centreOf(hwnd);
    return doubleClick(hwnd, c.x, c.y);
}

bool doubleClick(HWND hwnd, LONG x, LONG y) {
    // As the window manager reports it: down, up, double click, up.
    return mouse(hwnd, x, y,
                 {core::MouseAction::Button1Down, core::MouseAction::Button1Up,
                  core::MouseAction::Button1DoubleClick, core::MouseAction::Button1Up});
}

bool rightClick(HWND hwnd) {
    POINTL c = centreOf(hwnd);
    return rightClick(hwnd, c.x, c.y);
}

bool rightClick(HWND hwnd, LONG x, LONG y) {
    return mouse(hwnd, x, y, {core::MouseAction::Button2Down, core::MouseAction::Button2Up});
}

// No window is named, so there is no hit test. Both results are stored before they are combined,
// so the release goes out even when the press was refused.
bool clickScreen(LONG x, LONG y) {
    bool down = core::deliverMouse(core::MouseAction::Button1Down, x, y);
    bool up = core::deliverMouse(core::MouseAction::Button1Up, x, y);
    return down && up;
}

bool clickControl(HWND parent, ULONG id) {
    HWND control = WinWindowFromID(parent, id);
    return control != NULLHANDLE && click(control);
}

// The budget bounds a program that keeps posting to itself. True needs one more look that finds
// the queue empty: with 3 messages waiting, a budget of 3 dispatches them all and still returns
// false, while 4 returns true.
bool runUntilIdle(int budget) {
    HAB hab = desktop().habOfThread();
    QMSG qmsg;
    for (int step = 0; step < budget; ++step) {
        if (!WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
            return true;
        }
        WinDispatchMsg(hab, &qmsg);
    }
    return false;
}

void whenIdle(std::function<void()> action) {
    headlessPresenter("whenIdle").whenIdle(std::move(action));
}

size_t pendingIdleActions() {
    return headlessPresenter("pendingIdleActions").pendingIdleActions();
}

void advanceClock(ULONG msec) {
    headlessPresenter("advanceClock").advanceClock(msec);
}

void after(ULONG msec, std::function<void()> action) {
    headlessPresenter("after").after(msec, std::move(action));
}

// Reads the time from whichever presenter is in place, so this one does not need the headless one.
ULONG clock() {
    presenter::claimForDriver();
    return desktop().presenter().now();
}

bool stalled() {
    return headlessPresenter("stalled").stalled();
}

HWND createHostWindow(const std::string& title, bool visible, PID pid) {
    return core::createHostWindow(title, visible, pid);
}

bool setHostWindowTitle(HWND hwnd, const std::string& title) {
    return core::setHostWindowTitle(hwnd, title);
}

bool setHostWindowVisible(HWND hwnd, bool visible) {
    return core::setHostWindowVisible(hwnd, visible);
}

bool setHostWindowMinimized(HWND hwnd, bool minimized) {
    return core::setHostWindowMinimized(hwnd, minimized);
}

bool destroyHostWindow(HWND hwnd) {
    return core::destroyHostWindow(hwnd);
}

// The check comes first so that the program's own windows cannot be activated through this call.
bool activateHostWindow(HWND hwnd) {
    return core::isHostWindow(hwnd) && core::activateFromPresenter(hwnd);
}

std::vector<QMSG> hostKeys(HWND hwnd) {
    return headlessPresenter("hostKeys").keysReplayedTo(hwnd);
}

void appearOnStart(const std::string& match, const std::string& title, ULONG delay) {
    headlessPresenter("appearOnStart").appearOnStart(match, title, delay);
}

std::string windowText(HWND hwnd) {
    LONG length = WinQueryWindowTextLength(hwnd);
    // One byte more than the text, for the terminating zero that the query writes; the resize
    // below drops it. A text of 5 characters uses a buffer of 6.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    LONG n = WinQueryWindowText(hwnd, length + 1, text.data());
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string className(HWND hwnd) {
    core::Window* w = desktop().find(hwnd);
    return w == nullptr || w->cls == nullptr ? std::string() : w->cls->name;
}

std::vector<HWND> children(HWND hwnd) {
    core::Window* w = desktop().resolve(hwnd);
    return w == nullptr ? std::vector<HWND>{} : w->children;
}

std::vector<HWND> topLevelWindows() {
    return desktop().desktopWindow().children;
}

// Goes through the windows frontmost first, so of several visible ones with the same title the
// front one is returned. The title must match exactly.
HWND findWindow(const std::string& title) {
    for (HWND hwnd : topLevelWindows()) {
        if (WinIsWindowVisible(hwnd) && windowText(hwnd) == title) {
            return hwnd;
        }
    }
    return NULLHANDLE;
}

// The result is empty both for a list box without rows and for a window that is no list box.
std::vector<std::string> listBoxRows(HWND listBox) {
    std::vector<std::string> rows;
    if (const controls::ListBoxState* s = controls::listBoxState(listBox)) {
        for (const auto& item : s->items) {
            rows.push_back(item.text);
        }
    }
    return rows;
}

std::vector<LONG> listBoxSelection(HWND listBox) {
    std::vector<LONG> selected;
    if (const controls::ListBoxState* s = controls::listBoxState(listBox)) {
        for (size_t i = 0; i < s->items.size(); ++i) {
            if (s->items[i].selected) {
                selected.push_back(static_cast<LONG>(i));
            }
        }
    }
    return selected;
}

bool listBoxRowPoint(HWND listBox, LONG row, POINTL& point) {
    const controls::ListBoxState* s = controls::listBoxState(listBox);
    SWP swp;
    LONG height = controls::itemHeight(listBox);
    if (s == nullptr || row < 0 || static_cast<size_t>(row) >= s->items.size() || height <= 0 ||
        !WinQueryWindowPos(listBox, &swp)) {
        return false;
    }
    // Counts whole rows only: a box 100 high with rows of 16 has 6, so with topIndex 0 row 5 stays
    // where it is and row 6 is scrolled to. A box lower than one row counts as showing one.
    LONG visible = std::max<LONG>(1, swp.cy / height);
    if (row < s->topIndex || row >= s->topIndex + visible) {
        WinSendMsg(listBox, LM_SETTOPINDEX, MPFROMLONG(row), nullptr);
    }
    point.x = swp.cx / 2;
    // y counts up from the bottom edge, rows down from the top. With cy 100, height 16 and
    // topIndex 4, row 6 lies at 99 - 32 - 8 = 59. topIndex is read again here because the message
    // above may have changed it.
    point.y = swp.cy - 1 - (row - s->topIndex) * height - height / 2;
    // Negative when the box is lower than half a row: cy 6 with height 16 gives 5 - 8 = -3, a
    // point outside the box.
    return point.y >= 0;
}

HWND activeWindow() {
    return desktop().active();
}

HWND focusWindow() {
    return desktop().focus();
}

ShownText shownText(HWND control) {
    core::Window* w = desktop().find(control);
    if (w == nullptr) {
        return {};
    }
    controls::ShownText shown;
    if (w->isClass(WC_STATIC)) {
        shown = controls::staticText(control);
    } else if (w->isClass(WC_BUTTON)) {
        shown = controls::parseMnemonic(windowText(control));
    } else {
        // Other classes give their window text unparsed and no mnemonic.
        shown.text = windowText(control);
    }
    return ShownText{shown.text, shown.mnemonic};
}

// The button itself is asked for its state. -1 means that there is no check state to read: not a
// button, or a style such as a push button.
int buttonCheck(HWND button) {
    core::Window* w = desktop().find(button);
    if (w == nullptr || !w->isClass(WC_BUTTON)) {
        return -1;
    }
    switch (w->style & BS_PRIMARYSTYLES) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return SHORT1FROMMR(WinSendMsg(button, BM_QUERYCHECK, MPVOID, MPVOID));
        default:
            return -1;
    }
}

// The id counts only while an image is held, so a static that has an id but no image gives 0.
ULONG shownImage(HWND control) {
    const controls::StaticState* s = controls::staticState(control);
    return s != nullptr && s->image != nullptr ? s->resourceId : 0;
}

std::vector<StartedProgram> startedPrograms() {
    std::vector<StartedProgram> all;
    for (const core::StartedProgram& s : headlessPresenter("startedPrograms").startedPrograms()) {
        all.push_back(StartedProgram{s.kind == core::StartedProgram::Kind::Object, s.program, s.args,
                                     s.workingDirectory, s.title, s.source, s.pid});
    }
    return all;
}

namespace {

HWND menuOf(HWND frameOrMenu) {
    if (controls::menuState(frameOrMenu) != nullptr) {
        return frameOrMenu;
    }
    return WinWindowFromID(frameOrMenu, FID_MENU);
}

// Dispatches the messages of a menu and its open pop-ups, and no others.
void dispatchMenuMessages(HWND menu) {
    HAB hab = desktop().habOfThread();
    // Each pass dispatches at most one message and then starts again from the root menu, because
    // that message may have opened or closed a pop-up. The limit ends a menu that keeps posting to
    // itself, without reporting it.
    for (int budget = 0; budget < 1000; ++budget) {
        bool any = false;
        for (HWND hwnd = menu; hwnd != NULLHANDLE && !any;) {
            QMSG qmsg;
            if (WinPeekMsg(hab, &qmsg, hwnd, 0, 0, PM_REMOVE)) {
                WinDispatchMsg(hab, &qmsg);
                any = true;
            }
            // Looked up after the dispatch, which may have changed or ended this menu; without a
            // state the walk down the pop-ups stops.
            const controls::MenuState* s = controls::menuState(hwnd);
            hwnd = s != nullptr ? s->popup : NULLHANDLE;
        }
        if (!any) {
            return;
        }
    }
}

// The position of the item that one step of a path names, or -1.
LONG itemPosition(HWND menu, const std::string& name) {
    const controls::MenuState* s = controls::menuState(menu);
    if (s == nullptr) {
        return -1;
    }
    // "#101" names the item with id 101; a lone "#" is taken as a label. Labels are compared after
    // the same reduction on both sides, so an item's full text matches too. The first match wins.
    bool byId = name.size() > 1 && name[0] == '#';
    for (size_t i = 0; i < s->shown->size(); ++i) {
        const controls::MenuItem& item = (*s->shown)[i];
        bool hit = byId ? std::to_string(item.id) == name.substr(1)
                        : controls::menuItemLabel(item.text) == controls::menuItemLabel(name);
        if (hit) {
            return static_cast<LONG>(i);
        }
    }
    return -1;
}

}  // namespace

// Walks the path one click at a time: "File/#101" clicks File in the menu bar, lets the menu open
// its pop-up, then clicks the item with id 101 there. A slash always separates steps, so an item
// with a slash in its label has to be named by id.
bool chooseMenuItem(HWND frameOrMenu, const std::string& path) {
    HWND root = menuOf(frameOrMenu);
    if (controls::menuState(root) == nullptr) {
        return false;
    }
    HWND menu = root;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        LONG pos = itemPosition(menu, name);
        std::vector<RECTL> rects = controls::menuItemRects(menu);
        const controls::MenuState* s = controls::menuState(menu);
        if (pos < 0 || s == nullptr || static_cast<size_t>(pos) >= rects.size()) {
            return false;
        }
        const controls::MenuItem& item = (*s->shown)[static_cast<size_t>(pos)];
        // Both flags are copied before the click, since item refers into the menu's state, which
        // the click and the dispatching may change.
        bool submenu = (item.style & MIS_SUBMENU) != 0;
        bool enabled = (item.attribute & MIA_DISABLED) == 0;
        const RECTL& r = rects[static_cast<size_t>(pos)];
        if (!click(menu, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2)) {
            return false;
        }
        dispatchMenuMessages(root);
        // A disabled item is clicked all the same, so the menu gets to react to it, but the choice
        // counts as failed.
        if (!enabled) {
            return false;
        }
        if (slash == std::string::npos) {
            // The last step succeeds when a submenu's pop-up is open, or when choosing a plain
            // item has ended menu mode.
            return submenu ? openMenu(root) != NULLHANDLE : !controls::menuInMenuMode(root);
        }
        if (!submenu) {
            return false;
        }
        menu = controls::openMenuPopup(root);
        if (menu == NULLHANDLE) {
            return false;
        }
        start = slash + 1;
    }
}

HWND openMenu(HWND frameOrMenu) {
    return controls::openMenuPopup(menuOf(frameOrMenu));
}

bool inMenuMode(HWND frameOrMenu) {
    return controls::menuInMenuMode(menuOf(frameOrMenu));
}

bool currentMessageWasPosted() {
    return desktop().currentDelivery() == core::Delivery::Posted;
}

bool currentMessageFromDefault() {
    return desktop().sentFromDefaultProcessing();
}

}  // namespace pm::driver
