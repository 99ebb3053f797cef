// What the tests of the host services share: temporary folders, variables
// set for one test, and reading what the argdump helper saw.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace host_test {

namespace fs = std::filesystem;

// The argdump helper that the tests build beside themselves.
inline const std::string kArgdump = ARGDUMP_PATH;

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pmhost-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Sets (or, with no value, unsets) a variable until the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
        apply(value);
    }
    ~ScopedEnv() { apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

inline void writeFile(const std::string& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

inline void makeDirs(const std::string& path) {
    fs::create_directories(path);
}

inline std::string cwd() {
    char buffer[4096] = {};
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// What argdump recorded.
struct Dump {
    std::string program;
    std::vector<std::string> args;
    std::string cwd;
    long pid = 0;
    long sid = 0;
    std::map<int, std::string> fds;
    std::vector<std::string> env;

    bool hasEnv(const std::string& entry) const {
        for (const std::string& e : env) {
            if (e == entry) {
                return true;
            }
        }
        return false;
    }
};

inline std::string unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            out += value[++i] == 'n' ? '\n' : value[i];
        } else {
            out += value[i];
        }
    }
    return out;
}

inline Dump parseDump(const std::string& path) {
    Dump dump;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t space = line.find(' ');
        std::string key = line.substr(0, space);
        std::string value = space == std::string::npos ? "" : unescape(line.substr(space + 1));
        if (key == "program") {
            dump.program = value;
        } else if (key == "arg") {
            dump.args.push_back(value);
        } else if (key == "cwd") {
            dump.cwd = value;
        } else if (key == "pid") {
            dump.pid = std::stol(value);
        } else if (key == "sid") {
            dump.sid = std::stol(value);
        } else if (key == "fd") {
            size_t gap = value.find(' ');
            dump.fds[std::stoi(value.substr(0, gap))] = gap == std::string::npos ? "" : value.substr(gap + 1);
        } else if (key == "env") {
            dump.env.push_back(value);
        }
    }
    return dump;
}

// A bounded wait for a started program to do something: it runs in a process
// of its own, so there is no event to wait for.
template <typename Condition>
bool eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The dump that argdump writes to path, once it is there.
inline std::optional<Dump> waitForDump(const std::string& path) {
    if (!eventually([&] { return fs::exists(path); })) {
        return std::nullopt;
    }
    return parseDump(path);
}

// True once the process is gone from /proc: it ended and was reaped. A
// zombie keeps its /proc entry until its parent waits for it.
inline bool reaped(long pid) {
    std::string stat = "/proc/" + std::to_string(pid);
    return eventually([&] { return !fs::exists(stat); });
}

}  // namespace host_test
