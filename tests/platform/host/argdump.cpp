// A program for the tests of starting programs: it writes what it was started
// with to the file that $ARGDUMP_OUT names, one "key value" line each, the
// value with '\' and newlines escaped:
//   program <argv[0]>   arg <argv[i]> ...   cwd <dir>   pid <n>   sid <n>
//   fd <n> <target> ...   env <NAME=value> ...
// The file is written under another name and renamed, so a reader never sees
// half of it.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern char** environ;

namespace {

void put(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += ' ';
    for (char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    out += '\n';
}

// Before anything of ours is opened, so that only inherited descriptors show.
void putDescriptors(std::string& out) {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return;
    }
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || std::atoi(entry->d_name) == own) {
            continue;
        }
        char target[PATH_MAX] = {};
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        put(out, "fd", std::string(name) + " " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0));
    }
    closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = std::getenv("ARGDUMP_OUT");
    if (path == nullptr) {
        return 2;
    }
    std::string out;
    putDescriptors(out);
    put(out, "program", argv[0]);
    for (int i = 1; i < argc; ++i) {
        put(out, "arg", argv[i]);
    }
    char cwd[PATH_MAX] = {};
    put(out, "cwd", getcwd(cwd, sizeof cwd) != nullptr ? cwd : "");
    put(out, "pid", std::to_string(getpid()));
    put(out, "sid", std::to_string(getsid(0)));
    for (char** e = environ; *e != nullptr; ++e) {
        put(out, "env", *e);
    }

    std::string temporary = std::string(path) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "we");
    if (file == nullptr) {
        return 3;
    }
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path) != 0) {
        return 4;
    }
    return 0;
}
