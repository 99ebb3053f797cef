/*
 * Starts a headless sway in a temporary folder, runs programs as its clients and reads its windows
 * back as JSON. start() writes the configuration, spawns sway and waits for its two sockets; their
 * names then go into the environment of every later program, so sway must be the first one
 * spawned. spawn() is the one place that forks, and run() adds waiting and collected output, on
 * which the tree queries and typing rest. programs_ lists the processes still to be ended, and
 * each way of ending one must take it off that list.
 */
#include "sway.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "processes.h"

namespace swaytest {

namespace fs = std::filesystem;

namespace {

// The useradd command below spells the same name out, so the two must change together.
constexpr const char* kUser = "hkltest";

// The session's user, made once when missing: a system user without a home or a shell.
bool sessionUser(uid_t* uid, gid_t* gid) {
    passwd* pw = ::getpwnam(kUser);
    if (pw == nullptr) {
        // The command's status is not looked at; the second lookup decides whether the user
        // exists. Making a user needs root, and start() calls this only as root.
        std::system("useradd --system --no-create-home --shell /usr/sbin/nologin hkltest >/dev/null 2>&1");
        pw = ::getpwnam(kUser);
    }
    if (pw == nullptr) {
        return false;
    }
    *uid = pw->pw_uid;
    *gid = pw->pw_gid;
    return true;
}

}  // namespace

// Each early return gives null and lets the destructor end what was started and remove the folder.
std::unique_ptr<Sway> Sway::start(Options options) {
    std::unique_ptr<Sway> s(new Sway());
    // A writable array, because mkdtemp puts the folder's real name over the X's.
    char name[] = "/tmp/hkl-sway-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
        return nullptr;
    }
    s->root_ = name;
    s->asUser_ = ::geteuid() == 0;
    if (s->asUser_ && !sessionUser(&s->uid_, &s->gid_)) {
        std::fprintf(stderr, "sway: no user %s to run it as\n", kUser);
        return nullptr;
    }
    ::chmod(name, 0755);
    s->runtime_ = s->root_ / "runtime";
    fs::create_directories(s->runtime_);
    fs::create_directories(s->root_ / "home" / ".config");
    ::chmod(s->runtime_.c_str(), 0700);
    std::ofstream config(s->root_ / "config");
    config << "output HEADLESS-1 resolution 1024x768\nxwayland disable\n";
    // The caller's lines come after the fixed ones, so they can change the output set above.
    for (const std::string& line : options.config) {
        config << line << "\n";
    }
    // Closed here so that the whole text is on disk before sway reads it.
    config.close();
    // Ownership is not passed down to what a folder holds, so each folder is given on its own.
    s->giveToUser(s->root_);
    s->giveToUser(s->runtime_);
    s->giveToUser(s->root_ / "home");
    s->giveToUser(s->root_ / "home" / ".config");
    // The socket names are still empty, so this one process gets neither WAYLAND_DISPLAY nor
    // SWAYSOCK. The variables make wlroots run without a screen or input devices and draw in
    // software.
    s->sway_ = s->spawn({"sway", "-c", (s->root_ / "config").string()},
                        {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
                        s->root_ / "sway.log");
    // sway picks its socket names itself, so they are found by looking in the runtime folder. Of
    // "wayland-1" and "wayland-1.lock" only the first is the socket. The display is kept as a bare
    // name, which clients look up in XDG_RUNTIME_DIR, and the IPC socket as a full path.
    bool up = s->waitUntil(
        [&] {
            for (const auto& e : fs::directory_iterator(s->runtime_)) {
                const std::string f = e.path().filename().string();
                if (f.starts_with("wayland-") && !f.ends_with(".lock")) {
                    s->waylandDisplay_ = f;
                } else if (f.starts_with("sway-ipc.")) {
                    s->swaySocket_ = e.path().string();
                }
            }
            return !s->waylandDisplay_.empty() && !s->swaySocket_.empty();
        },
        5s);
    if (!up) {
        std::fprintf(stderr, "sway: did not come up (log in %s)\n", (s->root_ / "sway.log").c_str());
        return nullptr;
    }
    if (options.keyboard) {
        // wtype sleeps for 3600000 ms, one hour, and its virtual keyboard exists for as long as it
        // runs.
        s->keyboard_ = s->spawn({"wtype", "-s", "3600000"});
        s->waitUntil(
            [&] {
                return s->run({"swaymsg", "-r", "-t", "get_inputs"}).out.find("virtual_keyboard") !=
                       std::string::npos;
            },
            2s);
    }
    return s;
}

Sway::~Sway() {
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
        if (*it != sway_) {
            stop(*it);
        }
    }
    // sway goes after the loop over its clients. The test for 0 matters after killSway() or an
    // early failure: a signal to process 0 would reach the test's own process group.
    if (sway_ != 0) {
        stop(sway_);
    }
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void Sway::giveToUser(const fs::path& path) {
    if (asUser_) {
        if (::chown(path.c_str(), uid_, gid_) != 0) {
            std::perror("chown");
        }
    }
}

pid_t Sway::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const fs::path& output) {
    // The environment is built from nothing, so variables of the test process, such as a desktop
    // session's display, do not reach the program.
    std::vector<std::string> environment = {
        "HOME=" + (root_ / "home").string(),
        "XDG_RUNTIME_DIR=" + runtime_.string(),
        "XDG_CONFIG_HOME=" + (root_ / "home" / ".config").string(),
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "SHELL=/bin/sh",
        "LANG=C.UTF-8",
    };
    if (!waylandDisplay_.empty()) {
        environment.push_back("WAYLAND_DISPLAY=" + waylandDisplay_);
        environment.push_back("SWAYSOCK=" + swaySocket_);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    // The argument arrays are made before the fork: in a child of a process with threads,
    // allocating memory could hang on a lock another thread held.
    testsupport::CStrings args(argv);
    testsupport::CStrings envp(environment);
    const std::string out = output.empty() ? "/dev/null" : output.string();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, 0);
        }
        // Groups first, then the group id, the user id last: once the user id is given up, the
        // process may no longer change its groups.
        if (asUser_ && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)) {
            _exit(126);
        }
        if (::chdir(root_.c_str()) != 0) {
            _exit(126);
        }
        ::execvpe(args.data()[0], args.data(), envp.data());
        // Reached only when the program could not be run; 127 is the shell's status for that.
        // _exit leaves the parent's buffered output and exit handlers alone.
        _exit(127);
    }
    programs_.push_back(pid);
    return pid;
}

