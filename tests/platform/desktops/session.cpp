#include "session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "processes.h"

namespace desktoptest {

namespace fs = std::filesystem;

namespace {

// Every process any session started itself, so that the orphans it adopts
// can be told from the programs another session still waits for.
std::set<pid_t>& spawned() {
    static std::set<pid_t> pids;
    return pids;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The processes of ours this test process did not start itself: those that
// a program of ours left behind (a bus's services, what HKL started),
// which come to us as their parent ends. Whether each still runs, too.
std::vector<std::pair<pid_t, bool>> adoptedOrphans() {
    std::vector<std::pair<pid_t, bool>> out;
    const std::string me = std::to_string(::getpid());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // pid (comm) state ppid ...: the command may hold spaces and parentheses.
        const std::string stat = contents(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        std::string ppid;
        fields >> state >> ppid;
        const pid_t pid = std::stoi(name);
        if (ppid == me && !spawned().contains(pid)) {
            out.emplace_back(pid, state != "Z");
        }
    }
    return out;
}

}  // namespace

bool Session::open(const char* prefix, const std::string& waylandDisplay) {
    std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        return false;
    }
    root_ = name;
    waylandDisplay_ = waylandDisplay;
    // What our programs leave behind comes to us when they end, instead of
    // to the system's first process, so that it is ended and waited for too.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::chmod(name.c_str(), 0755);
    runtime_ = root_ / "runtime";
    configHome_ = root_ / "home" / ".config";
    fs::create_directories(runtime_);
    fs::create_directories(configHome_);
    fs::create_directories(dataHome());
    ::chmod(runtime_.c_str(), 0700);
    const fs::path socket = root_ / "bus";
    busAddress_ = "unix:path=" + socket.string();
    dbus_ = startBus("bus");
    if (!waitUntil([&] { return fs::exists(socket); }, 5s)) {
        std::fprintf(stderr, "session: no session bus of its own\n");
        return false;
    }
    bus_ = g_dbus_connection_new_for_address_sync(
        busAddress_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus_ == nullptr) {
        std::fprintf(stderr, "session: cannot connect to its bus\n");
        return false;
    }
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    return true;
}

pid_t Session::startBus(const std::string& name) {
    return spawn({"dbus-daemon", "--nofork", "--session", "--address=unix:path=" + (root_ / name).string()},
                 {}, root_ / (name + ".log"));
}

void Session::end() {
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
        if (*it != compositor_ && *it != dbus_) {
            stop(*it);
        }
    }
    if (compositor_ != 0) {
        stop(compositor_);
        compositor_ = 0;
    }
    if (bus_ != nullptr) {
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
        bus_ = nullptr;
    }
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
        stop(*it);
    }
    endOrphans();
}

void Session::endOrphans() {
    // A process that left its program's group (HKL starts each program in
    // a session of its own) ends with the programs of its session: those
    // that still run and name our folders are ours.
    const std::string runtime = "XDG_RUNTIME_DIR=" + runtime_.string() + '\0';
    for (const auto& [pid, running] : adoptedOrphans()) {
        if (running &&
            contents("/proc/" + std::to_string(pid) + "/environ").find(runtime) != std::string::npos) {
            ::kill(pid, SIGTERM);
            if (!testsupport::reapWithin(pid, 3s)) {
                ::kill(pid, SIGKILL);
                testsupport::reapWithin(pid, 2s);
            }
        } else if (!running) {
            testsupport::reapWithin(pid, 0ms);
        }
    }
}

Session::~Session() {
    end();
    std::error_code ec;
    if (!root_.empty()) {
        fs::remove_all(root_, ec);
    }
}

pid_t Session::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const fs::path& output) {
    std::vector<std::string> environment = {
        "HOME=" + (root_ / "home").string(),       "XDG_RUNTIME_DIR=" + runtime_.string(),
        "XDG_CONFIG_HOME=" + configHome_.string(), "XDG_DATA_HOME=" + dataHome().string(),
        "DBUS_SESSION_BUS_ADDRESS=" + busAddress_, "WAYLAND_DISPLAY=" + waylandDisplay_,
        "PATH=/usr/local/bin:/usr/bin:/bin",       "LANG=C.UTF-8",
    };
    environment.insert(environment.end(), extraEnv_.begin(), extraEnv_.end());
    environment.insert(environment.end(), env.begin(), env.end());
    testsupport::CStrings args(argv);
    testsupport::CStrings envp(environment);
    const std::string out = output.empty() ? "/dev/null" : output.string();
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Ended with the test, also when it ends without its destructors
        // (a crash, a sanitizer's abort, a timeout's kill).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            _exit(126);
        }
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
        if (::chdir(root_.c_str()) != 0) {
            _exit(126);
        }
        ::execvpe(args.data()[0], args.data(), envp.data());
        _exit(127);
    }
    if (pid > 0) {
        // Set here as well as in the child, so that a signal to the group
        // cannot come before the child has made it.
        ::setpgid(pid, pid);
        programs_.push_back(pid);
        spawned().insert(pid);
    }
    return pid;
}

Session::Ran Session::run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    static int count = 0;
    const fs::path out = root_ / ("run-" + std::to_string(++count) + ".out");
    pid_t pid = spawn(argv, env, out);
    Ran ran;
    if (auto status = waitExit(pid, 10s)) {
        ran.status = *status;
    } else {
        stop(pid);
    }
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    ran.out = s.str();
    std::error_code ec;
    fs::remove(out, ec);
    return ran;
}

void Session::stop(pid_t pid) {
    std::erase(programs_, pid);
    // The program with what it started in its group (a bus's services, a
    // shell's helpers), which come to us as it ends.
    if (::kill(-pid, SIGTERM) != 0 && ::kill(pid, SIGTERM) != 0) {
        testsupport::reapWithin(pid, 0ms);
        spawned().erase(pid);
        return;
    }
    if (!testsupport::reapWithin(pid, 3s)) {
        ::kill(-pid, SIGKILL);
        testsupport::reapWithin(pid, 2s);
    }
    spawned().erase(pid);
    // waitpid(-group) waits for any child of ours in the group, adopted ones too.
    auto until = std::chrono::steady_clock::now() + 3s;
    bool killed = false;
    while (::kill(-pid, 0) == 0) {
        int status = 0;
        if (::waitpid(-pid, &status, WNOHANG) > 0) {
            continue;
        }
        if (std::chrono::steady_clock::now() >= until) {
            if (killed) {
                std::fprintf(stderr, "session: process group %d did not end\n", static_cast<int>(pid));
                break;
            }
            ::kill(-pid, SIGKILL);
            killed = true;
            until += 2s;
        }
        std::this_thread::sleep_for(5ms);
    }
}

std::optional<int> Session::waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    auto status = testsupport::reapWithin(pid, timeout);
    if (status) {
        std::erase(programs_, pid);
        spawned().erase(pid);
    }
    return status;
}

bool Session::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

GVariant* Session::call(const char* service, const char* path, const char* interface, const char* method,
                        GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, service, path, interface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return reply;
}

bool Session::hasOwner(const char* name) {
    GVariant* owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", g_variant_new("(s)", name));
    if (owner == nullptr) {
        return false;
    }
    g_variant_unref(owner);
    return true;
}

}  // namespace desktoptest
