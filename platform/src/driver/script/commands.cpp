// Each command of the script, carried out through the driver. A command that
// cannot find what it should act on fails like an expectation: the desktop
// did not show what the script expected.
#include "driver/script/commands.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pm/driver.h"

namespace pm::script {

namespace {

// A default-constructed Outcome counts as success, so a command that returns this has nothing to
// report.
Outcome done() {
    return Outcome{};
}

// The two texts form the report: what the script wanted, and what was there instead. This kind is
// for a desktop that does not match; snapshot and dump use ScriptError when a file cannot be
// written.
Outcome failed(std::string expected, std::string seen) {
    return Outcome{Outcome::Kind::Failed, std::move(expected), std::move(seen)};
}

// Quoting each text keeps entries apart even when they contain spaces. An empty list becomes
// "(none)", so a report never ends in a blank.
std::string joined(const std::vector<std::string>& texts) {
    if (texts.empty()) {
        return "(none)";
    }
    std::string out;
    for (const std::string& t : texts) {
        out += (out.empty() ? "" : " ") + inQuotes(t);
    }
    return out;
}

// In menu and button texts a tilde marks the mnemonic letter, so "~Save" and "Sa~ve" both become
// "Save". Every tilde goes, not just the first.
std::string withoutTilde(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '~') {
            out += c;
        }
    }
    return out;
}

// Host windows stand for windows of other applications. They have no frame of ours around them, so
// focusing, closing and moving each branch on this test.
bool isHost(HWND hwnd) {
    return driver::className(hwnd) == "#host";
}

// Titles come in the order the driver lists the windows. Menu windows are skipped, so an open
// popup does not add an entry to the report.
std::vector<std::string> visibleTitles() {
    std::vector<std::string> titles;
    for (HWND hwnd : driver::topLevelWindows()) {
        if (WinIsWindowVisible(hwnd) && driver::className(hwnd) != std::string(WC_MENU)) {
            titles.push_back(driver::windowText(hwnd));
        }
    }
    return titles;
}

// The list is read when the failure is built, so it shows the desktop as it was when the command
// gave up.
std::string seenWindows() {
    return "the windows shown are " + joined(visibleTitles());
}

std::string titleOf(HWND hwnd) {
    return hwnd == NULLHANDLE ? "no window" : "the window " + inQuotes(driver::windowText(hwnd));
}

// The window that a command works in: the one named by "in", else the
// active window.
struct Place {
    // Valid only while failure is empty; callers test failure first and return it as their own
    // result.
    HWND hwnd = NULLHANDLE;
    std::optional<Outcome> failure;
};

// A name that matches nothing is a failure and does not fall back to the active window, so a
// command never acts on a window other than the one the script named.
Place placeOf(const Command& c) {
    if (c.in) {
        HWND hwnd = driver::findWindow(*c.in);
        if (hwnd == NULLHANDLE) {
            return {NULLHANDLE, failed("a window titled " + inQuotes(*c.in), seenWindows())};
        }
        return {hwnd, std::nullopt};
    }
    HWND active = driver::activeWindow();
    if (active == NULLHANDLE) {
        return {NULLHANDLE, failed("an active window", "no window is active; " + seenWindows())};
    }
    return {active, std::nullopt};
}

// Walks the tree depth first and returns the first match; the root itself is not tested. With
// children A and B, and A1 inside A, the order is A, A1, B. A match that returns false for
// everything visits the whole tree, which answer and checkedButtons use to collect texts.
template <class Match>
HWND findDescendant(HWND root, const Match& match) {
    for (HWND child : driver::children(root)) {
        if (match(child)) {
            return child;
        }
        if (HWND deeper = findDescendant(child, match); deeper != NULLHANDLE) {
            return deeper;
        }
    }
    return NULLHANDLE;
}

// Searches at any depth, so if nested windows share an id the first in tree order wins. The
// window's id is an unsigned 16-bit value compared with a long: asking for 65537 finds nothing
// rather than wrapping round to 1.
HWND controlById(HWND root, long id) {
    return findDescendant(root, [id](HWND h) { return WinQueryWindowUShort(h, QWS_ID) == id; });
}

// The script may write the text with or without the mnemonic mark: "Save" matches a button whose
// text is "~Save". Case and spaces still have to agree.
bool textMatches(HWND hwnd, const std::string& text) {
    std::string own = driver::windowText(hwnd);
    return own == text || withoutTilde(own) == withoutTilde(text);
}

// Windows of any class count, labels included. Where several bear the same text the first in tree
// order is taken, and an id is the way to single out another.
HWND controlByText(HWND root, const std::string& text) {
    return findDescendant(root, [&](HWND h) { return textMatches(h, text); });
}

