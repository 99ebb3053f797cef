// Loading and saving the profile: the format byte for byte, the edge cases of
// hand-edited files, and where each operation leaves the list's cursor.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "entrylist.h"
#include "profile_entries.h"
#include "profile_files.h"

namespace {

using namespace profiletest;

// Checks EntryList's loadProfile and saveProfile against real files in a temporary folder. Most
// checks start from a list holding the built-in entry, write or save a file, then compare its
// bytes or the entries loaded from it, together with the cursor and the folder's contents. A table
// of hand-made files drives the parameterized load test, with small helpers that vary one valid
// entry. The remaining tests cover failing paths, links, permissions and round trips of extreme
// values.
const USHORT kListBoxId = 257;

// GoogleTest builds a new fixture object for every test, so no file, entry or cursor position
// carries over from one test to the next.
class Profile : public ::testing::Test {
  protected:
    // The built-in entry has to come first: a save with 0 as its second argument passes over the
    // first entry, whatever it holds.
    Profile() : list(0, 0, kListBoxId) { addFields(list, kBuiltIn); }

    // Only a path: the file does not exist until a test writes it or a save creates it.
    std::string profile() const { return folder.file("HKL.DAT"); }

    TempFolder folder;
    EntryList list;
};

TEST_F(Profile, SavesTheWorkedExampleByteForByte) {
    addFields(list, kClock);
    addFields(list, kCommandWindow);
    ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    EXPECT_EQ(readBytes(profile()), std::string(kWorkedExample));
    EXPECT_EQ(fieldsOf(*list.current()), kCommandWindow) << "the cursor rests on the last entry written";
    EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"}) << "nothing is left beside the profile";
}

TEST_F(Profile, LoadsTheWorkedExampleBackInOrder) {
    writeBytes(profile(), kWorkedExample);
    ASSERT_EQ(list.loadProfile(profile().c_str()), 1);
    EXPECT_EQ(entriesOf(list), (std::vector<Fields>{kBuiltIn, kClock, kCommandWindow}));
    EXPECT_EQ(fieldsOf(*list.current()), kCommandWindow) << "the cursor rests on the last entry appended";
    for (list.moveFirst(); !list.current()->isLast(); list.moveNext()) {
        EXPECT_EQ(list.current()->listIndex(), 0);
    }
}

// The built-in entry is not written, so one entry remains: the header, eight field lines and the
// end line make ten.
TEST_F(Profile, ATwoEntryListSavesTenLines) {
    addFields(list, kClock);
    ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    std::string expected(kWorkedExample);
    // The first empty line separates the two entries of the example. Adding 2 keeps the line end
    // of the first entry's last field and drops the separator with all that follows, so the end
    // line comes directly after the hot key.
    expected = expected.substr(0, expected.find("\r\n\r\n") + 2) + "HKL END PROFILE\r\n";
    EXPECT_EQ(readBytes(profile()), expected);
}

TEST_F(Profile, IncludeFirstWritesTheBuiltInEntryToo) {
    addFields(list, kClock);
    ASSERT_EQ(list.saveProfile(profile().c_str(), 1), 1);
    // This list starts without the built-in entry, so whatever it holds after the load came from
    // the file.
    EntryList loaded(0, 0, kListBoxId);
    ASSERT_EQ(loaded.loadProfile(profile().c_str()), 1);
    EXPECT_EQ(entriesOf(loaded), (std::vector<Fields>{kBuiltIn, kClock}));
}

TEST_F(Profile, LoadAppendsBehindWhatTheListHolds) {
    addFields(list, kCommandWindow);
    // Moving the cursor off the end shows that new entries go behind the last one, not behind the
    // current one.
    list.moveFirst();
    writeBytes(profile(), kWorkedExample);
    ASSERT_EQ(list.loadProfile(profile().c_str()), 1);
    EXPECT_EQ(entriesOf(list), (std::vector<Fields>{kBuiltIn, kCommandWindow, kClock, kCommandWindow}));
    EXPECT_TRUE(list.current()->isLast());
}

// A hand-made file and what it loads as.
struct LoadCase {
    // Also becomes part of the test's name, so it must stay unique once everything but letters and
    // digits has turned into an underscore.
    const char* what;
    // A std::string with its own length, because one case holds a zero byte.
    std::string bytes;
    // What loadProfile must return: 1 when the header was accepted, even if no field line follows
    // it, otherwise 0.
    int result;
    // The entries expected behind the built-in one, in file order; empty when the load is refused.
    std::vector<Fields> appended;
};

// How a case shows in failure messages and test listings.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.what;
}

