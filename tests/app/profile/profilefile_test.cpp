// The line file: opening, text mode, the end-of-file indicator, and the
// labelled reads and writes.
#include "profilefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "profile_files.h"

namespace {

using profiletest::readBytes;
using profiletest::TempFolder;
using profiletest::writeBytes;

// What a read returned: absent, or the text.
using Text = std::optional<std::string>;

// Keeps a null result apart from an empty one: null becomes nullopt, while "" stays a present,
// empty text. The characters are copied, so the result no longer depends on the reader's buffer
// once the next read runs.
Text textOf(const char* text) {
    return text != nullptr ? Text(text) : std::nullopt;
}

class LineFile : public ::testing::Test {
  protected:
    std::string path() const { return folder.file("FILE.TXT"); }

    // Writes the bytes and opens them for reading.
    ProfileFile& readerOf(const std::string& bytes) {
        writeBytes(path(), bytes);
        // emplace destroys the reader of an earlier call before it builds the next one, so a test
        // can call this once per case and start each time at the first byte with the end-of-file
        // indicator clear.
        reader.emplace(path().c_str(), MODE_READ);
        // EXPECT, since the ASSERT macros return without a value and would not compile in a
        // function that returns a reference.
        EXPECT_EQ(reader->open(), 1);
        return *reader;
    }

    // Runs the writes on a fresh file and returns the bytes that came out.
    template <typename Writes>
    std::string written(Writes writes) {
        {
            // The inner block ends the writer's life before the bytes are read back. Read any
            // earlier, output still held in the stream's buffer could be missing from the result.
            ProfileFile writer(path().c_str(), MODE_WRITE);
            EXPECT_EQ(writer.open(), 1);
            writes(writer);
        }
        return readBytes(path());
    }