HWND listBoxIn(HWND root) {
    return findDescendant(root, [](HWND h) { return driver::className(h) == std::string(WC_LISTBOX); });
}

// The list box a command means: in the named window, else in the active
// window, else the first one shown.
HWND listBoxFor(const Command& c, std::optional<Outcome>& failure) {
    // A named window is binding: if it has no list box the command fails, even when another window
    // shows one.
    if (c.in) {
        Place place = placeOf(c);
        if (place.failure) {
            failure = place.failure;
            return NULLHANDLE;
        }
        HWND list = listBoxIn(place.hwnd);
        if (list == NULLHANDLE) {
            failure = failed("a list box in the window " + inQuotes(*c.in), "it has none");
        }
        return list;
    }
    // An active window without a list box does not end the search; it goes on to the other visible
    // windows.
    if (HWND active = driver::activeWindow(); active != NULLHANDLE) {
        if (HWND list = listBoxIn(active); list != NULLHANDLE) {
            return list;
        }
    }
    for (HWND top : driver::topLevelWindows()) {
        if (WinIsWindowVisible(top)) {
            if (HWND list = listBoxIn(top); list != NULLHANDLE) {
                return list;
            }
        }
    }
    // Each path that returns NULLHANDLE has filled failure by then. Callers rely on this and
    // dereference it without a test, so a new early return must set it too.
    failure = failed("a list box", "no window shows one; " + seenWindows());
    return NULLHANDLE;
}

std::string controlName(const Target& t) {
    return t.byNumber ? "the control with id " + std::to_string(t.number) : "the control " + inQuotes(t.text);
}

// --- input -------------------------------------------------------------------

// Where keys go next: a host window takes the focus itself; a frame of ours
// is activated and gives the focus to the control that had it last.
void bringToFront(HWND hwnd) {
    if (isHost(hwnd)) {
        WinSetFocus(HWND_DESKTOP, hwnd);
    } else {
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
    }
}

// The character a letter key types in a combination: its case follows
// Shift, turned over by Caps Lock, as on the keys. A key named alone is the
// character wanted, whatever keys type it.
char letterOfCombination(const KeySpec& k) {
    // Comparing two bools with != is an exclusive or. For the letter a with Shift, Caps Lock off
    // gives 'A', and Caps Lock on gives 'a' because the two cancel out.
    bool upper = ((k.modifiers & KC_SHIFT) != 0) != driver::capsLock();
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // values, which a plain char may hold.
    return upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(k.ch)))
                 : static_cast<char>(std::tolower(static_cast<unsigned char>(k.ch)));
}

// Presses a key, or holds it down for repeats (Op::Hold).
Outcome press(const Command& c) {
    // The window comes to the front before any key is sent. If it is not found the command stops
    // here, so the key cannot go to whatever window has the focus.
    if (c.in) {
        HWND hwnd = driver::findWindow(*c.in);
        if (hwnd == NULLHANDLE) {
            return failed("a window titled " + inQuotes(*c.in) + " to press the key in", seenWindows());
        }
        bringToFront(hwnd);
    }
    const KeySpec& k = c.key;
    const bool held = c.op == Op::Hold;
    // The script counts repeats after the first press, so a hold with 3 repeats makes 4 key downs
    // and one with 0 makes a single down. An ordinary press does not use this value.
    const int downs = static_cast<int>(c.number) + 1;
    // A non-zero virtual key decides the matter and the character is ignored; only keys without
    // one go through the letter handling below.
    if (k.vk != 0) {
        if (held) {
            driver::holdVirtualKey(k.vk, k.modifiers, downs);
        } else {
            driver::pressVirtualKey(k.vk, k.modifiers);
        }
        return done();
    }
    char ch = k.ch;
    USHORT modifiers = k.modifiers;
    // Digits and punctuation keep their character and modifiers untouched. A letter without
    // modifiers keeps the case the script wrote.
    if (std::isalpha(static_cast<unsigned char>(ch))) {
        if (modifiers != 0) {
            ch = letterOfCombination(k);
        }
        // Ctrl+Shift+a with Caps Lock off arrives here as 'A' and leaves with Ctrl alone.
        modifiers = static_cast<USHORT>(modifiers & ~KC_SHIFT);  // the letter's case gives Shift
    }
    if (held) {
        driver::holdChar(ch, modifiers, downs);
    } else {
        driver::pressChar(ch, modifiers);
    }
    return done();
}

