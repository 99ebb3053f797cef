// Saves of a profile rewritten in place (a folder that takes no new file)
// when they go wrong: how many entries a save on a full disk leaves, and how
// many of ROUNDS saves killed with SIGKILL at a moment spread over the save
// leave a file that is neither the former profile nor the new one.
//   bench_inplace_save [ROUNDS [ENTRIES]]
// A program of its own, not run by the tests. Run it as root: the full disk
// is a small tmpfs in a private mount namespace, and the saves run as the
// user nobody, for whom the folder's permission bits refuse new files.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "entrylist.h"
#include "fsfaults.h"
#include "scriptrun.h"

namespace {

namespace fs = std::filesystem;

void addBuiltIn(EntryList& list) {
    list.add(nullptr, nullptr, nullptr, "Quintelbarrow", 13, "Quintelbarrow", 0, 0, 'H');
}

// ENTRIES entries titled with the word and their number.
void fill(EntryList& list, const char* word, int entries) {
    addBuiltIn(list);
    for (int i = 0; i < entries; ++i) {
        std::string n = std::to_string(i);
        std::string file = "/opt/apps/program" + n;
        std::string title = std::string(word) + " " + n;
        list.add(file.c_str(), "/opt/apps", "-n 1", title.c_str(), 10, title.c_str(), 0, 3, 'P');
    }
}

// What the file holds: the entries a start would load, and whether it was
// read whole.
struct Found {
    int entries = 0;
    int former = 0;  // entries titled as the former profile's are
    std::string first;
    bool whole = false;
};

Found found(const std::string& path) {
    EntryList list(0, 0, 257);
    addBuiltIn(list);
    Found f;
    f.whole = list.loadProfile(path.c_str()) && !list.profileReadInPart();
    list.moveFirst();
    for (EntryNode* node = list.current()->next(); node != nullptr; node = node->next()) {
        const char* title = node->listBoxText();
        if (f.entries++ == 0 && title != nullptr) {
            f.first = title;
        }
        if (title != nullptr && std::string(title).rfind("Old ", 0) == 0) {
            ++f.former;
        }
    }
    return f;
}

std::string bytesOf(const std::string& path) {
    return testsupport::readFile(path);
}

// Writes the bytes over the file in place, as its own writable file.
bool rewrite(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool done = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && done;
}

int fullDisk(const fs::path& root, const fs::path& folder, const std::string& former, int entries) {
    return testsupport::inChild([&] {
        if (!testsupport::privateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=2m") != 0) {
            return testsupport::kCannotSetUp;
        }
        const std::string path = (folder / "HKL.DAT").string();
        testsupport::writeFile(path, former);
        int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
        return testsupport::asUnprivilegedOwner(root.string(), [&] {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            // A hundred entries more: more than the last page of the file holds.
            EntryList longer(0, 0, 257);
            fill(longer, "New", entries + 100);
            int saved = longer.saveProfile(path.c_str(), 0);
            Found after = found(path);
            std::printf(
                "full disk: the save answered %d; the file keeps %d of the %d former entries (it loads "
                "%d)%s\n",
                saved, after.former, entries, after.entries,
                bytesOf(path) == former ? ", byte for byte as before" : "");
            // The child ends with _exit, which writes out nothing.
            std::fflush(stdout);
            return 0;
        });
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 1500;
    if (::geteuid() != 0) {
        std::fprintf(stderr,
                     "bench_inplace_save: run as root (a tmpfs is mounted, the saves run as nobody)\n");
        return 2;
    }
    testsupport::TempFolder root;
    const fs::path folder = root.path() / "program";
    fs::create_directories(folder);
    const std::string path = (folder / "HKL.DAT").string();

    EntryList older(0, 0, 257);
    fill(older, "Old", entries);
    if (!older.saveProfile(path.c_str(), 0)) {
        std::fprintf(stderr, "bench_inplace_save: cannot write the profile\n");
        return 1;
    }
    const std::string former = bytesOf(path);
    std::printf("profile: %d entries, %zu bytes\n", entries, former.size());
    std::fflush(stdout);

    if (fullDisk(root.path(), folder, former, entries) == testsupport::kCannotSetUp) {
        std::printf("full disk: cannot mount a tmpfs here\n");
    }

    int result = testsupport::asUnprivilegedOwner(root.path().string(), [&] {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EntryList newer(0, 0, 257);
        fill(newer, "New", entries + 1);
        // How long one in-place save takes, to spread the kills over it.
        auto start = std::chrono::steady_clock::now();
        const int timed = 5;
        for (int i = 0; i < timed; ++i) {
            rewrite(path, former);
            newer.saveProfile(path.c_str(), 0);
        }
        const auto save = (std::chrono::steady_clock::now() - start) / timed;
        std::printf("one in-place save: %.2f ms\n", std::chrono::duration<double, std::milli>(save).count());
        std::fflush(stdout);

        std::mt19937 random(19);
        int old = 0, done = 0, broken = 0;
        for (int round = 0; round < rounds; ++round) {
            if (!rewrite(path, former)) {
                return 1;
            }
            int ready[2];
            if (::pipe(ready) != 0) {
                return 1;
            }
            pid_t child = ::fork();
            if (child == 0) {
                ::close(ready[0]);
                (void)::write(ready[1], "x", 1);
                newer.saveProfile(path.c_str(), 0);
                ::_exit(0);
            }
            ::close(ready[1]);
            char c;
            (void)::read(ready[0], &c, 1);
            ::close(ready[0]);
            std::uniform_int_distribution<long long> at(0, std::chrono::nanoseconds(save).count());
            const long long wait = at(random);
            struct timespec pause = {static_cast<time_t>(wait / 1000000000),
                                     static_cast<long>(wait % 1000000000)};
            ::nanosleep(&pause, nullptr);
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            Found after = found(path);
            if (after.whole && after.entries == entries && after.first == "Old 0") {
                ++old;
            } else if (after.whole && after.entries == entries + 1 && after.first == "New 0") {
                ++done;
            } else {
                ++broken;
            }
        }
        std::printf("%d saves killed: %d left the former profile, %d the new one, %d neither\n", rounds, old,
                    done, broken);
        std::fflush(stdout);
        return 0;
    });
    return result == 0 ? 0 : 1;
}
