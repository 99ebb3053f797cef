// DosLoadModule: where a module is found, and what a failed load reports.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "module_fixture.h"
#include "pmdos.h"

namespace {

using pmtest::isLoaded;
using pmtest::ScopedLibpath;
using pmtest::ScratchFolder;

using AnswerFn = int (*)();

// Loads name and calls its ordinal 1; the answer tells which file was loaded
// (the LIBPATH test module answers 42, the one beside the tests 17). -1 when
// the load fails.
int answerOf(const char* name) {
    HMODULE hmod = NULLHANDLE;
    if (DosLoadModule(nullptr, 0, name, &hmod) != NO_ERROR) {
        return -1;
    }
    PFN pfn = nullptr;
    // A result of -2 means that the module loaded but ordinal 1 could not be found, which keeps
    // this case apart from a failed load.
    int answer = -2;
    if (DosQueryProcAddr(hmod, 1, nullptr, &pfn) == NO_ERROR) {
        // The call has to come before DosFreeModule, since the code behind pfn may be unmapped
        // once the module is freed.
        answer = reinterpret_cast<AnswerFn>(pfn)();
    }
    EXPECT_EQ(DosFreeModule(hmod), NO_ERROR);
    return answer;
}

void copyModule(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void writeText(const std::string& path, const char* text) {
    std::ofstream(path) << text;
}

TEST(LoadModule, FindsModuleOnLibpath) {
    ScopedLibpath libpath(std::string(PMTEST_LIBPATH_DIR));
    EXPECT_EQ(answerOf("pmtest_exports"), 42);
}

TEST(LoadModule, FindsModuleInProgramDirectory) {
    // With no LIBPATH, the folder of the executable is left as the place where the module is
    // found.
    ScopedLibpath libpath(std::nullopt);
    HMODULE hmod = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_beside", &hmod), NO_ERROR);
    char name[4096] = {};
    ASSERT_EQ(DosQueryModuleName(hmod, sizeof name, name), NO_ERROR);
    // The reported name is the full path with the .so suffix, although the load was asked for by
    // the bare name.
    EXPECT_EQ(std::filesystem::path(name),
              std::filesystem::canonical("/proc/self/exe").parent_path() / "pmtest_beside.so");
    EXPECT_EQ(DosFreeModule(hmod), NO_ERROR);
}

TEST(LoadModule, ModuleOnlyOnLibpathIsNotFoundWithoutIt) {
    ScopedLibpath libpath(std::nullopt);
    // This is the counterpart of FindsModuleOnLibpath: the same name fails once the folder is no
    // longer listed.
    EXPECT_EQ(answerOf("pmtest_exports"), -1);
}

TEST(LoadModule, LibpathComesBeforeProgramDirectory) {
    ScratchFolder folder;
    // The copy has the name of the module beside the tests but the content of the other one, so 42
    // means that LIBPATH won and 17 would mean the program directory.
    copyModule(PMTEST_EXPORTS_FILE, folder.file("pmtest_beside.so"));
    ScopedLibpath libpath(folder.path());
    EXPECT_EQ(answerOf("pmtest_beside"), 42);
}

TEST(LoadModule, LibpathFoldersAreSearchedInOrderAndFirstFileEndsSearch) {
    ScratchFolder broken;
    ScratchFolder good;
    writeText(broken.file("pmtest_order.so"), "not a module\n");
    copyModule(PMTEST_EXPORTS_FILE, good.file("pmtest_order.so"));
    {
        // The good file comes first, so the broken one behind it does no harm.
        ScopedLibpath libpath(good.path() + ":" + broken.path());
        EXPECT_EQ(answerOf("pmtest_order"), 42);
    }
    {
        // With the order reversed, the broken file ends the search with an error even though a
        // loadable file of the same name follows. The failing file's full path is reported, not
        // the name that was asked for.
        ScopedLibpath libpath(broken.path() + ":" + good.path());
        char failName[4096] = {};
        HMODULE hmod = NULLHANDLE;
        EXPECT_EQ(DosLoadModule(failName, sizeof failName, "pmtest_order", &hmod), ERROR_BAD_EXE_FORMAT);
        EXPECT_EQ(std::string(failName), broken.file("pmtest_order.so"));
        EXPECT_EQ(hmod, NULLHANDLE);
    }
}

TEST(LoadModule, EmptyLibpathEntriesAndFoldersWithoutTheFileAreSkipped) {
    ScratchFolder empty;
    // The list has empty entries at its start, in its middle and at its end, an existing folder
    // without the file and a folder that does not exist. None of them may stop the search before
    // the right folder.
    ScopedLibpath libpath("::" + empty.path() + ":/nonexistent-folder::" + PMTEST_LIBPATH_DIR + ":");
    EXPECT_EQ(answerOf("pmtest_exports"), 42);
}

TEST(LoadModule, NameAsGivenComesBeforeLowerCase) {
    ScratchFolder folder;
    // The two files differ only in the case of their names and answer 17 and 42. Mixed matches its
    // own file first; MIXED has no file of that spelling, so the lower-case mixed.so is taken.
    copyModule(PMTEST_BESIDE_FILE, folder.file("Mixed.so"));
    copyModule(PMTEST_EXPORTS_FILE, folder.file("mixed.so"));
    ScopedLibpath libpath(folder.path());
    EXPECT_EQ(answerOf("Mixed"), 17);
    EXPECT_EQ(answerOf("MIXED"), 42);
    EXPECT_EQ(answerOf("mixed"), 42);
}

TEST(LoadModule, UpperCaseNameFindsLowerCaseFile) {
    ScopedLibpath libpath(std::string(PMTEST_LIBPATH_DIR));
    EXPECT_EQ(answerOf("PMTEST_EXPORTS"), 42);
}

// Changes the current directory for one test.
class ScopedCurrentDirectory {
  public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& path)
        : old_(std::filesystem::current_path()) {
        // old_ is initialized before this body runs, so it holds the directory from before the
        // change.
        std::filesystem::current_path(path);
    }
    ~ScopedCurrentDirectory() { std::filesystem::current_path(old_); }
    // A copy would set the directory back a second time when it is destroyed, so copying is ruled
    // out.
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

  private:
    std::filesystem::path old_;
};

TEST(LoadModule, NameWithSlashIsAPathAndIsNotSearched) {
    const std::filesystem::path parent = std::filesystem::path(PMTEST_LIBPATH_DIR).parent_path();
    // LIBPATH names the parent folder on purpose: if a relative path were searched for there,
    // libpath/pmtest_exports.so would be found and the check from the other directory would fail.
    ScopedLibpath libpath(parent.string());
    EXPECT_EQ(answerOf(PMTEST_EXPORTS_FILE), 42);
    // A path gets no ".so" added.
    const std::string withoutSuffix = std::string(PMTEST_LIBPATH_DIR) + "/pmtest_exports";
    EXPECT_EQ(answerOf(withoutSuffix.c_str()), -1);
    // A relative path starts at the current directory, not at a folder of
    // LIBPATH.
    {
        ScratchFolder elsewhere;
        // Declared after the folder, this object is destroyed first, so the process leaves the
        // folder before elsewhere goes.
        ScopedCurrentDirectory cwd(elsewhere.path());
        EXPECT_EQ(answerOf("libpath/pmtest_exports.so"), -1);
    }
    {
        ScopedCurrentDirectory cwd(parent);
        EXPECT_EQ(answerOf("libpath/pmtest_exports.so"), 42);
    }
}

TEST(LoadModule, PathAndNameOfTheSameFileGiveTheSameHandle) {
    ScopedLibpath libpath(std::string(PMTEST_LIBPATH_DIR));
    HMODULE byName = NULLHANDLE;
    HMODULE byPath = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_exports", &byName), NO_ERROR);
    ASSERT_EQ(DosLoadModule(nullptr, 0, PMTEST_EXPORTS_FILE, &byPath), NO_ERROR);
    EXPECT_EQ(byName, byPath);
    // Both loads gave the same handle, but each one needs its own DosFreeModule; the module is
    // expected to be gone only after the second.
    EXPECT_EQ(DosFreeModule(byPath), NO_ERROR);
    EXPECT_EQ(DosFreeModule(byName), NO_ERROR);
    EXPECT_FALSE(isLoaded(PMTEST_EXPORTS_FILE));
}

// What a missing module leaves in fail-name buffers of several sizes.
struct FailNameCase {
    ULONG size;
    const char* expected;
};

TEST(LoadModule, MissingModuleWritesItsNameCutToTheBuffer) {
    ScopedLibpath libpath(std::string(PMTEST_LIBPATH_DIR));
    // The size counts the closing null. The name has 14 characters, so 15 bytes hold it whole, 14
    // bytes hold 13 characters, 5 bytes hold "pmte" and a single byte holds only the null.
    const FailNameCase cases[] = {
        {64, "pmtest_missing"}, {15, "pmtest_missing"}, {14, "pmtest_missin"}, {5, "pmte"}, {1, ""},
    };
    for (const FailNameCase& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[80];
        // The fill makes a stray write visible: buffer[c.size] must still be x. The array has to
        // be larger than the largest size, 64, for that index to exist.
        std::memset(buffer, 'x', sizeof buffer);
        // The handle starts with a value other than NULLHANDLE, so the check below proves that a
        // failed load resets it.
        HMODULE hmod = 99;
        EXPECT_EQ(DosLoadModule(buffer, c.size, "pmtest_missing", &hmod), ERROR_MOD_NOT_FOUND);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.size], 'x') << "written past the buffer";
        EXPECT_EQ(hmod, NULLHANDLE);
    }
}