// Without "in" the text goes wherever the focus is at that moment. With it, the window is brought
// forward first, and nothing is typed if it is missing.
Outcome type(const Command& c) {
    if (c.in) {
        HWND hwnd = driver::findWindow(*c.in);
        if (hwnd == NULLHANDLE) {
            return failed("a window titled " + inQuotes(*c.in) + " to type in", seenWindows());
        }
        bringToFront(hwnd);
    }
    driver::typeText(c.text);
    return done();
}

// Resolves the target to a window, plus a point inside it when the target is a list box row, then
// makes the click in one shared place. The text in what names the target for the failure reports.
Outcome mouse(const Command& c) {
    HWND hwnd = NULLHANDLE;
    POINTL point{0, 0};
    bool atPoint = false;
    std::string what;
    const Target& t = c.target;
    // A window target is looked up by its own title, so "in" plays no part here.
    if (t.kind == Target::Kind::Window) {
        hwnd = driver::findWindow(t.text);
        what = "the window " + inQuotes(t.text);
        if (hwnd == NULLHANDLE) {
            return failed("a window titled " + inQuotes(t.text), seenWindows());
        }
    } else if (t.kind == Target::Kind::Control) {
        Place place = placeOf(c);
        if (place.failure) {
            return *place.failure;
        }
        // The search starts below the window found by placeOf, so an equal id or text in another
        // window cannot be picked.
        hwnd = t.byNumber ? controlById(place.hwnd, t.number) : controlByText(place.hwnd, t.text);
        what = controlName(t);
        if (hwnd == NULLHANDLE) {
            return failed(what + " in " + titleOf(place.hwnd), "there is none\n" + windowTree());
        }
    } else {
        std::optional<Outcome> failure;
        hwnd = listBoxFor(c, failure);
        if (hwnd == NULLHANDLE) {
            return *failure;
        }
        // Read before the lookup because the rows serve twice: to turn a text into an index, and
        // to show in the report what the list holds.
        std::vector<std::string> rows = driver::listBoxRows(hwnd);
        // Rows count from zero, and -1 means no row has the text. With rows "a", "b", "b" the text
        // "b" gives row 1, the first of the two.
        LONG row = -1;
        if (t.byNumber) {
            row = static_cast<LONG>(t.number);
        } else {
            for (size_t i = 0; i < rows.size(); ++i) {
                if (rows[i] == t.text) {
                    row = static_cast<LONG>(i);
                    break;
                }
            }
        }
        what = t.byNumber ? "row " + std::to_string(t.number) : "the row " + inQuotes(t.text);
        // The test for a negative row comes first, so listBoxRowPoint is asked only about a row
        // that was named or found. It supplies the point to click, and its refusal covers a number
        // beyond the last row.
        if (row < 0 || !driver::listBoxRowPoint(hwnd, row, point)) {
            return failed(what + " in the list box", "its rows are " + joined(rows));
        }
        atPoint = true;
    }
    bool ok = false;
    // runCommand sends only the three click commands here, so the default case is the right click.
    // Another operation routed to this method would need its own case.
    switch (c.op) {
        case Op::Click:
            ok = atPoint ? driver::click(hwnd, point.x, point.y) : driver::click(hwnd);
            break;
        case Op::DoubleClick:
            ok = atPoint ? driver::doubleClick(hwnd, point.x, point.y) : driver::doubleClick(hwnd);
            break;
        default:
            ok = atPoint ? driver::rightClick(hwnd, point.x, point.y) : driver::rightClick(hwnd);
            break;
    }
    // A false result means the click did not reach the target. The window tree goes into the
    // report so the reader can see what lies where.
    if (!ok) {
        return failed("the click to land on " + what,
                      "another window covers it, or it takes no input (disabled)\n" + windowTree());
    }
    return done();
}

// The menu bar is checked before the item so that a window without any menu gets its own report,
// apart from a wrong or disabled item.
Outcome choose(const Command& c) {
    Place place = placeOf(c);
    if (place.failure) {
        return *place.failure;
    }
    if (WinWindowFromID(place.hwnd, FID_MENU) == NULLHANDLE) {
        return failed("a menu in " + titleOf(place.hwnd), "it has none; " + seenWindows());
    }
    if (!driver::chooseMenuItem(place.hwnd, c.text)) {
        return failed("the menu item " + inQuotes(c.text) + " in " + titleOf(place.hwnd),
                      "an item on the way is missing or disabled, or the window takes no input");
    }
    return done();
}

