// Chooses the presenter for a new desktop, from the platform's environment:
//
//   PMLINUX_PRESENTER=headless  the headless desktop (in memory)
//   PMLINUX_PRESENTER=x11       real X11 windows on $DISPLAY (also Xwayland)
//   PMLINUX_PRESENTER=wayland   native Wayland windows on $WAYLAND_DISPLAY
//   unset                       Wayland when WAYLAND_DISPLAY names a compositor
//                               that answers, else X11 when DISPLAY is set;
//                               headless when a script is named or this build
//                               has no X11 presenter; otherwise a clear error
//   PMLINUX_SCRIPT=FILE or -    a script for the headless desktop to run
//
// A choice that cannot be met ends the process with status 2 and a message
// on standard error, before the program has shown anything; a compositor
// that answers but cannot show windows (no xdg_wm_base or wl_shm), with 1.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "presenter/presenter.h"

namespace pm::presenter {

std::unique_ptr<Presenter> createDefault();

// The driver works the headless desktop only: once it has claimed the
// desktop, every presenter made is a headless one without a script, whatever
// the environment says (tests run on developers' desktops too).
void claimForDriver();

enum class Kind { Headless, X11, Wayland };

struct Choice {
    std::optional<Kind> kind;  // empty: no presenter can be chosen, see error
    std::string error;
};

// What the choice depends on: the variables' values (NULL: unset), and
// whether a compositor answers at WAYLAND_DISPLAY (asked only when it counts).
struct Environment {
    const char* presenter = nullptr;
    const char* display = nullptr;
    const char* waylandDisplay = nullptr;
    const char* script = nullptr;
    bool haveX11 = true;
    std::function<bool()> waylandAnswers;
};

// The rule above as a function of the environment.
Choice choosePresenter(const Environment& env);

}  // namespace pm::presenter