// An entry with nothing but a file name, as it loads when the file ends after its first line.
Fields withFileName(const char* fileName) {
    Fields f;
    f.fileName = Text(fileName);
    return f;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
Fields clockWith(void (*change)(Fields&)) {
    Fields f = kClock;
    change(f);
    return f;
}

// One complete entry in the order in which the loader expects its lines. It ends with a line end
// but no separator, so a case that puts another entry behind it must add a line between them.
const char kClockLines[] =
    "Filename: C:\\APPS\\CLOCK.EXE\r\n"
    "Directory: C:\\APPS\r\n"
    "Parameters: NULL\r\n"
    "Switch_List_Text: Clock\r\n"
    "List_Box_Text: Clock\r\n"
    "Switch_List_Length: 5\r\n"
    "Session_Type: 3\r\n"
    "Hot_Key: C\r\n";

// Replaces the first occurrence only. The text in from must occur: otherwise find returns npos and
// replace throws, and since the case table is built during static initialization, that would end
// the program before any test runs.
std::string clockLinesWith(const std::string& from, const std::string& to) {
    std::string lines(kClockLines);
    lines.replace(lines.find(from), from.size(), to);
    return lines;
}

// Drops the CR of each CR LF pair and leaves other CRs alone. The search restarts at the front
// after each removal, so "\r\r\n" is reduced to "\n" in two rounds.
std::string toBareLineFeeds(std::string bytes) {
    for (size_t at; (at = bytes.find("\r\n")) != std::string::npos;) {
        bytes.erase(at, 1);
    }
    return bytes;
}

// TEST_P needs both bases: the fixture for the folder and the list, the interface for GetParam.
class ProfileLoad : public Profile, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ProfileLoad, AppendsWhatTheFileHolds) {
    const LoadCase& c = GetParam();
    writeBytes(profile(), c.bytes);
    EXPECT_EQ(list.loadProfile(profile().c_str()), c.result);
    // With nothing appended this stays at the built-in entry, so the last check below then asks
    // that the cursor has not moved.
    std::vector<Fields> expected{kBuiltIn};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(entriesOf(list), expected);
    // Afterwards the cursor is on the last entry appended, or where it was.
    EXPECT_EQ(fieldsOf(*list.current()), expected.back());
}