// The box is whatever window is active; its title is not checked, only that it has the wanted
// button.
Outcome answer(const Command& c) {
    HWND box = driver::activeWindow();
    if (box == NULLHANDLE) {
        return failed("a message box to answer", "no window is active; " + seenWindows());
    }
    // The class test keeps a message text with the same words as the button from being taken for
    // it.
    HWND button = findDescendant(box, [&](HWND h) {
        return driver::className(h) == std::string(WC_BUTTON) && textMatches(h, c.text);
    });
    if (button == NULLHANDLE) {
        std::vector<std::string> buttons;
        // This second walk runs only to gather the button texts for the report. Its match is false
        // for each window, so it covers the whole box, and the returned handle is of no use.
        findDescendant(box, [&](HWND h) {
            if (driver::className(h) == std::string(WC_BUTTON)) {
                buttons.push_back(driver::windowText(h));
            }
            return false;
        });
        return failed(
            "a button " + inQuotes(c.text) + " in the active window " + inQuotes(driver::windowText(box)),
            "its buttons are " + joined(buttons));
    }
    if (!driver::click(button)) {
        return failed("the button " + inQuotes(c.text) + " to take the click", "it takes no input");
    }
    return done();
}

// A window of our own gets a posted message, which waits in its queue. It may therefore still
// exist when this returns, and its window procedure decides what closing means, such as asking to
// save first.
Outcome close(const Command& c) {
    HWND hwnd = driver::findWindow(c.text);
    if (hwnd == NULLHANDLE) {
        return failed("a window titled " + inQuotes(c.text) + " to close", seenWindows());
    }
    if (isHost(hwnd)) {
        // The other application closes its window.
        WinDestroyWindow(hwnd);
    } else {
        // As the system menu's Close does.
        WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    }
    return done();
}

// --- move and size ---------------------------------------------------------------
// As a user moves or sizes a window with the keys: Alt+Space opens its system
// menu, the item's letter chooses Move or Size, and once the frame follows
// the arrows (8 pixels each, 1 with Ctrl) they go in, then Enter.

constexpr long kArrowStep = 8;

// Splits the distance into steps of 8 and single pixels. A delta of 19 is 2 plain presses and 3
// with Ctrl; -10 is 1 and 2 of the opposite key; 0 presses nothing. The sign picks the key, so the
// counts below work on a positive number.
void pressArrows(USHORT more, USHORT less, long delta) {
    const USHORT vk = delta >= 0 ? more : less;
    const long n = delta >= 0 ? delta : -delta;
    for (long i = 0; i < n / kArrowStep; ++i) {
        driver::pressVirtualKey(vk);
    }
    for (long i = 0; i < n % kArrowStep; ++i) {
        driver::pressVirtualKey(vk, KC_CTRL);
    }
}

// All conditions are checked before the first key goes out, because keys meant for the system menu
// would otherwise land in the window as ordinary input.
Outcome moveOrSize(const Command& c) {
    const bool size = c.op == Op::Size;
    const std::string doing = size ? " to size" : " to move";
    HWND frame = driver::findWindow(c.text);
    if (frame == NULLHANDLE) {
        return failed("a window titled " + inQuotes(c.text) + doing, seenWindows());
    }
    // The method works by opening the system menu, so a frame without one cannot be moved this
    // way.
    if (isHost(frame) || WinWindowFromID(frame, FID_SYSMENU) == NULLHANDLE) {
        return failed("a system menu in the window " + inQuotes(c.text) + doing,
                      isHost(frame) ? "it is another application's window" : "it has none");
    }
    if (size && !(WinQueryWindowULong(frame, QWL_STYLE) & FS_SIZEBORDER)) {
        return failed("a size border on the window " + inQuotes(c.text), "it has none: its size is fixed");
    }
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    // With "to" the numbers are a goal and the present position or size is subtracted: a window at
    // x 100 sent to 150 gives 50, or 6 presses and 2 with Ctrl. Otherwise the numbers already are
    // the distance.
    const long dx = c.to ? c.numbers[0] - (size ? swp.cx : swp.x) : c.numbers[0];
    const long dy = c.to ? c.numbers[1] - (size ? swp.cy : swp.y) : c.numbers[1];
    bringToFront(frame);
    driver::pressVirtualKey(VK_SPACE, KC_ALT);
    // The letter means something only once the menu is open, and the arrows only once the frame
    // follows them, so each stage goes through whenIdle in this order. The lambdas copy what they
    // need and do not depend on the locals here still existing.
    driver::whenIdle([size] { driver::pressChar(size ? 's' : 'm'); });
    driver::whenIdle([size, dx, dy] {
        pressArrows(VK_RIGHT, VK_LEFT, dx);
        // Sizing keeps the top left corner: taller is the bottom edge going down.
        if (size) {
            pressArrows(VK_DOWN, VK_UP, dy);
        } else {
            // Presentation Manager counts y upwards from the bottom, so a positive dy moves the
            // window up. The same dy when sizing presses Down.
            pressArrows(VK_UP, VK_DOWN, dy);
        }
        // Enter accepts the new place; without it the frame would go on following the arrows and
        // take the keys of later commands.
        driver::pressVirtualKey(VK_NEWLINE);
    });
    return done();
}