    // Declared before reader and therefore destroyed after it, so the reader is gone before its
    // folder is.
    TempFolder folder;
    std::optional<ProfileFile> reader;
};

TEST_F(LineFile, OpensOnlyForReadingOrWriting) {
    // The file does not exist when the loop starts and must not exist after any round, so a mode
    // mistaken for writing would show at once by the file it creates.
    for (SHORT mode : {SHORT(0), SHORT(102), SHORT(100), SHORT(1), SHORT(-101)}) {
        SCOPED_TRACE(mode);
        ProfileFile file(path().c_str(), mode);
        EXPECT_EQ(file.open(), 0);
        EXPECT_EQ(file.stream(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(path())) << "a failed open must create nothing";
    }
    // The rounds above left nothing behind, so the path still names no file and opening it for
    // reading has to fail.
    ProfileFile missing(path().c_str(), MODE_READ);
    EXPECT_EQ(missing.open(), 0) << "reading a file that is not there";
    ProfileFile unnamed(nullptr, MODE_WRITE);
    EXPECT_EQ(unnamed.open(), 0) << "a file without a name";
}

TEST_F(LineFile, OpeningForWritingEmptiesTheFile) {
    // The file starts with content, so finding it empty later proves that opening alone truncated
    // it; the test writes nothing itself.
    writeBytes(path(), "HKL BEGIN PROFILE\r\n");
    {
        ProfileFile file(path().c_str(), MODE_WRITE);
        ASSERT_EQ(file.open(), 1);
        EXPECT_NE(file.stream(), nullptr);
    }
    EXPECT_TRUE(std::filesystem::exists(path()));
    EXPECT_EQ(readBytes(path()), "");
}

TEST_F(LineFile, CloseEndsTheStreamAndMayBeRepeated) {
    writeBytes(path(), "one\r\n");
    ProfileFile file(path().c_str(), MODE_READ);
    ASSERT_EQ(file.open(), 1);
    file.close();
    EXPECT_EQ(file.stream(), nullptr);
    // A second close finds no stream and must do nothing. The read after it gives null although
    // the line "one" was never consumed, so no text is left over from the time the file was open.
    file.close();
    EXPECT_EQ(file.readLine(), nullptr);
}

// Lines as readLine returns them, each with the end-of-file indicator after
// the read.
struct LineRead {
    std::string line;
    // Whether feof holds after this read. It becomes true when a read tries to go past the last
    // byte, not when the last byte has merely been taken.
    bool endOfFile;
};

TEST_F(LineFile, ReadsLinesInTextModeAndSetsTheEndWithTheReadThatRunsIntoIt) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<LineRead> reads;
    };
    // With "one\r\ntwo" the second read runs into the end while it collects "two", so text and
    // indicator come together. With a final line end the read stops at the line feed, and one more
    // read is needed, which gives an empty text, not null. A Ctrl-Z counts as the end only as the
    // very last byte: "a\x1a\x1a" keeps its first one. The literal holding "a\x1a" and "b" is
    // split because the hex escape would otherwise swallow the b as a digit.
    const Case cases[] = {
        {"last line without line end", "one\r\ntwo", {{"one", false}, {"two", true}}},
        {"last line with line end", "one\r\ntwo\r\n", {{"one", false}, {"two", false}, {"", true}}},
        {"bare line feeds", "one\ntwo\n", {{"one", false}, {"two", false}, {"", true}}},
        {"empty file", "", {{"", true}}},
        {"empty lines", "\r\n\r\n", {{"", false}, {"", false}, {"", true}}},
        {"Ctrl-Z as the last byte", "one\r\n\x1a", {{"one", false}, {"", true}}},
        {"Ctrl-Z ends a line without line end", "one\x1a", {{"one", true}}},
        {"Ctrl-Z within the file",
         "a\x1a"
         "b\r\n",
         {{"a\x1a"
           "b",
           false},
          {"", true}}},
        {"two Ctrl-Z at the end", "a\x1a\x1a", {{"a\x1a", true}}},
        {"carriage return not before a line feed", "a\rb\r\n", {{"a\rb", false}, {"", true}}},
        {"carriage return as the last byte", "one\r", {{"one\r", true}}},
        {"carriage returns before a line feed", "one\r\r\n", {{"one\r", false}, {"", true}}},
        {"high bytes pass unchanged", "\x84\xe1\xff\r\n", {{"\x84\xe1\xff", false}, {"", true}}},
        // A read that the 255 characters end has not looked past them.
        {"a last piece of 255 characters",
         std::string(255, 'a'),
         {{std::string(255, 'a'), false}, {"", true}}},
        {"255 characters and a carriage return",
         std::string(255, 'a') + "\r",
         {{std::string(255, 'a'), false}, {"\r", true}}},
        {"254 characters and a final carriage return",
         std::string(254, 'a') + "\r",
         {{std::string(254, 'a') + "\r", false}, {"", true}}},
        {"255 characters and a final Ctrl-Z",
         std::string(255, 'a') + "\x1a",
         {{std::string(255, 'a'), false}, {"", true}}},
        {"254 characters and a final Ctrl-Z",
         std::string(254, 'a') + "\x1a",
         {{std::string(254, 'a'), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the file and the reader, so the end-of-file indicator set by one case
        // cannot leak into the next.
        ProfileFile& file = readerOf(c.bytes);
        for (const LineRead& expected : c.reads) {
            Text line = textOf(file.readLine());
            EXPECT_EQ(line, Text(expected.line));
            // feof promises just some nonzero value, so it is turned into a bool before the
            // comparison.
            EXPECT_EQ(std::feof(file.stream()) != 0, expected.endOfFile)
                << "after reading \"" << expected.line << "\"";
        }
    }
}

TEST_F(LineFile, ReadLineHandsOutLongLinesIn255CharacterPieces) {
    // 300 characters come out as 255 and 45. The rest of the line is not dropped, and the line end
    // goes with the second piece, so "next" follows directly.
    std::string first(255, 'a');
    std::string second(45, 'b');
    ProfileFile& file = readerOf(first + second + "\r\nnext\r\n");
    EXPECT_EQ(textOf(file.readLine()), Text(first));
    EXPECT_EQ(textOf(file.readLine()), Text(second));
    EXPECT_EQ(textOf(file.readLine()), Text("next"));

    // A line of 254 characters and its line feed fill one piece exactly.
    std::string full(254, 'c');
    // 254 characters and the line feed make 255, so the line feed is consumed with the piece and
    // no empty piece comes before "next".
    ProfileFile& again = readerOf(full + "\r\nnext\r\n");
    EXPECT_EQ(textOf(again.readLine()), Text(full));
    EXPECT_EQ(textOf(again.readLine()), Text("next"));
}

// A file many times the size of one read of the disk, of lines of every
// length from 0 to 299: each line end falls at another place of a block.
TEST_F(LineFile, LinesReadBackAcrossTheBlocksOfTheFile) {
    std::string bytes;
    std::vector<std::string> expected;
    // One round of 300 lengths adds about 45,400 bytes, so the file holds more than eight rounds.
    // As 300 is not a multiple of 7, a given length gets a bare line feed in one round and a
    // carriage return in another.
    for (int i = 0; bytes.size() < 400000; ++i) {
        std::string line(static_cast<size_t>(i % 300), static_cast<char>('a' + i % 26));
        bytes += line + (i % 7 == 0 ? "\n" : "\r\n");
        expected.push_back(line.substr(0, 255));
        // At exactly 255 characters the piece is full before the line end is seen, so a second,
        // empty piece must follow; hence >= and not >. A line of 299 gives 255 and 44, a line of
        // 254 gives one piece.
        if (line.size() >= 255) {
            expected.push_back(line.substr(255));
        }
    }
    ProfileFile& file = readerOf(bytes);
    for (size_t i = 0; i < expected.size(); ++i) {
        // ASSERT stops at the first wrong read, since one lost or extra piece would shift the
        // thousands after it. The indicator stays clear throughout because the last line, too, has
        // its line end.
        ASSERT_EQ(textOf(file.readLine()), Text(expected[i])) << "read " << i;
        ASSERT_EQ(std::feof(file.stream()), 0) << "read " << i;
    }
    EXPECT_EQ(textOf(file.readLine()), Text(""));
    EXPECT_NE(std::feof(file.stream()), 0);
}

TEST_F(LineFile, ReadTextTakesEverythingAfterTheFirstSeparator) {
    struct Case {
        std::string line;
        Text value;
    };
    // The value starts right behind the first separator, and further separators belong to it: two
    // spaces before NULL give the text " NULL", not null. Null stands both for the exact word NULL
    // and for a line without a separator, while a separator with nothing behind it gives an empty
    // text.
    const Case cases[] = {
        {"Parameters: NULL", std::nullopt},
        {"Parameters:  NULL", Text(" NULL")},
        {"Parameters: NULLS", Text("NULLS")},
        {"Parameters: NUL", Text("NUL")},
        {"Parameters: null", Text("null")},
        {"Parameters: /K dir  ", Text("/K dir  ")},
        {"Directory: C:\\", Text("C:\\")},
        {"NoSeparatorAtAll", std::nullopt},
        {"Trailing: ", Text("")},
        {"", std::nullopt},
        {" leading", Text("leading")},
        {std::string("Cut\0 off", 8), std::nullopt},  // the line's text ends at a zero byte
        {std::string("Cut: a\0b", 8), Text("a")},
    };
    // The cases share one file, so each read must consume exactly its own line, the failing ones
    // included; otherwise the cases after it would get the wrong line.
    std::string bytes;
    for (const Case& c : cases) {
        bytes += c.line + "\r\n";
    }
    ProfileFile& file = readerOf(bytes);
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(file.readText(' ')), c.value) << "line \"" << c.line << "\"";
    }
}

TEST_F(LineFile, ReadIntTakesTheNumberAfterTheFirstSeparator) {
    struct Case {
        std::string line;
        int value;
    };
    // White space and one sign may precede the digits, and reading stops at the first other
    // character: "12abc" gives 12 and "0x1F" gives 0. A space between sign and digits ends the
    // number before it starts. 0 is also the answer when there is no number or no separator, so
    // "NoSeparator42" does not give 42.
    const Case cases[] = {
        {"Session_Type: 727", 727},
        {"Switch_List_Length: -1", -1},
        {"Switch_List_Length: -32768", -32768},
        {"Session_Type: \t +7 and more", 7},
        {"Session_Type: 12abc", 12},
        {"Session_Type: abc", 0},
        {"Session_Type: - 5", 0},
        {"Session_Type: ", 0},
        {"NoSeparator", 0},
        {"NoSeparator42", 0},
        {"Session_Type: 0x1F", 0},
    };
    std::string bytes;
    for (const Case& c : cases) {
        bytes += c.line + "\r\n";
    }
    ProfileFile& file = readerOf(bytes);
    for (const Case& c : cases) {
        EXPECT_EQ(file.readInt(' '), c.value) << "line \"" << c.line << "\"";
    }
}

TEST_F(LineFile, ReadIntKeepsTheLow16BitsOfLongNumbers) {
    struct Case {
        std::string line;
        USHORT low16;
    };
    // 65539 is 65536 + 3, which leaves 3. 1234567890123 leaves 1227, and its negative leaves 65536
    // - 1227 = 64309. The 5000 nines are 10^5000 - 1, and since 65536 divides 10^5000 the low bits
    // are those of -1, which is 65535.
    const Case cases[] = {
        {"N: 65539", 3},
        {"N: 1234567890123", 1227},
        {"N: -1234567890123", 64309},
        {"N: " + std::string(5000, '9'), 65535},
    };
    std::string bytes;
    for (const Case& c : cases) {
        bytes += c.line + "\r\n";
    }
    ProfileFile& file = readerOf(bytes);
    for (const Case& c : cases) {
        // The cast compares bare bits, so a result that comes back negative still matches: -1227
        // and 64309 have the same low 16 bits.
        EXPECT_EQ(static_cast<USHORT>(file.readInt(' ')), c.low16)
            << "line \"" << c.line.substr(0, 40) << "\"";
    }
}

TEST_F(LineFile, ReadCharTakesTheCharacterRightAfterTheSeparator) {
    struct Case {
        std::string line;  // with its line end, if any
        // Signed, so a high character is a negative number here: 0xCB compares as -53.
        signed char value;
    };
    // Nothing is trimmed: a second space or a stray carriage return is itself the character. 0 has
    // three sources, a stored zero byte, a line without a separator, and a file that ends right
    // after the separator. The explicit length 12 keeps the zero byte and what follows it in the
    // string.
    const Case cases[] = {
        {"Hot_Key: C\r\n", 'C'}, {std::string("Hot_Key: \0\r\n", 12), 0},
        {"Hot_Key: \r\n", '\n'},  // the line end counts as the character
        {"Hot_Key:\r\n", 0},     {"Hot_Key: \xcb\r\n", static_cast<signed char>(0xCB)},
        {"Hot_Key:  \r\n", ' '}, {"Hot_Key: \r\r\n", '\r'},
        {"Hot_Key: ", 0},  // the file ends right after the separator
    };
    for (const Case& c : cases) {
        // One file for each case, because the last case has to run into the end of the file and
        // not into another line.
        ProfileFile& file = readerOf(c.line);
        EXPECT_EQ(file.readChar(' '), c.value) << "line \"" << c.line << "\"";
    }
}

TEST_F(LineFile, LabelledReadsTakeTheWholeLine) {
    // With its label this line would take four pieces of readLine; a labelled read must not stop
    // at 255 characters.
    std::string value(1000, 'v');
    ProfileFile& file = readerOf("Filename: " + value + "\r\nDirectory: C:\\APPS\r\n");
    EXPECT_EQ(textOf(file.readText(' ')), Text(value));
    EXPECT_EQ(textOf(file.readText(' ')), Text("C:\\APPS"));
}

TEST_F(LineFile, LabelledReadsKeepAtMostTheValueLimitAndSkipTheRest) {
    std::string longValue(3 * VALUE_LIMIT, 'x');
    // Index VALUE_LIMIT is the first position to be dropped, so a limit that is one too large
    // would show up as a 'y' at the end.
    longValue[VALUE_LIMIT] = 'y';  // the first character beyond the limit
    std::string longLabel(200000, 'L');
    ProfileFile& file = readerOf("Filename: " + longValue + "\r\n" +                            //
                                 "Switch_List_Length: 5" + std::string(100000, '0') + "\r\n" +  //
                                 longLabel + " 17\r\n" +                                        //
                                 "Hot_Key: W\r\n");
    // Kept as a pointer so that null can be ruled out first; building a std::string from null is
    // undefined.
    char* text = file.readText(' ');
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), std::string(VALUE_LIMIT, 'x'));
    // From sixteen zeros on, 5 times the power of ten is divisible by 65536, so the low bits are 0
    // whether or not the digits beyond the limit are counted.
    EXPECT_EQ(static_cast<USHORT>(file.readInt(' ')), 0)
        << "5 and thousands of zeros is a multiple of 0x10000";
    EXPECT_EQ(file.readInt(' '), 17) << "a label of any length is skipped";
    EXPECT_EQ(file.readChar(' '), 'W') << "the line after a long one is read as a line of its own";
}

