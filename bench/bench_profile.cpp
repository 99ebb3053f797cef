// Loading and saving profiles of 10, 1,000 and 100,000 entries. Each entry has
// the texts of a typical program entry; a save writes the whole profile to a
// new file, syncs it and renames it over the old one, so the figures include
// the disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "entrylist.h"

namespace {

class Folder {
  public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-profile-XXXXXX").string();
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

void fillList(EntryList& list, int64_t entries) {
    list.add(nullptr, nullptr, nullptr, "Quintelbarrow", 13, "Quintelbarrow", 0, 0, 'H');
    for (int64_t i = 0; i < entries; ++i) {
        std::string n = std::to_string(i);
        std::string file = "C:\\APPS\\PROGRAM" + n + "\\PROGRAM.EXE";
        std::string title = "Program number " + n;
        list.add(file.c_str(), "C:\\APPS", i % 2 ? "/K /Q" : nullptr, title.c_str(), 16, title.c_str(), 0,
                 static_cast<USHORT>(i % 4), static_cast<signed char>('A' + i % 26));
    }
}

void BM_LoadProfile(benchmark::State& state) {
    Folder folder;
    std::string path = folder.file("HKL.DAT");
    {
        EntryList list(0, 0, 257);
        fillList(list, state.range(0));
        if (!list.saveProfile(path.c_str(), 0)) {
            state.SkipWithError("cannot write the profile");
            return;
        }
    }
    for (auto _ : state) {
        EntryList list(0, 0, 257);
        list.add(nullptr, nullptr, nullptr, "Quintelbarrow", 13, "Quintelbarrow", 0, 0, 'H');
        benchmark::DoNotOptimize(list.loadProfile(path.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadProfile)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SaveProfile(benchmark::State& state) {
    Folder folder;
    std::string path = folder.file("HKL.DAT");
    EntryList list(0, 0, 257);
    fillList(list, state.range(0));
    for (auto _ : state) {
        if (!list.saveProfile(path.c_str(), 0)) {
            state.SkipWithError("cannot write the profile");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveProfile)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
