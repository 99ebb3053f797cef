#include "host/program_path.h"

#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace pm::host {

namespace {

std::mutex& pathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& chosenPath() {
    static std::string path;
    return path;
}

std::string executablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return {};
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The path that main receives as argv[0]. It lives as long as the process,
// so the pointer handed to main stays valid.
char* invocationPath = nullptr;

// glibc calls a shared library's constructors with the program's arguments
// before main runs. argv[0] becomes the executable's full path; the text the
// program was started with stays as it is in the process's command line.
__attribute__((constructor)) void handInvocationPath(int argc, char** argv, char** /*envp*/) {
    if (argc < 1 || argv == nullptr) {
        return;
    }
    std::string path = executablePath();
    if (path.empty()) {
        return;
    }
    invocationPath = new char[path.size() + 1];
    std::memcpy(invocationPath, path.c_str(), path.size() + 1);
    argv[0] = invocationPath;
}

}  // namespace

std::string programPath() {
    {
        std::lock_guard lock(pathMutex());
        if (!chosenPath().empty()) {
            return chosenPath();
        }
    }
    return executablePath();
}

std::string programFolder() {
    std::string path = programPath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void setProgramPath(std::string path) {
    std::lock_guard lock(pathMutex());
    chosenPath() = std::move(path);
}

}  // namespace pm::host
