// Writes the long seeds of fuzz_profile into a folder: inputs too large to
// keep in the repository, made afresh for each fuzzing run. They put the
// reader's boundaries under the fuzzer: a profile of 1 MB, one of 10,000
// entries, lines at and past the 255 characters of one line read, values at
// and past the longest kept, lines across the 4 KB pieces of a labelled read
// and across the 64 KB blocks of the file, and a second block after the end
// line.
//   seeds_profile FOLDER
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kHeader[] = "HKL BEGIN PROFILE\r\n";
const char kEnd[] = "HKL END PROFILE\r\n";

// The reader's limits: one readLine, the piece of a labelled read, the
// longest value kept, and the block in which the file is read.
const size_t kLineRead = 255;
const size_t kPiece = 4096;
const size_t kValueLimit = 65535;
const size_t kBlock = 65536;

std::string entry(const std::string& fileName, const std::string& title, char key) {
    return "Filename: " + fileName +
           "\r\nDirectory: C:\\APPS\r\nParameters: /K /Q\r\nSwitch_List_Text: " + title +
           "\r\nList_Box_Text: " + title +
           "\r\nSwitch_List_Length: 16\r\nSession_Type: 3\r\nHot_Key: " + key + "\r\n";
}

std::string numbered(size_t i) {
    std::string n = std::to_string(i);
    return entry("C:\\APPS\\PROGRAM" + n + "\\PROGRAM.EXE", "Program number " + n,
                 static_cast<char>('A' + i % 26));
}

// A profile of entries until it holds at least the given bytes, or the
// given number of entries.
std::string profileOf(size_t entries, size_t bytes) {
    std::string text = kHeader;
    for (size_t i = 0; i < entries || text.size() < bytes; ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += numbered(i);
    }
    return text + kEnd;
}

// One entry whose file name makes its line the given length, label and
// value together, without the line end.
std::string withLine(size_t length) {
    const std::string label = "Filename: ";
    return std::string(kHeader) + entry(std::string(length - label.size(), 'f'), "Long", 'L') + kEnd;
}

// Entries behind a filler line that puts the given text at the given offset
// of the file, so that it stands across a block's end.
std::string across(size_t offset, const std::string& text) {
    std::string head = std::string(kHeader) + numbered(0) + "\r\n";
    std::string filler = "Filename: ";
    size_t before = offset - head.size() - filler.size();
    filler += std::string(before, 'b') + text;
    return head + filler + "\r\n" + entry("C:\\X.EXE", "After", 'X') + kEnd;
}

// One entry padded so that the end line begins at the given offset.
std::string endAt(size_t offset) {
    size_t base = std::string(kHeader).size() + entry("", "Pad", 'P').size();
    return std::string(kHeader) + entry(std::string(offset - base, 'e'), "Pad", 'P') + kEnd;
}

bool write(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool done = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_profile FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Seed {
        std::string name;
        std::string bytes;
    };
    std::vector<Seed> seeds = {
        {"long_1mb", profileOf(0, 1024 * 1024)},
        {"long_10000_entries", profileOf(10000, 0)},
        {"long_second_block", profileOf(3, 0) + "\r\n" + profileOf(3, 0)},
        {"long_value_at_limit",
         std::string(kHeader) + entry(std::string(kValueLimit, 'v'), "Limit", 'V') + kEnd},
        {"long_value_past_limit",
         std::string(kHeader) + entry(std::string(kValueLimit + 1, 'v'), "Past", 'P') + kEnd},
        {"long_cr_lf_across_block", across(kBlock - 1, "\r")},
        {"long_end_across_block", endAt(kBlock - 7)},
        {"long_line_across_piece", across(kPiece * 3 - 1, "\r")},
    };
    for (size_t length : {kLineRead - 1, kLineRead, kLineRead + 1, kPiece - 1, kPiece, kPiece + 1}) {
        seeds.push_back({"long_line_" + std::to_string(length), withLine(length)});
    }
    for (const Seed& seed : seeds) {
        if (!write(folder, seed.name, seed.bytes)) {
            std::perror(seed.name.c_str());
            return 1;
        }
    }
    return 0;
}