TEST_F(LineFile, WritersPutOutLinesWithCarriageReturnAndLineFeed) {
    std::string bytes = written([](ProfileFile& file) {
        file.writeLine("HKL BEGIN PROFILE");
        file.writeText("Filename: ", "C:\\APPS\\CLOCK.EXE");
        file.writeText("Filename: ", nullptr);
        file.writeInt("Session_Type: ", 727);
        file.writeInt("Switch_List_Length: ", -32768);
        file.writeChar("Hot_Key: ", 'C');
        file.writeChar("Hot_Key: ", '\0');
        file.writeLine("");
        // The line feed inside the text is expanded like any other, so this one value takes up two
        // lines of the file and would not read back as one.
        file.writeText("Parameters: ", "two\nlines");
        file.writeChar("Hot_Key: ", '\n');
    });
    const char expected[] =
        "HKL BEGIN PROFILE\r\n"
        "Filename: C:\\APPS\\CLOCK.EXE\r\n"
        "Filename: NULL\r\n"
        "Session_Type: 727\r\n"
        "Switch_List_Length: -32768\r\n"
        "Hot_Key: C\r\n"
        "Hot_Key: \0\r\n"
        "\r\n"
        "Parameters: two\r\nlines\r\n"
        "Hot_Key: \r\n";  // a line feed cannot stand inside a line; the line end stands for it
    // The length is given because the expected bytes contain a zero, at which a plain C string
    // would end; the 1 taken off is the literal's own terminator.
    EXPECT_EQ(bytes, std::string(expected, sizeof expected - 1));
}

