// The driver: how tests and scripts work a program on the headless desktop.
// It presses keys and clicks as a user would (through the same input path as
// a presenter), lets the virtual clock run, runs the queue until it is idle,
// and reads what the desktop shows.
//
// Not for the program itself: an application calls only the platform API.
#ifndef PM_DRIVER_H
#define PM_DRIVER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pm.h"

#define PM_DRIVER_API __attribute__((visibility("default")))

namespace pm::presenter {
class Presenter;
}

// Most calls work any presenter. Those that script time, idle actions and
// the host's side (whenIdle, pendingIdleActions, advanceClock, after,
// stalled, refuseSystemHook, setMonitors, hostKeys, appearOnStart,
// startedPrograms) need
// the headless one;
// under another presenter they end the process with a message on standard
// error.
namespace pm::driver {

// --- the desktop ---------------------------------------------------------------

// Destroys every window, releases every hook, empties the switch list and
// the started-program record, clears scripted input and restarts the clock.
// For tests that share one process.
PM_DRIVER_API void resetDesktop();
// Puts another presenter in place (a test's own); answers the one it
// replaces, so that the test can put it back.
PM_DRIVER_API std::unique_ptr<presenter::Presenter> replacePresenter(
    std::unique_ptr<presenter::Presenter> presenter);

// Refuses (or again grants) the system-wide keys that the first input hook on
// the system queue asks for: WinSetHook then fails, as it does for a second
// program on a display whose keys are taken. resetDesktop grants them again.
PM_DRIVER_API void refuseSystemHook(bool refuse);

// The monitors of the headless screen, in the platform's coordinates: each
// one's area and work area (less its panels), one of them the primary. An
// empty list, as resetDesktop leaves it, is one monitor of the screen.
struct MonitorArea {
    RECTL area;
    RECTL workArea;
    bool primary = false;
};
PM_DRIVER_API void setMonitors(const std::vector<MonitorArea>& monitors);

// Runs a program inside this process as if it were the executable at path:
// modules are looked for in path's folder. An empty path goes back to the
// process's own executable.
PM_DRIVER_API void setProgramPath(const std::string& path);

// --- keyboard --------------------------------------------------------------------
// Modifiers are KC_SHIFT, KC_CTRL and KC_ALT.

// Caps Lock as the keyboard's light shows it (WinGetKeyState's VK_CAPSLOCK);
// pressing VK_CAPSLOCK turns it over. resetDesktop turns it off.
PM_DRIVER_API void setCapsLock(bool on);
PM_DRIVER_API bool capsLock();
// Presses and releases a key that types ch (Shift follows from ch, and from
// Caps Lock, on when capsLock is true or the keyboard's is on).
PM_DRIVER_API void pressChar(char ch, USHORT modifiers = 0, bool capsLock = false);
// Presses and releases a key without a character: VK_TAB, VK_ESC, VK_F1, ...
PM_DRIVER_API void pressVirtualKey(USHORT vk, USHORT modifiers = 0);
// Holds a key down for count key-down messages (the first a press, each
// later one a repeat, with KC_PREVDOWN), then releases it.
PM_DRIVER_API void holdChar(char ch, USHORT modifiers, int count);
PM_DRIVER_API void holdVirtualKey(USHORT vk, USHORT modifiers, int count);
// Types text, one key press per character.
PM_DRIVER_API void typeText(const std::string& text);
// Delivers one raw WM_CHAR as the keyboard would.
PM_DRIVER_API bool deliverKey(USHORT flags, UCHAR repeat, UCHAR scan, USHORT ch, USHORT vk);

// --- mouse -------------------------------------------------------------------------
// Points are in the window's own coordinates; without them, the centre.

PM_DRIVER_API bool click(HWND hwnd);
PM_DRIVER_API bool click(HWND hwnd, LONG x, LONG y);
PM_DRIVER_API bool doubleClick(HWND hwnd);
PM_DRIVER_API bool doubleClick(HWND hwnd, LONG x, LONG y);
PM_DRIVER_API bool rightClick(HWND hwnd);
PM_DRIVER_API bool rightClick(HWND hwnd, LONG x, LONG y);
PM_DRIVER_API bool clickScreen(LONG x, LONG y);
// Clicks a dialog or frame control found by its id.
PM_DRIVER_API bool clickControl(HWND parent, ULONG id);

// --- running -------------------------------------------------------------------------

// Retrieves and dispatches messages of the calling thread's queue until none
// is left. False when the budget ran out first: a loop that never goes idle.
PM_DRIVER_API bool runUntilIdle(int budget = 10000);
// Something to do the next time the program waits for input, for example
// inside a modal dialog's loop. Actions run one per wait, in order.
PM_DRIVER_API void whenIdle(std::function<void()> action);
PM_DRIVER_API size_t pendingIdleActions();
// Lets the virtual clock run, firing what falls due.
PM_DRIVER_API void advanceClock(ULONG msec);
PM_DRIVER_API void after(ULONG msec, std::function<void()> action);
PM_DRIVER_API ULONG clock();
// True when the program waited for input that nothing would give it; the
// presenter then posted WM_QUIT so that the program's loops ended.
PM_DRIVER_API bool stalled();

// --- host windows (other applications' windows) -----------------------------------

// What the host does to its windows, as a presenter reports it (titles in
// UTF-8). Each keeps the window's switch-list item in step.
PM_DRIVER_API HWND createHostWindow(const std::string& title, bool visible = true, PID pid = 0);
PM_DRIVER_API bool setHostWindowTitle(HWND hwnd, const std::string& title);
PM_DRIVER_API bool setHostWindowVisible(HWND hwnd, bool visible);
PM_DRIVER_API bool setHostWindowMinimized(HWND hwnd, bool minimized);
PM_DRIVER_API bool destroyHostWindow(HWND hwnd);
// The user activates a host window (clicks into it, say).
PM_DRIVER_API bool activateHostWindow(HWND hwnd);
// The WM_CHAR messages that reached the application behind a host window.
PM_DRIVER_API std::vector<QMSG> hostKeys(HWND hwnd);
// Makes a host window with this title appear when a started program's or an
// opened object's title or source contains match, delay milliseconds later.
PM_DRIVER_API void appearOnStart(const std::string& match, const std::string& title, ULONG delay);

// --- reading the desktop ------------------------------------------------------------------

PM_DRIVER_API std::string windowText(HWND hwnd);
PM_DRIVER_API std::string className(HWND hwnd);
PM_DRIVER_API std::vector<HWND> children(HWND hwnd);  // front to back
PM_DRIVER_API std::vector<HWND> topLevelWindows();    // front to back
// The first visible top-level window with this title.
PM_DRIVER_API HWND findWindow(const std::string& title);
PM_DRIVER_API std::vector<std::string> listBoxRows(HWND listBox);
PM_DRIVER_API std::vector<LONG> listBoxSelection(HWND listBox);
// The centre of a row in the list box's own coordinates, for a click on it.
// A row out of sight is scrolled into view first, as a user would with the
// scroll bar. False for a row that does not exist.
PM_DRIVER_API bool listBoxRowPoint(HWND listBox, LONG row, POINTL& point);
PM_DRIVER_API HWND activeWindow();
PM_DRIVER_API HWND focusWindow();

// What a static or a button draws as its text: a mnemonic's tilde is not
// shown, and mnemonic is the index of the underlined character (-1: none).
struct ShownText {
    std::string text;
    LONG mnemonic = -1;
};
PM_DRIVER_API ShownText shownText(HWND control);
// A check box's or radio button's check state (0, 1, or 2 for a three-state
// box's third); -1 for a window that is neither.
PM_DRIVER_API int buttonCheck(HWND button);
// The resource id of the bitmap or icon that a static shows; 0 when it shows
// none (also when the resource it names does not exist).
PM_DRIVER_API ULONG shownImage(HWND control);

struct StartedProgram {
    bool object = false;  // opened as an object rather than started as a session
    std::string program;
    std::vector<std::string> args;
    std::string workingDirectory;
    std::string title;
    std::string source;
    long pid = 0;
};
PM_DRIVER_API std::vector<StartedProgram> startedPrograms();

// --- menus ---------------------------------------------------------------------------------
// A menu is named by its window or by a frame, which stands for its action bar.

// Chooses a menu item with clicks, as a user would: path names the items from
// the menu down, separated by '/', each by its text (the tilde may be left
// out) or as "#id". Only the menu's own messages are dispatched on the way,
// so the command that the choice posts waits in the queue for the program's
// loop. False when an item is missing or does not take the click (disabled,
// or inside a disabled frame).
PM_DRIVER_API bool chooseMenuItem(HWND frameOrMenu, const std::string& path);
// The innermost pop-up open from a menu, NULLHANDLE while none is open.
PM_DRIVER_API HWND openMenu(HWND frameOrMenu);
// True while the menu is in menu mode (highlighted by the keyboard, or a
// pop-up of it open).
PM_DRIVER_API bool inMenuMode(HWND frameOrMenu);

// --- pixels ---------------------------------------------------------------------------------
// What the presenter's framebuffers hold: 0x00RRGGBB, rows from the top.

struct Image {
    LONG width = 0;
    LONG height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(LONG x, LONG yFromTop) const {
        return pixels[static_cast<size_t>(yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Paints every window of the calling thread that needs it, at once, as the
// queue would when idle.
PM_DRIVER_API void paintPending();
// The screen: the desktop's colour and every visible top-level window over
// those behind it; or one window as it shows. Both paint what is pending first.
PM_DRIVER_API Image screenImage();
PM_DRIVER_API Image windowImage(HWND hwnd);
// PNG files of them (false when the file cannot be written).
PM_DRIVER_API bool snapshotScreen(const std::string& path);
PM_DRIVER_API bool snapshotWindow(HWND hwnd, const std::string& path);
PM_DRIVER_API bool writePng(const Image& image, const std::string& path);
PM_DRIVER_API bool readPng(const std::string& path, Image& image);

// --- message trace for tests -------------------------------------------------------------

// How the message that the calling window procedure handles reached it.
PM_DRIVER_API bool currentMessageWasPosted();
// True when the message was sent from inside WinDefWindowProc or a built-in
// control's default handling.
PM_DRIVER_API bool currentMessageFromDefault();

}  // namespace pm::driver

#endif
