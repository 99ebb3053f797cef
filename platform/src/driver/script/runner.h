// Runs a script on the headless desktop: the presenter asks it for input
// each time the program's thread waits, it hands out one step at a time and
// ends the program as the script says when it has no more lines. At process
// exit it checks the lines after the end line, the exit status among them.
//
// Exit statuses beside the program's own: 2 for a script that cannot run
// (unreadable, a mistake in it, a file it cannot write), 3 for a run that
// failed (an expectation not met, the program stalled or ended too early).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "driver/script/commands.h"
#include "driver/script/script.h"

namespace pm::core {
class MessageQueue;
}

namespace pm::script {

inline constexpr int kScriptErrorStatus = 2;
inline constexpr int kFailedStatus = 3;

class Runner {
  public:
    explicit Runner(Script script);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // The program waits for input: runs the script's next lines up to and
    // including one input line, or ends the program once there are none.
    // False when it gave the program nothing (then the presenter goes on to
    // its clock and, in the end, the stall rule).
    bool onWait(core::MessageQueue& queue);
    // The presenter found the program waiting for input that will never come.
    void onStall();
    // The process ends with this status (from the program's return or exit).
    void onExit(int status);
    // The script says that another program holds the system-wide keys.
    bool refusesSystemHook() const { return script_.hookRefused; }

  private:
    bool end(core::MessageQueue& queue);
    [[noreturn]] void fail(int line, const std::string& source, const Outcome& outcome);

    Script script_;
    size_t next_ = 0;
    RunState state_;
    int endings_ = 0;
    bool stalled_ = false;
    std::optional<std::thread::id> thread_;  // the program's window thread
};

// Reads and parses the script that PMLINUX_SCRIPT names (a file, or - for
// standard input) and makes its runner; on a mistake it reports it and ends
// the process with status 2 before anything of the program runs.
std::shared_ptr<Runner> loadScript(const std::string& name);

}  // namespace pm::script