// --- expectations --------------------------------------------------------------

std::string placeText(long x, long y, long cx, long cy) {
    return "at " + std::to_string(x) + "," + std::to_string(y) + " size " + std::to_string(cx) + "x" +
           std::to_string(cy);
}

Outcome expectPlace(const Command& c) {
    HWND hwnd = driver::findWindow(c.text);
    if (hwnd == NULLHANDLE) {
        return failed("a window titled " + inQuotes(c.text), seenWindows());
    }
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    // The order is x, y, width, height, with x and y at the lower left corner. Comparing vectors
    // also compares their lengths, so the command must carry exactly four numbers, which the
    // report below indexes too. There is no tolerance: one pixel off fails.
    const std::vector<long> seen{swp.x, swp.y, swp.cx, swp.cy};
    if (seen != c.numbers) {
        return failed(
            inQuotes(c.text) + " " + placeText(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3]),
            placeText(swp.x, swp.y, swp.cx, swp.cy));
    }
    return done();
}

// The state decides how the lookup is judged: a missing window fails Shown but is the success of
// Gone.
Outcome expectWindow(const Command& c) {
    HWND hwnd = driver::findWindow(c.text);
    switch (c.state) {
        case WindowState::Shown:
            return hwnd != NULLHANDLE ? done() : failed("a window titled " + inQuotes(c.text), seenWindows());
        case WindowState::Gone:
            return hwnd == NULLHANDLE ? done()
                                      : failed("no window titled " + inQuotes(c.text), "it is still shown");
        // Compares the active window's title rather than its handle, so when two windows share a
        // title either may be the active one.
        case WindowState::Active: {
            HWND active = driver::activeWindow();
            if (active != NULLHANDLE && driver::windowText(active) == c.text) {
                return done();
            }
            return failed(
                "the window " + inQuotes(c.text) + " to be active",
                (active == NULLHANDLE ? std::string("no window is active")
                                      : "the active window is " + inQuotes(driver::windowText(active))));
        }
    }
    return done();
}

// The comparison is exact: unlike a lookup by text, it does not drop tildes, so a button "~Save"
// has to be written that way here.
Outcome expectText(const Command& c) {
    Place place = placeOf(c);
    if (place.failure) {
        return *place.failure;
    }
    HWND control = controlById(place.hwnd, c.number);
    if (control == NULLHANDLE) {
        return failed("a control with id " + std::to_string(c.number) + " in " + titleOf(place.hwnd),
                      "there is none\n" + windowTree());
    }
    std::string text = driver::windowText(control);
    if (text != c.text) {
        return failed("the text " + inQuotes(c.text), inQuotes(text));
    }
    return done();
}

// The whole list is compared, so an extra, missing or reordered row fails as much as a wrong text.
Outcome expectRows(const Command& c) {
    std::optional<Outcome> failure;
    HWND list = listBoxFor(c, failure);
    if (list == NULLHANDLE) {
        return *failure;
    }
    std::vector<std::string> rows = driver::listBoxRows(list);
    if (rows != c.texts) {
        return failed("the rows " + joined(c.texts), joined(rows));
    }
    return done();
}

Outcome expectSelected(const Command& c) {
    std::optional<Outcome> failure;
    HWND list = listBoxFor(c, failure);
    if (list == NULLHANDLE) {
        return *failure;
    }
    // The selected indexes are used to look up the texts in rows, so both must be read from the
    // list box in the same state, with nothing run in between.
    std::vector<std::string> rows = driver::listBoxRows(list);
    std::vector<LONG> selected = driver::listBoxSelection(list);
    std::string seen = "no row is selected";
    if (!selected.empty()) {
        seen = "selected:";
        for (LONG row : selected) {
            seen += " row " + std::to_string(row) + " " + inQuotes(rows[static_cast<size_t>(row)]);
        }
    }
    if (c.none) {
        return selected.empty() ? done() : failed("no row selected", seen);
    }
    if (c.target.byNumber) {
        bool ok = selected.size() == 1 && selected[0] == c.number;
        return ok ? done() : failed("row " + std::to_string(c.number) + " selected", seen);
    }
    // The size is tested first, so selected[0] is read only when there is one. A second selected
    // row fails the expectation even if the wanted row is among them; with duplicate texts any row
    // bearing the text will do.
    bool ok = selected.size() == 1 && rows[static_cast<size_t>(selected[0])] == c.text;
    return ok ? done() : failed("the row " + inQuotes(c.text) + " selected", seen);
}