TEST_F(LineFile, WhatTheWritersWriteReadsBack) {
    // The returned bytes are ignored; what counts is the file that stays at path() for the reader
    // below.
    written([](ProfileFile& file) {
        file.writeText("Filename: ", " leading and trailing ");
        file.writeText("Directory: ", "ends in a carriage return\r");
        file.writeText("Parameters: ", nullptr);
        file.writeInt("Session_Type: ", -1);
        file.writeChar("Hot_Key: ", '\0');
        file.writeChar("Hot_Key: ", '\n');
        file.writeChar("Hot_Key: ", '\r');
        // Further lines follow this Ctrl-Z, so it is not the last byte of the file and has to
        // survive as an ordinary character.
        file.writeChar("Hot_Key: ", '\x1a');
        file.writeLine("last");
    });
    ProfileFile file(path().c_str(), MODE_READ);
    ASSERT_EQ(file.open(), 1);
    EXPECT_EQ(textOf(file.readText(' ')), Text(" leading and trailing "));
    EXPECT_EQ(textOf(file.readText(' ')), Text("ends in a carriage return\r"));
    EXPECT_EQ(textOf(file.readText(' ')), std::nullopt);
    EXPECT_EQ(file.readInt(' '), -1);
    EXPECT_EQ(file.readChar(' '), 0);
    // The written line feed became the line end itself, and readChar hands that line end out as
    // the character. It must not skip a further line then, or the '\r' expected next would be
    // missed.
    EXPECT_EQ(file.readChar(' '), '\n');
    EXPECT_EQ(file.readChar(' '), '\r');
    EXPECT_EQ(file.readChar(' '), '\x1a');
    EXPECT_EQ(textOf(file.readLine()), Text("last"));
    EXPECT_EQ(std::feof(file.stream()), 0);
    EXPECT_EQ(textOf(file.readLine()), Text(""));
    EXPECT_NE(std::feof(file.stream()), 0);
}

