#include "session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace desktoptest {

namespace fs = std::filesystem;

namespace {

std::optional<int> reap(pid_t pid, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (r < 0 || std::chrono::steady_clock::now() >= until) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
}

}  // namespace

bool Session::open(const char* prefix, const std::string& waylandDisplay) {
    std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        return false;
    }
    root_ = name;
    waylandDisplay_ = waylandDisplay;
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
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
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
        if (::chdir(root_.c_str()) != 0) {
            _exit(126);
        }
        ::execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    programs_.push_back(pid);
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
    if (::kill(pid, SIGTERM) != 0) {
        reap(pid, 0ms);
        return;
    }
    if (!reap(pid, 3s)) {
        ::kill(pid, SIGKILL);
        reap(pid, 2s);
    }
}

std::optional<int> Session::waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    auto status = reap(pid, timeout);
    if (status) {
        std::erase(programs_, pid);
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
