#include "kwin.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace kwintest {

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

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::unique_ptr<KWin> KWin::start() {
    std::unique_ptr<KWin> k(new KWin());
    char name[] = "/tmp/hkl-kwin-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
        return nullptr;
    }
    k->root_ = name;
    ::chmod(name, 0755);
    k->runtime_ = k->root_ / "runtime";
    k->configHome_ = k->root_ / "home" / ".config";
    fs::create_directories(k->runtime_);
    fs::create_directories(k->configHome_);
    ::chmod(k->runtime_.c_str(), 0700);
    const fs::path socket = k->root_ / "bus";
    k->busAddress_ = "unix:path=" + socket.string();
    k->dbus_ = k->spawn({"dbus-daemon", "--nofork", "--session", "--address=" + k->busAddress_}, {},
                        k->root_ / "dbus.log");
    if (!k->waitUntil([&] { return fs::exists(socket); }, 5s)) {
        std::fprintf(stderr, "kwin: no session bus of its own\n");
        return nullptr;
    }
    k->bus_ = g_dbus_connection_new_for_address_sync(
        k->busAddress_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (k->bus_ == nullptr) {
        std::fprintf(stderr, "kwin: cannot connect to its bus\n");
        return nullptr;
    }
    g_dbus_connection_set_exit_on_close(k->bus_, FALSE);
    // Without the file capability the installed binary carries.
    const fs::path binary = k->root_ / "kwin_wayland";
    std::error_code ec;
    fs::copy_file("/usr/bin/kwin_wayland", binary, ec);
    if (ec) {
        std::fprintf(stderr, "kwin: no /usr/bin/kwin_wayland\n");
        return nullptr;
    }
    // Screenshots for the test itself: KWin gives them to a program that a
    // desktop file names with the interface.
    const fs::path applications = k->root_ / "home" / ".local" / "share" / "applications";
    fs::create_directories(applications);
    std::ofstream(applications / "hkltest-capture.desktop")
        << "[Desktop Entry]\nType=Application\nName=HKL test\nExec="
        << fs::read_symlink("/proc/self/exe").string()
        << "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
    // Fake input (the test's keys) for every client.
    k->kwin_ =
        k->spawn({binary.string(), "--virtual", "--width", "1024", "--height", "768", "--no-lockscreen",
                  "--socket", "wayland-hkl"},
                 {"QT_QPA_PLATFORM=offscreen", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"}, k->root_ / "kwin.log");
    bool up = k->waitUntil(
        [&] {
            if (!fs::exists(k->runtime_ / "wayland-hkl")) {
                return false;
            }
            GVariant* owner = k->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "GetNameOwner", g_variant_new("(s)", "org.kde.kglobalaccel"));
            if (owner == nullptr) {
                return false;
            }
            g_variant_unref(owner);
            return true;
        },
        10s);
    if (!up) {
        std::fprintf(stderr, "kwin: did not come up (log in %s)\n", (k->root_ / "kwin.log").c_str());
        return nullptr;
    }
    return k;
}

KWin::~KWin() {
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
        if (*it != kwin_ && *it != dbus_) {
            stop(*it);
        }
    }
    if (bus_ != nullptr) {
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }
    if (kwin_ != 0) {
        stop(kwin_);
    }
    if (dbus_ != 0) {
        stop(dbus_);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
}

pid_t KWin::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const fs::path& output) {
    std::vector<std::string> environment = {
        "HOME=" + (root_ / "home").string(),
        "XDG_RUNTIME_DIR=" + runtime_.string(),
        "XDG_CONFIG_HOME=" + configHome_.string(),
        "XDG_DATA_HOME=" + (root_ / "home" / ".local" / "share").string(),
        "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
        "WAYLAND_DISPLAY=wayland-hkl",
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "LANG=C.UTF-8",
    };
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

KWin::Ran KWin::run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    static int count = 0;
    const fs::path out = root_ / ("run-" + std::to_string(++count) + ".out");
    pid_t pid = spawn(argv, env, out);
    Ran ran;
    if (auto status = waitExit(pid, 10s)) {
        ran.status = *status;
    } else {
        stop(pid);
    }
    ran.out = readAll(out);
    std::error_code ec;
    fs::remove(out, ec);
    return ran;
}

void KWin::stop(pid_t pid) {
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

std::optional<int> KWin::waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    auto status = reap(pid, timeout);
    if (status) {
        std::erase(programs_, pid);
    }
    return status;
}

