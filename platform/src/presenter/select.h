// Chooses the presenter for a new desktop, from the platform's environment:
//
//   PMLINUX_PRESENTER=headless  the headless desktop (in memory)
//   PMLINUX_PRESENTER=x11       real X11 windows on $DISPLAY
//   unset                       X11 when DISPLAY is set; headless when a script
//                               is named or this build has no X11 presenter;
//                               otherwise a clear error
//   PMLINUX_SCRIPT=FILE or -    a script for the headless desktop to run
//
// A choice that cannot be met ends the process with status 2 and a message
// on standard error, before the program has shown anything.
#pragma once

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

enum class Kind { Headless, X11 };

struct Choice {
    std::optional<Kind> kind;  // empty: no presenter can be chosen, see error
    std::string error;
};

// The rule above as a function of the variables' values (NULL: unset).
Choice choosePresenter(const char* presenter, const char* display, const char* script, bool haveX11);

}  // namespace pm::presenter
