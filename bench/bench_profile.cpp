// Loading and saving profiles of 10, 1,000 and 100,000 entries. Each entry has
// the texts of a typical program entry; a save writes the whole profile to a
// new file, syncs it and renames it over the old one, so the figures include
// the disk.
//
// Beside them, in the same run, the bare figures for the same bytes: reading
// the file whole with read(2), and writing it with write(2), fsync and rename.
// The load and the save are meant to stay within twice these.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "entrylist.h"

namespace {

// A temporary directory that lives as long as the object. Each benchmark declares it first, so it
// is destroyed last, and an early return after an error still removes the files. A call to abort()
// runs no destructors and leaves the directory behind.
class Folder {
  public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-profile-XXXXXX").string();
        // mkdtemp replaces the six X's in the string itself, so the string must be writable and
        // path_ can be set only afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        path_ = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The list ends up with one entry more than asked for: the first, which has no file name,
// directory or parameters, comes on top of the numbered ones.
void fillList(EntryList& list, int64_t entries) {
    list.add(nullptr, nullptr, nullptr, "Quintelbarrow", 13, "Quintelbarrow", 0, 0, 'H');
    for (int64_t i = 0; i < entries; ++i) {
        std::string n = std::to_string(i);
        std::string file = "C:\\APPS\\PROGRAM" + n + "\\PROGRAM.EXE";
        std::string title = "Program number " + n;
        // The entries vary with i. For i = 27 the file is C:\APPS\PROGRAM27\PROGRAM.EXE, the
        // parameters are "/K /Q" because 27 is odd, 27 % 4 gives 3, and 27 % 26 = 1 gives the
        // letter B. Even numbers pass no parameters, so both cases occur in the profile.
        list.add(file.c_str(), "C:\\APPS", i % 2 ? "/K /Q" : nullptr, title.c_str(), 16, title.c_str(), 0,
                 static_cast<USHORT>(i % 4), static_cast<signed char>('A' + i % 26));
    }
}

void BM_LoadProfile(benchmark::State& state) {
    Folder folder;
    std::string path = folder.file("HKL.DAT");
    {
        // The inner block destroys the list that wrote the file before any loading is timed.
        EntryList list(0, 0, 257);
        fillList(list, state.range(0));
        if (!list.saveProfile(path.c_str(), 0)) {
            state.SkipWithError("cannot write the profile");
            return;
        }
    }
    for (auto _ : state) {
        // A fresh list for each pass, so that every load starts from the same single entry instead
        // of adding to the last one's. It is on the heap so that its destruction can be placed
        // inside the pause.
        auto* list = new EntryList(0, 0, 257);
        list->add(nullptr, nullptr, nullptr, "Quintelbarrow", 13, "Quintelbarrow", 0, 0, 'H');
        benchmark::DoNotOptimize(list->loadProfile(path.c_str()));
        // Freeing the entries is no part of the load.
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
    // Counts the numbered entries only, not the extra first one: 500 passes at size 10 make 5,000
    // items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadProfile)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SaveProfile(benchmark::State& state) {
    Folder folder;
    std::string path = folder.file("HKL.DAT");
    // Filled once, outside the timing. Every pass saves the same contents to the same path, so
    // from the second pass on a save replaces an existing file.
    EntryList list(0, 0, 257);
    fillList(list, state.range(0));
    for (auto _ : state) {
        if (!list.saveProfile(path.c_str(), 0)) {
            state.SkipWithError("cannot write the profile");
            // SkipWithError only marks the run as failed; leaving the function is up to the
            // caller.
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveProfile)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor of any load: the same entries added to a list, their texts
// ready in memory.
void BM_BuildList(benchmark::State& state) {
    // The texts are made before the timed loop, so that no string building is counted. The vectors
    // do not change during the loop, which keeps the c_str() pointers valid.
    std::vector<std::string> files;
    std::vector<std::string> titles;
    for (int64_t i = 0; i < state.range(0); ++i) {
        std::string n = std::to_string(i);
        files.push_back("C:\\APPS\\PROGRAM" + n + "\\PROGRAM.EXE");
        titles.push_back("Program number " + n);
    }
    for (auto _ : state) {
        auto* list = new EntryList(0, 0, 257);
        list->add(nullptr, nullptr, nullptr, "Quintelbarrow", 13, "Quintelbarrow", 0, 0, 'H');
        for (int64_t i = 0; i < state.range(0); ++i) {
            const auto at = static_cast<size_t>(i);
            list->add(files[at].c_str(), "C:\\APPS", i % 2 ? "/K /Q" : nullptr, titles[at].c_str(), 16,
                      titles[at].c_str(), 0, static_cast<USHORT>(i % 4),
                      static_cast<signed char>('A' + i % 26));
        }
        // Paused for the delete as in BM_LoadProfile, so that the two figures can be set against
        // each other.
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildList)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The bytes of a saved profile of the given size.
std::string profileBytes(const Folder& folder, int64_t entries) {
    // The file stays in the caller's folder after the return: BM_BareRead opens it again under
    // this name.
    std::string path = folder.file("source.DAT");
    EntryList list(0, 0, 257);
    fillList(list, entries);
    if (!list.saveProfile(path.c_str(), 0)) {
        // There is no benchmark state here to report an error to, so a failure ends the program.
        abort();
    }
    std::string bytes(std::filesystem::file_size(path), '\0');
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // One read must deliver the whole file; a short count is treated as a failure, unlike in
    // BM_BareRead, which goes on reading.
    if (fd < 0 || read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        abort();
    }
    close(fd);
    return bytes;
}

void BM_BareRead(benchmark::State& state) {
    Folder folder;
    std::string bytes = profileBytes(folder, state.range(0));
    std::string path = folder.file("source.DAT");
    // The spare byte leaves room to ask once more after the last data. With a file of 500 bytes
    // the first read may return all 500, and the next asks for 1 byte and gets 0, the end of the
    // file. An exact buffer would end in a request for 0 bytes, which tells nothing about the end.
    std::string buffer(bytes.size() + 1, '\0');
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t total = 0;
        ssize_t got;
        while ((got = read(fd, buffer.data() + total, buffer.size() - total)) > 0) {
            total += static_cast<size_t>(got);
        }
        close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BareRead)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_BareWriteSyncRename(benchmark::State& state) {
    Folder folder;
    std::string bytes = profileBytes(folder, state.range(0));
    std::string path = folder.file("HKL.DAT");
    std::string fresh = folder.file("HKL.DAT.new");
    for (auto _ : state) {
        // The rename at the end of a pass takes this name away, so the next pass creates the file
        // anew.
        int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The steps run strictly in this order and stop at the first that fails. The fsync comes
        // before the rename, so that the final name is not given to data that has yet to reach the
        // disk.
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            fsync(fd) != 0 || close(fd) != 0 || rename(fresh.c_str(), path.c_str()) != 0) {
            state.SkipWithError("cannot write the bytes");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BareWriteSyncRename)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
