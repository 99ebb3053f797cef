#include "presenter/select.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/script/runner.h"
#include "presenter/headless.h"
#include "presenter/x11/x11.h"

namespace pm::presenter {

namespace {

bool gClaimedForDriver = false;

constexpr bool kHaveX11 = true;

[[noreturn]] void cannotStart(const std::string& why) {
    std::fprintf(stderr, "pm: %s\n", why.c_str());
    std::fflush(nullptr);
    _exit(script::kScriptErrorStatus);
}

std::unique_ptr<Presenter> headlessWithScript(const char* scriptName) {
    auto headless = std::make_unique<Headless>(Headless::screenFromEnvironment());
    if (scriptName != nullptr && *scriptName != '\0') {
        std::shared_ptr<script::Runner> runner = script::loadScript(scriptName);
        headless->setRefuseSystemHook(runner->refusesSystemHook());
        headless->setInputSource([runner](core::MessageQueue& queue) { return runner->onWait(queue); });
        headless->setStallHandler([runner] { runner->onStall(); });
    }
    return headless;
}

}  // namespace

void claimForDriver() {
    gClaimedForDriver = true;
}

Choice choosePresenter(const char* presenter, const char* display, const char* script, bool haveX11) {
    bool scripted = script != nullptr && *script != '\0';
    std::string_view asked = presenter != nullptr ? presenter : "";
    if (asked == "headless") {
        return {Kind::Headless, {}};
    }
    if (asked == "x11") {
        if (scripted) {
            return {std::nullopt,
                    "PMLINUX_SCRIPT runs on the headless desktop only; unset PMLINUX_PRESENTER=x11 "
                    "or PMLINUX_SCRIPT"};
        }
        if (!haveX11) {
            return {std::nullopt, "PMLINUX_PRESENTER=x11, but this build has no X11 presenter"};
        }
        if (display == nullptr || *display == '\0') {
            return {std::nullopt, "PMLINUX_PRESENTER=x11, but DISPLAY is not set"};
        }
        return {Kind::X11, {}};
    }
    if (!asked.empty()) {
        return {std::nullopt,
                "PMLINUX_PRESENTER=" + std::string(asked) + ": unknown presenter (headless or x11)"};
    }
    if (scripted || !haveX11) {
        return {Kind::Headless, {}};
    }
    if (display != nullptr && *display != '\0') {
        return {Kind::X11, {}};
    }
    return {std::nullopt,
            "no display: DISPLAY is not set. Start the program on an X display, or set "
            "PMLINUX_PRESENTER=headless (with PMLINUX_SCRIPT=FILE to run a script)"};
}

std::unique_ptr<Presenter> createDefault() {
    if (gClaimedForDriver) {
        return std::make_unique<Headless>(Headless::screenFromEnvironment());
    }
    const char* script = std::getenv("PMLINUX_SCRIPT");
    const char* display = std::getenv("DISPLAY");
    Choice choice = choosePresenter(std::getenv("PMLINUX_PRESENTER"), display, script, kHaveX11);
    if (!choice.kind) {
        cannotStart(choice.error);
    }
    if (*choice.kind == Kind::X11) {
        if (auto x11 = createX11(display)) {
            return x11;
        }
        cannotStart("the X11 presenter cannot open the display " + std::string(display ? display : ""));
    }
    return headlessWithScript(script);
}

}  // namespace pm::presenter