// The cases rest on these rules. The first line must equal the header exactly. After it come
// groups of eight lines, told apart by position and not by label, each group followed by one line
// whose text is ignored. A value starts right after the line's first blank, so an end line
// directly behind the header becomes the file name "END PROFILE". NULL and one-character texts
// load as no text. Numbers wrap to 16 bits: -1 gives 0xFFFF and -32768 gives 0x8000.
const LoadCase kLoadCases[] = {
    {"header alone", "HKL BEGIN PROFILE\r\n", 1, {Fields{}}},
    {"header alone without line end", "HKL BEGIN PROFILE", 1, {Fields{}}},
    {"header and end line", "HKL BEGIN PROFILE\r\nHKL END PROFILE\r\n", 1, {withFileName("END PROFILE")}},
    {"empty file", "", 0, {}},
    {"lower-case header", "hkl begin profile\r\n" + std::string(kClockLines) + "HKL END PROFILE\r\n", 0, {}},
    {"header with a trailing blank", "HKL BEGIN PROFILE \r\n" + std::string(kClockLines), 0, {}},
    {"header after an empty line", "\r\nHKL BEGIN PROFILE\r\n" + std::string(kClockLines), 0, {}},
    {"worked example with bare line feeds", toBareLineFeeds(kWorkedExample), 1, {kClock, kCommandWindow}},
    {"worked example ending in Ctrl-Z", std::string(kWorkedExample) + "\x1a", 1, {kClock, kCommandWindow}},
    {"last line without line end",
     std::string("HKL BEGIN PROFILE\r\n") + kClockLines + "HKL END PROFILE",
     1,
     {kClock}},
    {"no end line", std::string("HKL BEGIN PROFILE\r\n") + kClockLines, 1, {kClock}},
    {"last entry without line end",
     "HKL BEGIN PROFILE\r\n" + std::string(kClockLines).substr(0, std::string(kClockLines).size() - 2),
     1,
     {kClock}},
    {"entry cut short after its directory",
     "HKL BEGIN PROFILE\r\nFilename: C:\\APPS\\CLOCK.EXE\r\nDirectory: C:\\APPS\r\n",
     1,
     {clockWith([](Fields& f) {
         // Fields whose lines are missing load as no text or zero. The parameters need no change
         // here, as the clock entry has none.
         f.switchListText = std::nullopt;
         f.listBoxText = std::nullopt;
         f.switchListLength = 0;
         f.sessionType = 0;
         f.hotKey = 0;
     })}},
    {"parameters typed as NULL and as blank NULL",
     "HKL BEGIN PROFILE\r\n" + clockLinesWith("Parameters: NULL", "Parameters:  NULL") + "\r\n" +
         kClockLines + "HKL END PROFILE\r\n",
     1,
     {clockWith([](Fields& f) { f.parameters = Text(" NULL"); }), kClock}},
    {"zero byte as hot key",
     "HKL BEGIN PROFILE\r\n" + clockLinesWith("Hot_Key: C", std::string("Hot_Key: \0", 10)) +
         "HKL END PROFILE\r\n",
     1,
     {clockWith([](Fields& f) { f.hotKey = 0; })}},
    {"hot key line ending right after its label",
     "HKL BEGIN PROFILE\r\n" + clockLinesWith("Hot_Key: C", "Hot_Key: ") + "HKL END PROFILE\r\n",
     1,
     {clockWith([](Fields& f) { f.hotKey = '\n'; })}},
    {"object session type and negative lengths",
     "HKL BEGIN PROFILE\r\n" + clockLinesWith("Session_Type: 3", "Session_Type: 727") + "\r\n" +
         clockLinesWith("Switch_List_Length: 5", "Switch_List_Length: -32768") + "\r\n" +
         clockLinesWith("Switch_List_Length: 5", "Switch_List_Length: -1") + "HKL END PROFILE\r\n",
     1,
     {clockWith([](Fields& f) { f.sessionType = 727; }),
      clockWith([](Fields& f) { f.switchListLength = 0x8000; }),
      clockWith([](Fields& f) { f.switchListLength = 0xFFFF; })}},
    {"numbers with blanks, tabs, signs and tails",
     "HKL BEGIN PROFILE\r\n" + clockLinesWith("Switch_List_Length: 5", "Switch_List_Length: \t+5 chars") +
         "HKL END PROFILE\r\n",
     1,
     {kClock}},
    {"separator line holding other text",
     "HKL BEGIN PROFILE\r\n" + std::string(kClockLines) + "anything but the end line\r\n" + kClockLines +
         "HKL END PROFILE\r\n",
     1,
     {kClock, kClock}},
    {"labels are not compared",
     "HKL BEGIN PROFILE\r\n" + clockLinesWith("Filename: ", "Whatever: ") + "HKL END PROFILE\r\n",
     1,
     {kClock}},
    {"lines without a blank",
     "HKL BEGIN "
     "PROFILE\r\nFilename:C:\\X\r\nDirectory:\r\nParameters:\r\nSwitch_List_Text:\r\nList_Box_Text:\r\n"
     "Switch_List_Length:5\r\nSession_Type:3\r\nHot_Key:C\r\nHKL END PROFILE\r\n",
     1,
     {Fields{}}},
    {"one-character texts",
     "HKL BEGIN PROFILE\r\n" + clockLinesWith("Parameters: NULL", "Parameters: /") + "HKL END PROFILE\r\n",
     1,
     {kClock}},
    {"a missing line shifts the fields after it",
     "HKL BEGIN PROFILE\r\nFilename: C:\\APPS\\CLOCK.EXE\r\nParameters: NULL\r\nSwitch_List_Text: Clock\r\n"
     "List_Box_Text: Clock\r\nSwitch_List_Length: 5\r\nSession_Type: 3\r\nHot_Key: C\r\n\r\nHKL END "
     "PROFILE\r\n",
     1,
     // The length's line is read as a one-character title, the hot key's as
     // the session type, and the empty line as the hot key.
     {Fields{Text("C:\\APPS\\CLOCK.EXE"), std::nullopt, Text("Clock"), Text("Clock"), 3, std::nullopt, 0,
             0}}},
};

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. "lower-case header" becomes "lower_case_header".
INSTANTIATE_TEST_SUITE_P(HandMadeFiles, ProfileLoad, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& c) {
                             std::string name;
                             for (const char* p = c.param.what; *p != '\0'; ++p) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char may hold.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST_F(Profile, LoadOfAMissingFileFailsAndLeavesTheCursor) {
    addFields(list, kClock);
    // With the cursor left on the last entry, a failed load that moved it to the end would go
    // unnoticed.
    list.moveFirst();
    EXPECT_EQ(list.loadProfile(profile().c_str()), 0);
    EXPECT_EQ(fieldsOf(*list.current()), kBuiltIn);
    EXPECT_EQ(entriesOf(list), (std::vector<Fields>{kBuiltIn, kClock}));
}

TEST_F(Profile, LoadOfAFolderEndsWithoutEntries) {
    std::filesystem::create_directory(profile());
    // Opening a folder for reading may succeed; its first read then fails and
    // must end the load as the end of a file would.
    int result = list.loadProfile(profile().c_str());
    // No header could be read, so the result is the same as for an empty file.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(entriesOf(list), (std::vector<Fields>{kBuiltIn}));
}

// With no entry at all even the built-in one is absent, and the save reports failure for either
// value of its second argument. It neither empties an existing profile nor creates a new file. A
// list holding just the built-in entry is a different case and succeeds.
TEST_F(Profile, SaveOfAnEmptyListFailsWithoutTouchingTheFile) {
    EntryList empty(0, 0, kListBoxId);
    writeBytes(profile(), kWorkedExample);
    EXPECT_EQ(empty.saveProfile(profile().c_str(), 0), 0);
    EXPECT_EQ(empty.current(), nullptr);
    EXPECT_EQ(readBytes(profile()), std::string(kWorkedExample));
    EXPECT_EQ(empty.saveProfile(folder.file("NEW.DAT").c_str(), 1), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("NEW.DAT")));
}

