/*
 * Brings up a virtual KWin inside the session and gives tests three ways to work with it.
 * Questions about windows, and activation, go in as small scripts loaded over D-Bus, whose answers
 * come back through KWin's log file. Keys are typed by a separate helper program, and screenshots
 * arrive as raw bytes through a pipe. The window lookups each run a fresh script, so they show the
 * state at the time of the call and nothing is cached.
 */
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

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

void PrintTo(KWin::WindowList list, std::ostream* out) {
    *out << (list == KWin::WindowList::Granted ? "granted" : "refused");
}

// On each early return the unique_ptr destroys the session, which stops whatever was already
// started and removes the root folder, logs included.
std::unique_ptr<KWin> KWin::start(WindowList hkl) {
    std::unique_ptr<KWin> k(new KWin());
    if (!k->open("hkl-kwin", "wayland-hkl")) {
        return nullptr;
    }
    // Without the file capability the installed binary carries.
    const fs::path binary = k->root_ / "kwin_wayland";
    std::error_code ec;
    fs::copy_file("/usr/bin/kwin_wayland", binary, ec);
    if (ec) {
        std::fprintf(stderr, "kwin: no /usr/bin/kwin_wayland\n");
        return nullptr;
    }
    // What KWin lets each client use: screenshots and fake input for this
    // program (the benchmark types from it), fake input for kwinfakekeys,
    // and the window list for HKL when granted. Written before KWin starts,
    // which reads them as a client connects.
    const fs::path applications = k->dataHome() / "applications";
    fs::create_directories(applications);
    auto grant = [&](const std::string& file, const fs::path& exec, const std::string& lines) {
        std::ofstream(applications / file)
            << "[Desktop Entry]\nType=Application\nName=" << file << "\nExec=" << exec.string() << "\n"
            << lines;
    };
    grant("hkltest-capture.desktop", fs::read_symlink("/proc/self/exe"),
          "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n"
          "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
    grant("hkltest-fakekeys.desktop", fs::weakly_canonical(FAKEKEYS_PATH),
          "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
    if (hkl == WindowList::Granted) {
        fs::create_directories(k->root_ / "bin");
        // The target is relative to the link's own folder, so bin/hkl leads to program/HKL under
        // the root. A link may be made before its target exists, so the program folder can be
        // filled later.
        fs::create_symlink("../program/HKL", k->root_ / "bin" / "hkl");
        grant("hkl.desktop", k->root_ / "bin" / "hkl",
              "X-KDE-Wayland-Interfaces=org_kde_plasma_window_management\n");
    }
    // The socket name has to equal the one given to open(), which spawn() hands to clients as
    // WAYLAND_DISPLAY. Keeping the pid in compositor_ lets end() stop the other programs before
    // KWin, and kwin.log is where runScript() looks for answers.
    k->compositor_ = k->spawn({binary.string(), "--virtual", "--width", "1024", "--height", "768",
                               "--no-lockscreen", "--socket", "wayland-hkl"},
                              {"QT_QPA_PLATFORM=offscreen"}, k->root_ / "kwin.log");
    // Both are needed: the socket lets Wayland clients connect, and the bus name shows that the
    // global shortcut service is there too.
    bool up = k->waitUntil(
        [&] { return fs::exists(k->runtime_ / "wayland-hkl") && k->hasOwner("org.kde.kglobalaccel"); }, 10s);
    if (!up) {
        std::fprintf(stderr, "kwin: did not come up (log in %s)\n", (k->root_ / "kwin.log").c_str());
        return nullptr;
    }
    return k;
}

std::string KWin::runScript(const std::string& body) {
    // The script prints its answer once, marked, to KWin's standard error.
    const std::string marker = "PROBE" + std::to_string(++probes_) + " ";
    const std::string plugin = "hkltest-probe-" + std::to_string(probes_);
    const fs::path script = root_ / (plugin + ".js");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // KWin is asked to load it.
    std::ofstream(script) << "function answer(text) { print('" << marker << "' + text); }\n" << body;
    std::string line;
    GVariant* id = call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                        g_variant_new("(ss)", script.c_str(), plugin.c_str()));
    if (id == nullptr) {
        return line;
    }
    g_variant_unref(id);
    // Not the script's own object, whose number may name an older script.
    if (GVariant* r = call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start", nullptr)) {
        g_variant_unref(r);
    }
    waitUntil(
        [&] {
            const std::string log = readAll(root_ / "kwin.log");
            // The log keeps growing over the session, so the number in the marker picks out this
            // call's answer. Its trailing space keeps "PROBE1 " from matching inside "PROBE12 ".
            const auto at = log.find(marker);
            if (at == std::string::npos) {
                return false;
            }
            // Without a newline the line may be only half written, so the next poll looks again.
            // This also limits an answer to one line.
            const auto end = log.find('\n', at);
            if (end == std::string::npos) {
                return false;
            }
            // With "PROBE1 done" at the start of the log, at is 0, the marker is 7 long and end is
            // 11, which leaves the 4 characters "done".
            line = log.substr(at + marker.size(), end - at - marker.size());
            return true;
        },
        3s);
    if (GVariant* r = call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                           g_variant_new("(s)", plugin.c_str()))) {
        g_variant_unref(r);
    }
    fs::remove(script);
    return line;
}

