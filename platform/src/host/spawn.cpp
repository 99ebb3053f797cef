/*
 * Starts a program with posix_spawn, detached from our session, and hands its pid to the reaper.
 * spawnDetached first gathers the child's setup steps and attributes in two owning wrappers, then
 * builds the pointer arrays for the arguments and the environment, and spawns. The environment may
 * gain a startup id, asked at each spawn from a source that setStartupIdSource keeps in
 * process-wide state. Nothing here locks that state, so it must not change while another thread
 * spawns.
 */
#include "host/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "host/errors.h"
#include "host/reaper.h"
#include "pmdos.h"

extern char** environ;

namespace pm::host {

namespace {

// ok_ records whether init succeeded, since destroying an object that was never initialised is
// undefined. Copies are barred because two destructors would then release the same object.
class FileActions {
  public:
    FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_) {
            ::posix_spawn_file_actions_destroy(&actions_);
        }
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

class Attributes {
  public:
    Attributes() { ok_ = ::posix_spawnattr_init(&attr_) == 0; }
    ~Attributes() {
        if (ok_) {
            ::posix_spawnattr_destroy(&attr_);
        }
    }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    bool ok() const { return ok_; }
    posix_spawnattr_t* get() { return &attr_; }

  private:
    posix_spawnattr_t attr_{};
    bool ok_ = false;
};

// The pointers lead into the given strings, so that vector must stay alive and unchanged until
// posix_spawn returns. Two strings give three pointers, the last one null, which marks the end of
// the array.
std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings) {
        pointers.push_back(const_cast<char*>(s.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The source and the variable's name outlive every static: presenters, which
// the desktop (a static) owns, set them from their destructors too.
std::function<std::string()>& startupIdSource() {
    static auto* source = new std::function<std::string()>();
    return *source;
}

const char*& startupIdVariable() {
    static const char* variable = "DESKTOP_STARTUP_ID";
    return variable;
}

// The environment with the startup id in it, or the one given, unchanged.
std::optional<std::vector<std::string>> withStartupId(const std::optional<std::vector<std::string>>& given) {
    if (!startupIdSource()) {
        return given;
    }
    std::string id = startupIdSource()();
    if (id.empty()) {
        return given;
    }
    std::vector<std::string> env;
    if (given) {
        env = *given;
    } else {
        // Adding one variable takes a complete list, so without a given environment ours is copied
        // first.
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
    }
    const std::string assignment = std::string(startupIdVariable()) + "=";
    // An inherited id belongs to another start and must not stand beside the new one. The "=" in
    // the prefix keeps variables whose names are merely longer.
    std::erase_if(env, [&assignment](const std::string& s) { return s.starts_with(assignment); });
    env.push_back(assignment + id);
    return env;
}

}  // namespace

void setStartupIdSource(std::function<std::string()> source, const char* variable) {
    startupIdSource() = std::move(source);
    startupIdVariable() = variable;
}

SpawnResult spawnDetached(const SpawnRequest& request) {
    if (request.program.empty() || request.argv.empty()) {
        return {ERROR_INVALID_PARAMETER, 0};
    }
    FileActions actions;
    Attributes attr;
    if (!actions.ok() || !attr.ok()) {
        return {ERROR_NOT_ENOUGH_MEMORY, 0};
    }
    // These calls return an error number instead of setting errno. The first failure skips the
    // remaining steps and goes to errorFromErrno.
    int rc = ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0) {
        rc = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
    }
    if (rc == 0 && !request.workingDirectory.empty()) {
        rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), request.workingDirectory.c_str());
    }
    sigset_t none;
    sigset_t all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    if (rc == 0) {
        rc = ::posix_spawnattr_setflags(attr.get(),
                                        POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    if (rc == 0) {
        // A blocked or ignored signal would otherwise stay so across the exec. Both sets take
        // effect through the flags set above.
        rc = ::posix_spawnattr_setsigmask(attr.get(), &none);
    }
    if (rc == 0) {
        rc = ::posix_spawnattr_setsigdefault(attr.get(), &all);
    }
    if (rc != 0) {
        return {errorFromErrno(rc), 0};
    }

    std::vector<char*> argv = pointersTo(request.argv);
    const std::optional<std::vector<std::string>> environment = withStartupId(request.environment);
    std::vector<char*> envp;
    if (environment) {
        envp = pointersTo(*environment);
    }
    pid_t pid = 0;
    rc = ::posix_spawn(&pid, request.program.c_str(), actions.get(), attr.get(), argv.data(),
                       environment ? envp.data() : environ);
    if (rc != 0) {
        return {errorFromErrno(rc), 0};
    }
    // An ended child stays a zombie until it is waited for.
    reapWhenDone(pid);
    return {NO_ERROR, pid};
}

}  // namespace pm::host