TEST_F(LineFile, WithoutAnOpenStreamNothingIsReadOrWritten) {
    // The file exists and holds a valid line, so the null and zero results below come from the
    // missing stream and not from missing data.
    writeBytes(path(), "Filename: C:\\X.EXE\r\n");
    ProfileFile file(path().c_str(), MODE_READ);  // never opened
    EXPECT_EQ(file.readLine(), nullptr);
    EXPECT_EQ(file.readText(' '), nullptr);
    EXPECT_EQ(file.readInt(' '), 0);
    EXPECT_EQ(file.readChar(' '), 0);
    file.writeLine("text");
    file.writeText("Filename: ", "x");
    file.writeInt("Session_Type: ", 3);
    file.writeChar("Hot_Key: ", 'C');
    EXPECT_EQ(readBytes(path()), "Filename: C:\\X.EXE\r\n");
}

TEST_F(LineFile, KeepsItsOwnCopyOfTheName) {
    std::string name = path();
    auto* file = new ProfileFile(name.c_str(), MODE_WRITE);
    // Overwrites the characters the constructor was given before open uses the name. A file object
    // that had kept just the pointer would now open a name made of z's.
    name.assign(name.size(), 'z');
    EXPECT_EQ(file->open(), 1);
    file->writeLine("kept");
    // Destroying the object closes the stream, which puts the written line into the file before it
    // is read back.
    delete file;
    EXPECT_EQ(readBytes(path()), "kept\r\n");
}

}  // namespace