TEST(LoadModule, MissingModuleWithoutBufferFailsCleanly) {
    ScopedLibpath libpath(std::string(PMTEST_LIBPATH_DIR));
    HMODULE hmod = NULLHANDLE;
    // A null buffer with a size and a buffer with size 0 both mean that no name is written; the
    // error code stays the same.
    EXPECT_EQ(DosLoadModule(nullptr, 64, "pmtest_missing", &hmod), ERROR_MOD_NOT_FOUND);
    char untouched[4] = "abc";
    EXPECT_EQ(DosLoadModule(untouched, 0, "pmtest_missing", &hmod), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(untouched, "abc");
}

TEST(LoadModule, MissingPathIsNotFoundAndNamesThePath) {
    char failName[256] = {};
    HMODULE hmod = NULLHANDLE;
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, "/nonexistent-folder/x.so", &hmod),
              ERROR_MOD_NOT_FOUND);
    // A path is reported just as it was given.
    EXPECT_STREQ(failName, "/nonexistent-folder/x.so");
}

// Files that are found but are no modules: each fails with the file's path
// in the buffer and leaves nothing loaded.
TEST(LoadModule, FileThatIsNoModuleIsBadFormat) {
    ScratchFolder folder;
    writeText(folder.file("garbage.so"), "this is text, not a shared object\n");
    copyModule(PMTEST_PLAIN_FILE, folder.file("plain.so"));
    copyModule(PMTEST_BORROWER_FILE, folder.file("borrower.so"));
    ScopedLibpath libpath(folder.path() + ":" + PMTEST_LIBPATH_DIR);

    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"garbage", folder.file("garbage.so")},  // not ELF at all
        {"plain", folder.file("plain.so")},      // loads, but has no export table
        // has no table of its own; the library it links has one
        {"borrower", folder.file("borrower.so")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char failName[4096] = {};
        HMODULE hmod = 99;
        EXPECT_EQ(DosLoadModule(failName, sizeof failName, c.name, &hmod), ERROR_BAD_EXE_FORMAT);
        EXPECT_EQ(std::string(failName), c.file);
        EXPECT_EQ(hmod, NULLHANDLE);
        // The module without a table is loaded before it can be refused, so this shows that the
        // failed call also unloads it.
        EXPECT_FALSE(isLoaded(c.file));
    }
}

TEST(LoadModule, ShortBufferGetsTheFailingFilesPathCut) {
    ScratchFolder folder;
    writeText(folder.file("garbage.so"), "text\n");
    ScopedLibpath libpath(folder.path());
    char failName[8];
    HMODULE hmod = NULLHANDLE;
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, "garbage", &hmod), ERROR_BAD_EXE_FORMAT);
    // The 8 bytes hold the first 7 characters of the path and the closing null.
    EXPECT_EQ(std::string(failName), folder.file("garbage.so").substr(0, 7));
}

TEST(LoadModule, FolderNamedLikeAModuleIsNotAModule) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.file("pmtest_exports.so"));
    ScopedLibpath libpath(folder.path() + ":" + PMTEST_LIBPATH_DIR);
    // A folder of that name is passed over and the next LIBPATH entry is used, whereas a regular
    // file that is no module ends the search with an error.
    EXPECT_EQ(answerOf("pmtest_exports"), 42);
}

}  // namespace