Sway::Ran Sway::run(const std::vector<std::string>& argv) {
    // Shared by all sessions in the process, so each run has an output file of its own.
    static int count = 0;
    const fs::path out = root_ / ("run-" + std::to_string(++count) + ".out");
    pid_t pid = spawn(argv, {}, out);
    Ran ran;
    // A program still running after 10 s is stopped and its status stays -1, but what it wrote so
    // far is still returned.
    if (auto status = waitExit(pid, 10s)) {
        ran.status = *status;
    } else {
        stop(pid);
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    ran.out = text.str();
    std::error_code ec;
    fs::remove(out, ec);
    return ran;
}

// Asks with SIGTERM, then forces with SIGKILL after 2 s, so it takes about 4 s at most. When the
// signal cannot be sent, it only collects an exit status that may be waiting.
void Sway::stop(pid_t pid) {
    std::erase(programs_, pid);
    if (::kill(pid, SIGTERM) != 0) {
        testsupport::reapWithin(pid, 0ms);
        return;
    }
    if (!testsupport::reapWithin(pid, 2s)) {
        ::kill(pid, SIGKILL);
        testsupport::reapWithin(pid, 2s);
    }
}

std::optional<int> Sway::waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    auto status = testsupport::reapWithin(pid, timeout);
    if (status) {
        // Only a process that has ended leaves the list; after a timeout it stays, and the
        // destructor still ends it.
        std::erase(programs_, pid);
    }
    return status;
}

void Sway::killSway() {
    ::kill(sway_, SIGKILL);
    testsupport::reapWithin(sway_, 2s);
    std::erase(programs_, sway_);
    // The process id may be given to another process now, so it is cleared and the destructor
    // sends it nothing.
    sway_ = 0;
}

nlohmann::json Sway::tree() {
    Ran ran = run({"swaymsg", "-r", "-t", "get_tree"});
    // Parsing without exceptions gives a discarded value for output that is not JSON. An empty
    // object takes its place, so the callers find no windows.
    nlohmann::json j = nlohmann::json::parse(ran.out, nullptr, false);
    return j.is_discarded() ? nlohmann::json::object() : j;
}

std::vector<nlohmann::json> Sway::windows() {
    std::vector<nlohmann::json> out;
    // A std::function, because the lambda has to call itself. A node comes before its children and
    // tiled children before floating ones. Nodes whose app id is missing or null, such as outputs
    // and workspaces, are walked through but not listed.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (node.contains("app_id") && node["app_id"].is_string()) {
            out.push_back(node);
        }
        for (const char* key : {"nodes", "floating_nodes"}) {
            if (node.contains(key)) {
                for (const auto& child : node[key]) {
                    walk(child);
                }
            }
        }
    };
    walk(tree());
    return out;
}

std::optional<nlohmann::json> Sway::window(const std::string& appId, const std::string& title) {
    for (const auto& w : windows()) {
        // An empty title matches any window of the app.
        if (w.value("app_id", "") == appId && (title.empty() || w.value("name", "") == title)) {
            return w;
        }
    }
    return std::nullopt;
}

std::optional<nlohmann::json> Sway::focused() {
    for (const auto& w : windows()) {
        if (w.value("focused", false)) {
            return w;
        }
    }
    return std::nullopt;
}

bool Sway::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The condition is tested before the clock, so it is tried at least once even with a
        // timeout of 0.
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// Modifiers go down in the order given and up in reverse: F1 with ctrl and shift runs wtype -M
// ctrl -M shift -k F1 -m shift -m ctrl.
bool Sway::type(const std::string& key, const std::vector<std::string>& modifiers) {
    std::vector<std::string> argv{"wtype"};
    for (const std::string& m : modifiers) {
        argv.insert(argv.end(), {"-M", m});
    }
    // A name of more than one letter is a key's name (F1, Return), else the letter itself.
    if (key.size() > 1) {
        argv.insert(argv.end(), {"-k", key});
    } else {
        argv.push_back(key);
    }
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        argv.insert(argv.end(), {"-m", *it});
    }
    return run(argv).status == 0;
}

}  // namespace swaytest