namespace {

// A limited reading ends at its limit as at the end of the file, and tells
// a file that goes on from one that ends right there.
TEST(LineFileLimit, ReadingStopsAtTheLimitAndTellsWhetherMoreWasLeft) {
    TempFolder folder;
    const std::string path = folder.file("FILE.TXT");
    struct Case {
        const char* what;
        std::string bytes;
        int cut;
    };
    const Case cases[] = {{"more than the limit", "abc\ndef\n", 1}, {"exactly the limit", "abc\n", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.bytes);
        ProfileFile file(path.c_str(), MODE_READ);
        file.setReadLimit(4);
        ASSERT_EQ(file.open(), 1);
        EXPECT_EQ(textOf(file.readLine()), Text("abc"));
        EXPECT_EQ(textOf(file.readLine()), Text(""));
        EXPECT_EQ(file.isCutShort(), c.cut);
        // The end of a file that ends there is met as without a limit.
        EXPECT_EQ(std::feof(file.stream()) != 0, c.cut == 0);
    }
}

// Only a plain file is opened for reading; a FIFO (whose open would wait for
// a writer) or a device counts as a file that cannot be read, and a missing
// file is told apart.
TEST(LineFileOpen, OpensOnlyAPlainFileForReading) {
    TempFolder folder;
    ASSERT_EQ(mkfifo(folder.file("FIFO").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", folder.file("ZERO"));
    struct Case {
        const char* name;
        int missing;
    };
    for (const Case& c : {Case{"FIFO", 0}, Case{"ZERO", 0}, Case{"MISSING", 1}}) {
        SCOPED_TRACE(c.name);
        ProfileFile file(folder.file(c.name).c_str(), MODE_READ);
        EXPECT_EQ(file.open(), 0);
        EXPECT_EQ(file.isMissing(), c.missing);
    }
}

}  // namespace