Outcome expectMessage(const Command& c) {
    HWND box = driver::findWindow(c.text);
    if (box == NULLHANDLE) {
        return failed("a message box titled " + inQuotes(c.text), seenWindows());
    }
    // Needs at least one entry in texts, as front on an empty vector is undefined.
    const std::string& text = c.texts.front();
    std::vector<std::string> statics;
    // The match gathers static texts as it goes. When nothing matches, the walk has seen the whole
    // box, so the list in the report is complete apart from empty texts.
    HWND hit = findDescendant(box, [&](HWND h) {
        if (driver::className(h) != std::string(WC_STATIC)) {
            return false;
        }
        std::string own = driver::windowText(h);
        if (!own.empty()) {
            statics.push_back(own);
        }
        // Either form is accepted: the text the window holds, or the text shownText gives for it.
        return own == text || driver::shownText(h).text == text;
    });
    if (hit == NULLHANDLE) {
        return failed("the message " + inQuotes(text) + " in " + inQuotes(c.text),
                      "its texts are " + joined(statics));
    }
    return done();
}

std::string describeStarted(const driver::StartedProgram& s) {
    std::string out = s.object ? "opened " + inQuotes(s.source) : "started " + inQuotes(s.program);
    if (!s.object) {
        out += " args " + joined(s.args);
    }
    return out + " dir " + inQuotes(s.workingDirectory);
}

// Starts at the first entry no expectation has claimed yet, so a report shows what came next and
// everything after it, in order.
std::string describeUnchecked(const std::vector<driver::StartedProgram>& all, size_t from) {
    if (from >= all.size()) {
        return "nothing more was started or opened";
    }
    std::string out;
    for (size_t i = from; i < all.size(); ++i) {
        out += (out.empty() ? "" : "; then ") + describeStarted(all[i]);
    }
    return out;
}

// "edit" matches "/usr/bin/edit", but "bin/edit" contains a slash and must equal the whole program
// path.
bool sameProgram(const std::string& wanted, const std::string& program) {
    if (wanted == program) {
        return true;
    }
    // A bare name means the program found under that name, wherever it is.
    return wanted.find('/') == std::string::npos && std::filesystem::path(program).filename() == wanted;
}

// startedChecked is a position in the driver's list of starts, carried from command to command.
// Each expectation is held against the next unclaimed entry only, so order matters: if A and then
// B were started, expecting B first fails.
Outcome expectStarted(const Command& c, RunState& state) {
    std::vector<driver::StartedProgram> all = driver::startedPrograms();
    // Expecting nothing claims nothing: it passes when the position has reached the end of the
    // list and leaves it there.
    if (c.none) {
        return state.startedChecked >= all.size()
                   ? done()
                   : failed("nothing started or opened", describeUnchecked(all, state.startedChecked));
    }
    std::string wanted = (c.op == Op::ExpectOpened ? "opened " : "started ") + inQuotes(c.text);
    if (c.hasArgs) {
        wanted += " args " + joined(c.texts);
    }
    if (c.dir) {
        wanted += " dir " + inQuotes(*c.dir);
    }
    if (state.startedChecked >= all.size()) {
        return failed(wanted, describeUnchecked(all, state.startedChecked));
    }
    const driver::StartedProgram& s = all[state.startedChecked];
    // For a started program, arguments and directory are compared only if the script gave them;
    // leaving them out accepts any. An empty argument list that was given still demands that there
    // were none.
    bool ok = c.op == Op::ExpectOpened
                  ? s.object && s.source == c.text
                  : !s.object && sameProgram(c.text, s.program) && (!c.hasArgs || s.args == c.texts) &&
                        (!c.dir || s.workingDirectory == *c.dir);
    if (!ok) {
        return failed(wanted, describeUnchecked(all, state.startedChecked));
    }
    // Moves on only after a match, so a failed expectation leaves the entry for the next one.
    ++state.startedChecked;
    return done();
}

std::filesystem::path resolvePath(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute()) {
        return p;
    }
    // Relative paths are the program's own files, beside it.
    std::error_code error;
    // On Linux this link points to the running executable: with it at /opt/app/tool, "out/log.txt"
    // becomes "/opt/app/out/log.txt". The error code form does not throw, and if the link cannot
    // be read the path stays relative to the current directory.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? p : exe.parent_path() / p;
}

