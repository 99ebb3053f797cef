// Feeds arbitrary bytes to the profile loader as the file HKL.DAT. Whatever
// the bytes, the load must end without fault; what it appended must be what a
// second, plain reading of the format below finds in the same bytes; and it
// must come back unchanged when saved and loaded again: a profile the program
// writes loads back as written. Saved over the input, the input is kept
// beside exactly when the load left part of it unread.
//
// The plain reading is written for this target alone and shares no code with
// the loader: the whole file is turned into characters first (text mode),
// and the lines are then cut from that string.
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

// --- the plain reading ------------------------------------------------------

constexpr size_t kPieceLimit = 255;    // characters of one readLine
constexpr size_t kValueLimit = 65535;  // characters kept of a labelled value

class PlainReader {
  public:
    explicit PlainReader(const std::string& bytes) {
        // Text mode: a carriage return directly before a line feed goes, and
        // so does a Ctrl-Z that is the file's last byte.
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                continue;
            }
            if (bytes[i] == '\x1a' && i + 1 == bytes.size()) {
                continue;
            }
            chars_ += bytes[i];
        }
    }

    bool atEnd() const { return atEnd_; }

    // At most 255 characters, up to the line feed, which is removed. The end
    // is met only by a read that wanted more than the file had.
    std::string readLine() {
        std::string line;
        while (line.size() < kPieceLimit) {
            if (at_ == chars_.size()) {
                atEnd_ = true;
                break;
            }
            char c = chars_[at_++];
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return line;
    }

    // The whole line; whether it had the separator, and what follows it.
    bool readValue(std::string& value, bool& endedLine) {
        std::string line;
        endedLine = false;
        for (;;) {
            if (at_ == chars_.size()) {
                atEnd_ = true;
                break;
            }
            char c = chars_[at_++];
            if (c == '\n') {
                endedLine = true;
                break;
            }
            line += c;
        }
        // The line is a text: a zero byte ends the part that is searched.
        size_t separator = std::string(line.c_str()).find(' ');
        if (separator == std::string::npos) {
            return false;
        }
        value = line.substr(separator + 1, kValueLimit);
        return true;
    }

  private:
    std::string chars_;
    size_t at_ = 0;
    bool atEnd_ = false;
};

// The entry's setters keep no text shorter than two characters.
std::optional<std::string> stored(const std::optional<std::string>& text) {
    if (!text || std::string(text->c_str()).size() < 2) {
        return std::nullopt;
    }
    return std::string(text->c_str());
}

std::optional<std::string> plainText(PlainReader& reader) {
    std::string value;
    bool endedLine = false;
    if (!reader.readValue(value, endedLine) || std::string(value.c_str()) == "NULL") {
        return std::nullopt;
    }
    return value;
}

USHORT plainInt(PlainReader& reader) {
    std::string value;
    bool endedLine = false;
    if (!reader.readValue(value, endedLine)) {
        return 0;
    }
    const char* p = value.c_str();
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    uint16_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = static_cast<uint16_t>(number * 10 + (*p - '0'));
    }
    return static_cast<USHORT>(negative ? -number : number);
}

signed char plainChar(PlainReader& reader) {
    std::string value;
    bool endedLine = false;
    if (!reader.readValue(value, endedLine)) {
        return 0;
    }
    if (value.empty()) {
        return endedLine ? '\n' : 0;
    }
    return static_cast<signed char>(value[0]);
}

// The entries that the load should append to the built-in one.
std::vector<Snapshot> plainLoad(const std::string& bytes, bool& isProfile) {
    PlainReader reader(bytes);
    std::vector<Snapshot> entries;
    isProfile = std::string(reader.readLine().c_str()) == "HKL BEGIN PROFILE";
    if (!isProfile) {
        return entries;
    }
    for (;;) {
        Snapshot entry{};
        for (auto& text : entry.texts) {
            text = stored(plainText(reader));
        }
        entry.switchListLength = plainInt(reader);
        entry.sessionType = plainInt(reader);
        entry.hotKey = plainChar(reader);
        entries.push_back(entry);
        std::string after = reader.readLine();
        if (std::string(after.c_str()) == "HKL END PROFILE" || reader.atEnd()) {
            return entries;
        }
    }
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
    bool isProfile = false;
    std::vector<Snapshot> expected =
        plainLoad(std::string(reinterpret_cast<const char*>(data), size), isProfile);
    if ((loaded != 0) != isProfile) {
        fail("the load and the plain reading disagree on whether this is a profile");
    }
    expected.insert(expected.begin(), entries.front());
    if (entries != expected) {
        fail("the load appended other entries than the plain reading finds");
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

    // Saved over the file itself, the file is kept beside exactly when the
    // load did not read it whole: the save's own pass over the former file
    // must find the entries' end where the load found it.
    if (list.saveProfile(input.c_str(), 0) != 1) {
        fail("saving over the loaded file failed");
    }
    if (std::filesystem::exists(folder.file("HKL.DAT.bak")) != (list.profileReadInPart() != 0)) {
        fail("the save and the load disagree on whether the file was read whole");
    }
    return 0;
}
