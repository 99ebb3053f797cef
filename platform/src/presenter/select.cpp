/*
 * Decides which presenter a desktop gets and builds it. createDefault collects the environment,
 * choosePresenter turns it into a kind or an error without side effects of its own, and
 * createDefault then constructs that kind. Once a kind is chosen there is no falling back to
 * another: a failure to open it ends the process.
 */
#include "presenter/select.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/script/runner.h"
#include "presenter/headless.h"
#include "presenter/wayland/wayland.h"
#include "presenter/x11/x11.h"

namespace pm::presenter {

namespace {

// Read at each createDefault call, so a claim affects only presenters made after it. Nothing here
// resets it.
bool gClaimedForDriver = false;

constexpr bool kHaveX11 = true;

// An empty variable counts as unset.
bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// _exit runs no atexit handlers or static destructors and flushes no streams, so all of stdio is
// flushed first.
[[noreturn]] void cannotStart(const std::string& why, int status = script::kScriptErrorStatus) {
    std::fprintf(stderr, "pm: %s\n", why.c_str());
    std::fflush(nullptr);
    _exit(status);
}

// Both handlers share ownership of the runner, which therefore lives as long as either does. With
// no script the desktop is left without them.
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

Choice choosePresenter(const Environment& env) {
    const bool scripted = isSet(env.script);
    // Null and empty both mean that no presenter was asked for. An explicit name is settled before
    // the script and the displays are looked at.
    std::string_view asked = env.presenter != nullptr ? env.presenter : "";
    if (asked == "headless") {
        return {Kind::Headless, {}};
    }
    if (asked == "x11" || asked == "wayland") {
        if (scripted) {
            return {std::nullopt,
                    "PMLINUX_SCRIPT runs on the headless desktop only; unset PMLINUX_PRESENTER=" +
                        std::string(asked) + " or PMLINUX_SCRIPT"};
        }
        // Only the variable is checked here; whether the compositor can be used shows when
        // createWayland runs.
        if (asked == "wayland") {
            if (!isSet(env.waylandDisplay)) {
                return {std::nullopt, "PMLINUX_PRESENTER=wayland, but WAYLAND_DISPLAY is not set"};
            }
            return {Kind::Wayland, {}};
        }
        if (!env.haveX11) {
            return {std::nullopt, "PMLINUX_PRESENTER=x11, but this build has no X11 presenter"};
        }
        if (!isSet(env.display)) {
            return {std::nullopt, "PMLINUX_PRESENTER=x11, but DISPLAY is not set"};
        }
        return {Kind::X11, {}};
    }
    if (!asked.empty()) {
        return {std::nullopt,
                "PMLINUX_PRESENTER=" + std::string(asked) + ": unknown presenter (headless, x11 or wayland)"};
    }
    if (scripted) {
        return {Kind::Headless, {}};
    }
    // The probe runs last, and only if one was supplied, as calling an empty std::function throws.
    // If WAYLAND_DISPLAY is set but nothing answers, a DISPLAY of ":0" still leads to X11 below.
    if (isSet(env.waylandDisplay) && env.waylandAnswers && env.waylandAnswers()) {
        return {Kind::Wayland, {}};
    }
    if (!env.haveX11) {
        return {Kind::Headless, {}};
    }
    if (isSet(env.display)) {
        return {Kind::X11, {}};
    }
    return {std::nullopt,
            "no display: neither WAYLAND_DISPLAY names a compositor that answers nor is DISPLAY set. "
            "Start the program on a desktop, or set PMLINUX_PRESENTER=headless (with "
            "PMLINUX_SCRIPT=FILE to run a script)"};
}

std::unique_ptr<Presenter> createDefault() {
    if (gClaimedForDriver) {
        return std::make_unique<Headless>(Headless::screenFromEnvironment());
    }
    Environment env;
    env.presenter = std::getenv("PMLINUX_PRESENTER");
    env.display = std::getenv("DISPLAY");
    env.waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    env.script = std::getenv("PMLINUX_SCRIPT");
    env.haveX11 = kHaveX11;
    // Holding env by reference is enough, as the probe is called only inside choosePresenter,
    // while env is alive.
    env.waylandAnswers = [&env] { return waylandAnswers(env.waylandDisplay); };
    Choice choice = choosePresenter(env);
    if (!choice.kind) {
        cannotStart(choice.error);
    }
    if (*choice.kind == Kind::Wayland) {
        std::string why;
        if (auto wayland = createWayland(env.waylandDisplay, &why)) {
            return wayland;
        }
        // A compositor that cannot show our windows is a fault of the desktop, not of the call.
        cannotStart(why + " (WAYLAND_DISPLAY=" + std::string(env.waylandDisplay) + ")", 1);
    }
    if (*choice.kind == Kind::X11) {
        if (auto x11 = createX11(env.display)) {
            return x11;
        }
        cannotStart("the X11 presenter cannot open the display " +
                    std::string(env.display ? env.display : ""));
    }
    // Only Kind::Headless gets this far, since the other branches return or exit. The script may
    // be null.
    return headlessWithScript(env.script);
}

}  // namespace pm::presenter