// Binary mode keeps the bytes as they are, so line ends count in the comparison.
Outcome expectFile(const Command& c) {
    std::filesystem::path path = resolvePath(c.text);
    std::ifstream in(path, std::ios::binary);
    if (c.none) {
        return !in ? done() : failed("no file " + inQuotes(path.string()), "the file exists");
    }
    if (!in) {
        return failed("the file " + inQuotes(path.string()), "it cannot be read (missing?)");
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The pieces are joined with nothing between them, so line ends must be part of the pieces:
    // "a\n" and "b" want the content "a\nb".
    std::string wanted;
    for (const std::string& piece : c.texts) {
        wanted += piece;
    }
    if (content == wanted) {
        return done();
    }
    // Counts the equal bytes from the start, which gives the zero-based place of the first
    // difference: 2 for "abc" against "abd". If one text is the beginning of the other it stops at
    // the shorter length, so "abc" against "abcd" gives 3.
    size_t at = 0;
    while (at < content.size() && at < wanted.size() && content[at] == wanted[at]) {
        ++at;
    }
    return failed(inQuotes(wanted) + " in " + inQuotes(path.string()),
                  inQuotes(content) + " (the first difference at byte " + std::to_string(at) + ")");
}

// Looks for the class as well as the title, so a window of the program with the same title is not
// mistaken for the host. Visibility is not tested, so a hidden host can be examined too.
Outcome expectKeys(const Command& c) {
    HWND host = NULLHANDLE;
    for (HWND hwnd : driver::topLevelWindows()) {
        if (isHost(hwnd) && driver::windowText(hwnd) == c.text) {
            host = hwnd;
            break;
        }
    }
    if (host == NULLHANDLE) {
        return failed("a host window titled " + inQuotes(c.text), seenWindows());
    }
    std::string typed;
    for (const QMSG& q : driver::hostKeys(host)) {
        USHORT flags = SHORT1FROMMP(q.mp1);
        // Only key downs that carry a character count. Key ups would double each letter, and keys
        // such as the arrows have no character to add.
        if ((flags & KC_CHAR) && !(flags & KC_KEYUP)) {
            typed += static_cast<char>(SHORT1FROMMP(q.mp2));
        }
    }
    const std::string& wanted = c.texts.front();
    return typed == wanted
               ? done()
               : failed("the keys " + inQuotes(wanted) + " in " + inQuotes(c.text), inQuotes(typed));
}

Outcome expectCapsLock(const Command& c) {
    bool on = driver::capsLock();
    auto state = [](bool b) { return std::string(b ? "on" : "off"); };
    return on == c.on ? done() : failed("Caps Lock " + state(c.on), "Caps Lock is " + state(on));
}

// The check boxes and radio buttons in a window that are checked, by text.
std::vector<std::string> checkedButtons(HWND root) {
    // The match is false for each window so that the walk takes in the whole tree. Only state 1 is
    // listed; a button in its third state is left out.
    std::vector<std::string> checked;
    findDescendant(root, [&](HWND h) {
        if (driver::buttonCheck(h) == 1) {
            checked.push_back(withoutTilde(driver::windowText(h)));
        }
        return false;
    });
    return checked;
}

Outcome expectChecked(const Command& c) {
    Place place = placeOf(c);
    if (place.failure) {
        return *place.failure;
    }
    const Target& t = c.target;
    // The same lookup as for a click, so a script names the button the same way in both commands.
    HWND button = t.byNumber ? controlById(place.hwnd, t.number) : controlByText(place.hwnd, t.text);
    std::string what = controlName(t);
    if (button == NULLHANDLE) {
        return failed(what + " in " + titleOf(place.hwnd), "there is none\n" + windowTree());
    }
    int check = driver::buttonCheck(button);
    // A negative state means the window is no check box or radio button, which is reported apart
    // from one in the wrong state.
    if (check < 0) {
        return failed(what + " to be a check box or radio button",
                      "it is a window of the class " + inQuotes(driver::className(button)));
    }
    // Anything but 1 counts as not checked, so a button in its third state, 2, passes "not
    // checked" and fails "checked".
    if ((check == 1) == c.on) {
        return done();
    }
    // The third state gets here only when "checked" was expected, since "not checked" has already
    // accepted it.
    std::string seen = check == 2 ? "it is in its third state" : c.on ? "it is not checked" : "it is checked";
    return failed(what + (c.on ? " checked" : " not checked"),
                  seen + "; checked in " + titleOf(place.hwnd) + ": " + joined(checkedButtons(place.hwnd)));
}

// --- output ------------------------------------------------------------------------

Outcome snapshot(const Command& c) {
    std::string path = resolvePath(c.text).string();
    bool written = false;
    if (c.in) {
        HWND hwnd = driver::findWindow(*c.in);
        if (hwnd == NULLHANDLE) {
            return failed("a window titled " + inQuotes(*c.in) + " to take a snapshot of", seenWindows());
        }
        written = driver::snapshotWindow(hwnd, path);
    } else {
        written = driver::snapshotScreen(path);
    }
    // A file that cannot be written says nothing about the desktop, so this is an error of the
    // script and not a failed expectation.
    if (!written) {
        return Outcome{Outcome::Kind::ScriptError, "the snapshot written to " + inQuotes(path),
                       "the file cannot be written"};
    }
    return done();
}

Outcome dump(const Command& c) {
    std::string tree = windowTree();
    // No file name means standard output. The flush sends the tree out at once, so it does not sit
    // in the buffer while the script goes on.
    if (c.text.empty()) {
        std::fputs(tree.c_str(), stdout);
        std::fflush(stdout);
        return done();
    }
    std::ofstream out(resolvePath(c.text), std::ios::binary);
    out << tree;
    // One test after the write also covers a file that did not open, because such a stream is
    // already in the failed state.
    if (!out) {
        return Outcome{Outcome::Kind::ScriptError, "the window tree written to " + inQuotes(c.text),
                       "the file cannot be written"};
    }
    return done();
}

}  // namespace