TEST_F(Profile, SaveWithOnlyTheBuiltInEntryEmptiesOurProfile) {
    writeBytes(profile(), kWorkedExample);
    EXPECT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    EXPECT_EQ(readBytes(profile()), "") << "deleted entries would come back at the next start";
    EXPECT_EQ(fieldsOf(*list.current()), kBuiltIn);
    EntryList reloaded(0, 0, kListBoxId);
    addFields(reloaded, kBuiltIn);
    // An emptied profile has no header, so loading it returns 0 and adds nothing, which leaves the
    // program with its built-in entry.
    EXPECT_EQ(reloaded.loadProfile(profile().c_str()), 0);
    EXPECT_EQ(entriesOf(reloaded), std::vector<Fields>{kBuiltIn});

    // Nothing to empty, and no file at all, are a success as well.
    EXPECT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    // The second save found an empty file and left it there; the third, after the removal, must
    // not create one.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
    std::filesystem::remove(profile());
    EXPECT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(Profile, SaveReplacesALongerProfileWhole) {
    // The new content is 10000 bytes shorter than the old, so overwriting without cutting the file
    // off would leave a tail of # characters.
    std::string longer = std::string(kWorkedExample) + std::string(10000, '#');
    writeBytes(profile(), longer);
    addFields(list, kClock);
    addFields(list, kCommandWindow);
    ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    EXPECT_EQ(readBytes(profile()), std::string(kWorkedExample));
}

TEST_F(Profile, SaveKeepsThePermissionsOfTheProfile) {
    writeBytes(profile(), "old\r\n");
    // Set explicitly, so the umask of the test run has no influence on the starting mode: 0600 for
    // the owner plus 0040 for the group gives 0640.
    std::filesystem::permissions(profile(), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_write |
                                                std::filesystem::perms::group_read);
    addFields(list, kClock);
    ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    struct stat st;
    ASSERT_EQ(stat(profile().c_str(), &st), 0);
    // The mask removes the file type but keeps the set-id and sticky bits, so a save that added
    // one of those would fail here too.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Renaming a new file onto the link's own name would put a regular file in its place and leave the
// target with its old content. The save therefore has to reach the file behind the link.
TEST_F(Profile, SaveThroughASymbolicLinkKeepsTheLink) {
    std::filesystem::create_directory(folder.path() / "real");
    std::string real = (folder.path() / "real" / "HKL.DAT").string();
    writeBytes(real, "old\r\n");
    std::filesystem::create_symlink(real, profile());
    addFields(list, kClock);
    addFields(list, kCommandWindow);
    ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(profile()));
    EXPECT_EQ(readBytes(real), std::string(kWorkedExample));
}

// The failed save still moves the cursor, from the last entry added to the one behind the built-in
// entry. The missing folder is not created either.
TEST_F(Profile, SaveIntoAMissingFolderFailsWithTheCursorOnTheFirstEntryToWrite) {
    addFields(list, kClock);
    addFields(list, kCommandWindow);
    std::string path = folder.file("missing/HKL.DAT");
    EXPECT_EQ(list.saveProfile(path.c_str(), 0), 0);
    EXPECT_EQ(fieldsOf(*list.current()), kClock);
    EXPECT_TRUE(folder.names().empty());
}

// Here a component of the path exists but is a plain file, so nothing can be opened below it; that
// file must keep its content.
TEST_F(Profile, SaveWhereTheFolderIsAFileFails) {
    writeBytes(folder.file("notafolder"), "plain file");
    addFields(list, kClock);
    std::string path = folder.file("notafolder/HKL.DAT");
    EXPECT_EQ(list.saveProfile(path.c_str(), 0), 0);
    EXPECT_EQ(readBytes(folder.file("notafolder")), "plain file");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"notafolder"});
}

