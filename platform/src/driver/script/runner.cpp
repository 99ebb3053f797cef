#include "driver/script/runner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "core/queue.h"
#include "pm/driver.h"

namespace pm::script {

namespace {

// The runner that the exit hook reports to; one script runs per process.
Runner* gRunner = nullptr;

void exitHook(int status, void*) {
    if (gRunner != nullptr) {
        gRunner->onExit(status);
    }
}

[[noreturn]] void endProcess(int status) {
    // Immediately: the program may be deep inside a window procedure or a
    // modal loop, where running its static destructors is not safe.
    std::fflush(nullptr);
    _exit(status);
}

// How many times the ending is tried before the program counts as refusing
// to end: each try closes one window, and a program has a few at most.
constexpr int kMaxEndings = 20;

// A report is read by a person: each of its lines quotes at most this much
// of the script's line, a text it expected or one the desktop holds.
constexpr size_t kReportLineLimit = 300;

std::string linesCut(const std::string& text) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        out += excerpt(std::string_view(text).substr(start, end == std::string::npos ? end : end - start),
                       kReportLineLimit);
        if (end == std::string::npos) {
            return out;
        }
        out += '\n';
        start = end + 1;
    }
}

HWND frontmostFrameOfOurs() {
    for (HWND hwnd : driver::topLevelWindows()) {
        if (WinIsWindowVisible(hwnd) && driver::className(hwnd) == std::string(WC_FRAME)) {
            return hwnd;
        }
    }
    return NULLHANDLE;
}

}  // namespace

Runner::Runner(Script script) : script_(std::move(script)) {
    gRunner = this;
    static const bool hooked = on_exit(exitHook, nullptr) == 0;
    (void)hooked;
}

Runner::~Runner() {
    if (gRunner == this) {
        gRunner = nullptr;
    }
}

void Runner::fail(int line, const std::string& source, const Outcome& outcome) {
    bool scriptError = outcome.kind == Outcome::Kind::ScriptError;
    std::string shown = source.substr(std::min(source.find_first_not_of(" \t"), source.size()));
    std::string report = script_.name + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         (scriptError ? "script error: " : "failed: ") + linesCut(shown) + "\n";
    report += "  expected: " + linesCut(outcome.expected) + "\n";
    report += "  seen:     " + linesCut(outcome.seen) + "\n";
    report += linesCut(windowTree());
    std::fputs(report.c_str(), stderr);
    endProcess(scriptError ? kScriptErrorStatus : kFailedStatus);
}

bool Runner::onWait(core::MessageQueue& queue) {
    // The script works the program's windows, which live on the thread that
    // waited first; another thread's wait gets nothing from it.
    if (!thread_) {
        thread_ = queue.thread();
    }
    if (queue.thread() != *thread_) {
        return false;
    }
    while (next_ < script_.body.size()) {
        const Command& command = script_.body[next_++];
        Outcome outcome = runCommand(command, state_);
        if (outcome.kind != Outcome::Kind::Done) {
            fail(command.line, command.source, outcome);
        }
        if (isInput(command.op)) {
            return true;
        }
    }
    return end(queue);
}

bool Runner::end(core::MessageQueue& queue) {
    if (script_.end == EndMode::Wait) {
        return false;
    }
    if (++endings_ > kMaxEndings) {
        Outcome outcome{
            Outcome::Kind::Failed, "the program to end",
            "it still waits for input after being ended " + std::to_string(kMaxEndings) + " times"};
        fail(script_.endLine, script_.endLine ? script_.endSource : "the end of the script", outcome);
    }
    if (script_.end == EndMode::Quit) {
        WinPostQueueMsg(queue.handle(), WM_QUIT, nullptr, nullptr);
        return true;
    }
    // As a user would: close the frontmost window with its system menu's
    // Close; a dialog goes first, then the window that opened it.
    HWND frame = frontmostFrameOfOurs();
    if (frame == NULLHANDLE) {
        return false;
    }
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    return true;
}

void Runner::onStall() {
    if (thread_ && std::this_thread::get_id() != *thread_) {
        // Another thread of the program waits in vain; it is ended as
        // without a script, and the script goes on.
        std::fputs("pm: a thread waits for input that will never come; ending its loop\n", stderr);
        return;
    }
    stalled_ = true;
    std::string where = next_ < script_.body.size() ? "line " + std::to_string(script_.body[next_].line)
                                                    : "the end of the script";
    std::string report = script_.name + ": failed: the program waits for input that will never come (at " +
                         where + "); ending it\n" + linesCut(windowTree());
    std::fputs(report.c_str(), stderr);
}

void Runner::onExit(int status) {
    gRunner = nullptr;  // once only, whatever follows
    if (stalled_) {
        endProcess(kFailedStatus);
    }
    if (next_ < script_.body.size()) {
        const Command& command = script_.body[next_];
        fail(command.line, command.source,
             Outcome{Outcome::Kind::Failed, "the program to run this line",
                     "the program ended with exit status " + std::to_string(status) + " before it"});
    }
    for (const Command& command : script_.tail) {
        Outcome outcome = runAtExit(command, state_, status);
        if (outcome.kind != Outcome::Kind::Done) {
            fail(command.line, command.source, outcome);
        }
    }
}

std::shared_ptr<Runner> loadScript(const std::string& name) {
    std::string text;
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "pm: PMLINUX_SCRIPT=%s: the script cannot be read (%s)\n", name.c_str(),
                         std::strerror(errno));
            endProcess(kScriptErrorStatus);
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ParseResult parsed = parseScript(text, name);
    if (parsed.error) {
        std::fprintf(stderr, "%s:%d: script error: %s\n", name.c_str(), parsed.error->line,
                     parsed.error->message.c_str());
        endProcess(kScriptErrorStatus);
    }
    return std::make_shared<Runner>(std::move(parsed.script));
}

}  // namespace pm::script