// Hands each operation to its method; the short ones are done in place. Only the expectations
// about started and opened programs touch state, so it must be the same object for the whole
// script.
Outcome runCommand(const Command& c, RunState& state) {
    switch (c.op) {
        case Op::Press:
        case Op::Hold:
            return press(c);
        case Op::Type:
            return type(c);
        case Op::Click:
        case Op::DoubleClick:
        case Op::RightClick:
            return mouse(c);
        case Op::Choose:
            return choose(c);
        case Op::Answer:
            return answer(c);
        case Op::Close:
            return close(c);
        case Op::Wait:
            // Waiting moves the driver's clock forward; there is no sleep here.
            driver::advanceClock(static_cast<ULONG>(c.number));
            return done();
        case Op::Move:
        case Op::Size:
            return moveOrSize(c);
        case Op::Host: {
            HWND hwnd = driver::createHostWindow(c.text, !c.hidden, static_cast<PID>(c.number));
            return hwnd != NULLHANDLE ? done() : failed("a host window made", "the desktop refused it");
        }
        case Op::Appear:
            // The two texts change places on the way: the first entry of texts goes first and text
            // second. As in expectMessage, texts must not be empty.
            driver::appearOnStart(c.texts.front(), c.text, static_cast<ULONG>(c.number));
            return done();
        case Op::CapsLock:
            driver::setCapsLock(c.on);
            return done();
        case Op::ExpectCapsLock:
            return expectCapsLock(c);
        case Op::ExpectChecked:
            return expectChecked(c);
        case Op::ExpectWindow:
            return expectWindow(c);
        case Op::ExpectText:
            return expectText(c);
        case Op::ExpectRows:
            return expectRows(c);
        case Op::ExpectSelected:
            return expectSelected(c);
        case Op::ExpectMessage:
            return expectMessage(c);
        case Op::ExpectStarted:
        case Op::ExpectOpened:
            return expectStarted(c, state);
        case Op::ExpectFile:
            return expectFile(c);
        case Op::ExpectKeys:
            return expectKeys(c);
        case Op::ExpectExit:
            // Getting here means the program has not ended, so there is no exit status to compare.
            // runAtExit catches the same operation before it reaches this switch.
            return Outcome{Outcome::Kind::ScriptError, "the program to have ended", "it still runs"};
        case Op::ExpectPlace:
            return expectPlace(c);
        case Op::Snapshot:
            return snapshot(c);
        case Op::Dump:
            return dump(c);
    }
    return done();
}

// For commands carried out once the program has ended and its status is known. All but the exit
// check go the ordinary way, so files and started programs can still be examined.
Outcome runAtExit(const Command& c, RunState& state, int exitStatus) {
    if (c.op == Op::ExpectExit) {
        return exitStatus == c.number ? done()
                                      : failed("exit status " + std::to_string(c.number),
                                               "exit status " + std::to_string(exitStatus));
    }
    return runCommand(c, state);
}

}  // namespace pm::script