TEST_F(Profile, SaveOntoAFolderNamedLikeTheProfileFails) {
    std::filesystem::create_directory(profile());
    addFields(list, kClock);
    EXPECT_EQ(list.saveProfile(profile().c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::is_directory(profile()));
    // The folder's name alone may remain: a temporary file or a backup left by the failed save
    // would show up here.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
    // The built-in entry alone has nothing to write, and leaves it too.
    EntryList only(0, 0, kListBoxId);
    addFields(only, kBuiltIn);
    EXPECT_EQ(only.saveProfile(profile().c_str(), 0), 1);
    EXPECT_TRUE(std::filesystem::is_directory(profile()));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"HKL.DAT"});
}

// Every kind of field at the greatest length the entry dialog can give, and
// values that only a careful writer and reader keep.
TEST_F(Profile, EveryFieldRoundTrips) {
    std::string t255(255, 'x');
    // The initializers follow the order of Fields, where the switch list length comes before the
    // list box text; in the file it comes after. Texts need at least two characters and must not
    // be exactly NULL, since either would load as no text. " NULL", "NULLS" and "null" are near
    // misses that must survive. The hot keys CR, LF and Ctrl-Z check that the byte behind the
    // label is taken as it is and not as a line end or end of file.
    const std::vector<Fields> entries = {
        Fields{Text(std::string(255, 'f')), Text(std::string(255, 'd')), Text(std::string(255, 'p')),
               Text(std::string(255, 's')), 0xFFFF, Text(std::string(255, 'l')), 0x8000, 'Z'},
        Fields{Text(std::string(4000, 'F')), Text(" lead"), Text("trail  "), Text("a\rb"), 0,
               Text("ends in CR\r"), SESSION_WPS_OBJECT, 0},
        Fields{Text("<WP_DESKTOP>"), std::nullopt, Text(" NULL"), Text("NULLS"), 32767, Text("null"), 7,
               static_cast<signed char>(0xCB)},
        Fields{Text("Tab\there"), Text("\x84\xe1\xff"), Text("x\x1a"), std::nullopt, 1, std::nullopt, 1,
               '\n'},
        Fields{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 10, std::nullopt, 0, '\r'},
        Fields{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 10, std::nullopt, 0, '\x1a'},
        Fields{Text("last"), std::nullopt, std::nullopt, std::nullopt, 10, Text("END"), 0, ' '},
    };
    for (const Fields& f : entries) {
        addFields(list, f);
    }
    ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);

    EntryList loaded(0, 0, kListBoxId);
    addFields(loaded, kBuiltIn);
    ASSERT_EQ(loaded.loadProfile(profile().c_str()), 1);
    std::vector<Fields> expected{kBuiltIn};
    // Order counts in the comparison, so entries that were swapped, lost or doubled fail as well
    // as changed fields.
    expected.insert(expected.end(), entries.begin(), entries.end());
    EXPECT_EQ(entriesOf(loaded), expected);
}

// Puts all 256 byte values into one profile, so a key that upset the line structure would also
// damage the entries after it.
TEST_F(Profile, EveryHotKeyRoundTrips) {
    for (int key = 0; key < 256; ++key) {
        Fields f = kClock;
        // Values from 128 up become negative, as in the field itself: 203 is stored as -53 and
        // must come back as -53.
        f.hotKey = static_cast<signed char>(key);
        addFields(list, f);
    }
    ASSERT_EQ(list.saveProfile(profile().c_str(), 0), 1);
    EntryList loaded(0, 0, kListBoxId);
    addFields(loaded, kBuiltIn);
    ASSERT_EQ(loaded.loadProfile(profile().c_str()), 1);
    // Both lists begin with the built-in entry, so they can be compared whole.
    EXPECT_EQ(entriesOf(loaded), entriesOf(list));
}

}  // namespace