std::vector<nlohmann::json> KWin::windows() {
    // JSON.stringify without indentation escapes line breaks within captions, so the list stays on
    // the single line that runScript() can return.
    const std::string line = runScript(
        "var a = workspace.activeClient;\n"
        "answer(JSON.stringify(workspace.clientList().map(function (c) {\n"
        "  return {caption: String(c.caption), resourceClass: String(c.resourceClass),\n"
        "          pid: c.pid, active: c === a, minimized: Boolean(c.minimized),\n"
        "          id: String(c.internalId)};\n"
        "})));\n");
    std::vector<nlohmann::json> out;
    // With exceptions off, an empty or broken answer parses to a discarded value, which is no
    // array. The caller then gets an empty list, the same as when there are no windows.
    nlohmann::json list = nlohmann::json::parse(line, nullptr, false);
    if (list.is_array()) {
        for (const auto& w : list) {
            out.push_back(w);
        }
    }
    return out;
}

// True means that the script found the window and asked for it to be active. An unknown id answers
// 'none', and a script that never answered gives an empty string; both return false.
bool KWin::activate(const std::string& windowId) {
    nlohmann::json id = windowId;  // quoted for the script
    return runScript("var c = workspace.clientList().find(function (c) { return String(c.internalId) === " +
                     id.dump() +
                     "; });\n"
                     "if (c) { workspace.activeClient = c; }\n"
                     "answer(c ? 'done' : 'none');\n") == "done";
}

// An empty title matches any caption; with several matches the first in KWin's order is returned.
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

// Blocks until the helper has ended, with run()'s limit of ten seconds.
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
    // The last 0 in the arguments is an index into the descriptor list, not a descriptor: it names
    // the pipe's write end.
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus_, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWindow",
        g_variant_new("(sa{sv}h)", windowId.c_str(), &options, 0), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        list, &outFds, nullptr, &error);
    // Closes our copy of the write end. While it stayed open, the read loop below would never see
    // the end of the data.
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
    // Keys missing from the results leave their zeros in place, and the size check further down
    // then turns the picture away.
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
    // A read returns at most one buffer, and a full 1024 by 768 window at 4 bytes a pixel takes at
    // least 48 of them, so this goes on until the writer closes its end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // A row may be padded but not shorter than its pixels. At width 100, height 50 and stride 400,
    // at least 20000 bytes must have come, so the copying below stays within them.
    if (width == 0 || stride < width * 4 || bytes.size() < static_cast<std::size_t>(stride) * height) {
        return picture;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    for (guint32 y = 0; y < height; ++y) {
        for (guint32 x = 0; x < width; ++x) {
            std::uint32_t p = 0;
            // Rows are found by stride, not width, to step over padding, and memcpy avoids an
            // unaligned read. The mask drops the top byte, so 0xFF336699 becomes 0x336699; pixel
            // (x, y) ends up at index y * width + x.
            std::memcpy(&p, bytes.data() + y * stride + x * 4, 4);
            picture.pixels.push_back(p & 0xFFFFFF);
        }
    }
    return picture;
}

}  // namespace kwintest
