// Feeds arbitrary bytes to the profile loader as the file HKL.DAT. Whatever
// the bytes, the load must end without fault, and what it appended must come
// back unchanged when saved and loaded again: a profile the program writes
// loads back as written.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "entrylist.h"

namespace {

struct Snapshot {
    std::optional<std::string> texts[5];
    USHORT switchListLength;
    USHORT sessionType;
    signed char hotKey;
    bool operator==(const Snapshot&) const = default;
};

std::optional<std::string> textOf(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

std::vector<Snapshot> snapshotOf(EntryList& list) {
    std::vector<Snapshot> result;
    list.moveFirst();
    for (EntryNode* node = list.current(); node != nullptr; node = node->next()) {
        result.push_back(
            Snapshot{{textOf(node->fileName()), textOf(node->directory()), textOf(node->parameters()),
                      textOf(node->switchListText()), textOf(node->listBoxText())},
                     node->switchListLength(),
                     node->sessionType(),
                     node->hotKey()});
    }
    return result;
}

void addBuiltIn(EntryList& list) {
    list.add(nullptr, nullptr, nullptr, "Quintelbarrow", 13, "Quintelbarrow", 0, 0, 'H');
}

// A folder of its own for each input, on a memory file system where there is
// one, as every save syncs to the disk. libFuzzer ends without running exit
// handlers, so nothing may outlive the input that made it.
class Folder {
  public:
    Folder() {
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "fuzz-profile-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        path_ = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_profile: %s\n", what);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Folder folder;
    const std::string input = folder.file("HKL.DAT");
    const std::string output = folder.file("SAVED.DAT");
    FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        fail("cannot write the input file");
    }

    // The platform answers NULLHANDLE for lookups on a null window, so the
    // list needs no desktop.
    EntryList list(0, 0, 257);
    addBuiltIn(list);
    int loaded = list.loadProfile(input.c_str());
    std::vector<Snapshot> entries = snapshotOf(list);
    if (!loaded && entries.size() != 1) {
        fail("a failed load appended entries");
    }
    if (entries.size() == 1) {
        return 0;
    }

    if (list.saveProfile(output.c_str(), 0) != 1) {
        fail("saving the loaded entries failed");
    }
    EntryList again(0, 0, 257);
    addBuiltIn(again);
    if (again.loadProfile(output.c_str()) != 1) {
        fail("the saved profile does not load");
    }
    if (snapshotOf(again) != entries) {
        fail("the saved profile loads back different entries");
    }
    return 0;
}