bool KWin::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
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

GVariant* KWin::call(const char* service, const char* path, const char* interface, const char* method,
                     GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, service, path, interface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return reply;
}

std::vector<nlohmann::json> KWin::windows() {
    // A script that prints the list once, marked, to KWin's standard error.
    const std::string marker = "PROBE" + std::to_string(++probes_) + " ";
    const std::string plugin = "hkltest-probe-" + std::to_string(probes_);
    const fs::path script = root_ / (plugin + ".js");
    std::ofstream(script) << "var a = workspace.activeClient;\n"
                             "print('"
                          << marker
                          << "' + JSON.stringify(workspace.clientList().map(function (c) {\n"
                             "  return {caption: String(c.caption), resourceClass: String(c.resourceClass),\n"
                             "          pid: c.pid, active: c === a, id: String(c.internalId)};\n"
                             "})));\n";
    std::vector<nlohmann::json> out;
    GVariant* id = call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                        g_variant_new("(ss)", script.c_str(), plugin.c_str()));
    if (id == nullptr) {
        return out;
    }
    g_variant_unref(id);
    // Not the script's own object, whose number may name an older script.
    if (GVariant* r = call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start", nullptr)) {
        g_variant_unref(r);
    }
    std::string line;
    waitUntil(
        [&] {
            const std::string log = readAll(root_ / "kwin.log");
            const auto at = log.find(marker);
            if (at == std::string::npos) {
                return false;
            }
            const auto end = log.find('\n', at);
            if (end == std::string::npos) {
                return false;
            }
            line = log.substr(at + marker.size(), end - at - marker.size());
            return true;
        },
        3s);
    if (GVariant* r = call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                           g_variant_new("(s)", plugin.c_str()))) {
        g_variant_unref(r);
    }
    fs::remove(script);
    nlohmann::json list = nlohmann::json::parse(line, nullptr, false);
    if (list.is_array()) {
        for (const auto& w : list) {
            out.push_back(w);
        }
    }
    return out;
}

std::optional<nlohmann::json> KWin::window(const std::string& resourceClass, const std::string& title) {
    for (const auto& w : windows()) {
        if (w.value("resourceClass", "") == resourceClass &&
            (title.empty() || w.value("caption", "") == title)) {
            return w;
        }
    }
    return std::nullopt;
}

std::optional<nlohmann::json> KWin::active() {
    for (const auto& w : windows()) {
        if (w.value("active", false)) {
            return w;
        }
    }
    return std::nullopt;
}

bool KWin::type(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{FAKEKEYS_PATH};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return run(argv).status == 0;
}

KWin::Picture KWin::capture(const std::string& windowId) {
    Picture picture;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return picture;
    }
    GUnixFDList* list = g_unix_fd_list_new_from_array(&fds[1], 1);  // takes the write end
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "include-decoration", g_variant_new_boolean(TRUE));
    GError* error = nullptr;
    GUnixFDList* outFds = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus_, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWindow",
        g_variant_new("(sa{sv}h)", windowId.c_str(), &options, 0), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        list, &outFds, nullptr, &error);
    g_object_unref(list);
    if (outFds != nullptr) {
        g_object_unref(outFds);
    }
    if (reply == nullptr) {
        std::fprintf(stderr, "kwin: CaptureWindow: %s\n", error != nullptr ? error->message : "?");
        if (error != nullptr) {
            g_error_free(error);
        }
        ::close(fds[0]);
        return picture;
    }
    GVariant* results = g_variant_get_child_value(reply, 0);
    guint32 width = 0;
    guint32 height = 0;
    guint32 stride = 0;
    g_variant_lookup(results, "width", "u", &width);
    g_variant_lookup(results, "height", "u", &height);
    g_variant_lookup(results, "stride", "u", &stride);
    g_variant_unref(results);
    g_variant_unref(reply);
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (width == 0 || stride < width * 4 || bytes.size() < static_cast<std::size_t>(stride) * height) {
        return picture;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    for (guint32 y = 0; y < height; ++y) {
        for (guint32 x = 0; x < width; ++x) {
            std::uint32_t p = 0;
            std::memcpy(&p, bytes.data() + y * stride + x * 4, 4);
            picture.pixels.push_back(p & 0xFFFFFF);
        }
    }
    return picture;
}

}  // namespace kwintest
