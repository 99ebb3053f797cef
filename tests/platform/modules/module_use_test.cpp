// A loaded module: resolving its exports, counting its uses, and handles
// that name no module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "module_fixture.h"
#include "pmdos.h"

namespace {

using pmtest::isLoaded;
using pmtest::ScopedLibpath;

using AnswerFn = int (*)();

// Checks the module calls against a real library file: tests load pmtest_exports, resolve its
// exports by ordinal or name, call them and free the handle. The fixture sets LIBPATH to the test
// folder for the length of a test, so the bare module name can be found. Whether a free really
// unloaded the library is read from the loader's own list of mapped files, not from the return
// codes. So every load must be paired with a free, or the file stays mapped and spoils the checks
// of tests that follow in the same process.
int call(PFN pfn) {
    return reinterpret_cast<AnswerFn>(pfn)();
}

class ModuleUse : public ::testing::Test {
  protected:
    // Set before the test body runs and put back when the fixture is destroyed. As gtest makes a
    // new fixture for each test, the setting does not reach the next one.
    ScopedLibpath libpath_{std::string(PMTEST_LIBPATH_DIR)};
};

// One lookup and what it must give. Ordinal 0 means that the name decides; with any other ordinal
// the name is ignored.
struct ProcCase {
    ULONG ordinal;
    const char* name;
    APIRET rc;
    int answer;  // of the resolved function, when rc is NO_ERROR
};

TEST_F(ModuleUse, ResolvesByOrdinalWhenGivenAndOtherwiseByName) {
    HMODULE hmod = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_exports", &hmod), NO_ERROR);
    const ProcCase cases[] = {
        {1, nullptr, NO_ERROR, 42},
        {7, nullptr, NO_ERROR, 7},
        {7, "ModAnswer", NO_ERROR, 7},               // the ordinal beats the name
        {3, "ModAnswer", ERROR_INVALID_ORDINAL, 0},  // even when the name exists
        {0, "ModAnswer", NO_ERROR, 42},
        {0, "ModSeven", NO_ERROR, 7},
        {0, "ModNothing", ERROR_PROC_NOT_FOUND, 0},
        {0, "modanswer", ERROR_PROC_NOT_FOUND, 0},  // names are exact
        {0, nullptr, ERROR_PROC_NOT_FOUND, 0},
        {0xFFFFFFFF, nullptr, ERROR_INVALID_ORDINAL, 0},
    };
    for (const ProcCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ordinal " << c.ordinal << " name " << (c.name ? c.name : "(null)"));
        // Starts as a non-null address, so the null expected after a failed lookup proves that the
        // call cleared it and did not just leave it alone.
        PFN pfn = reinterpret_cast<PFN>(&DosFreeModule);
        EXPECT_EQ(DosQueryProcAddr(hmod, c.ordinal, c.name, &pfn), c.rc);
        if (c.rc == NO_ERROR) {
            // An assert, because the next line would otherwise call through a null pointer.
            ASSERT_NE(pfn, nullptr);
            EXPECT_EQ(call(pfn), c.answer);
        } else {
            EXPECT_EQ(pfn, nullptr);
        }
    }
    EXPECT_EQ(DosFreeModule(hmod), NO_ERROR);
}

TEST_F(ModuleUse, LoadingTwiceGivesOneModuleThatTheSecondFreeUnloads) {
    HMODULE first = NULLHANDLE;
    HMODULE second = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_exports", &first), NO_ERROR);
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_exports", &second), NO_ERROR);
    EXPECT_EQ(first, second);

    // Export 2 counts its own calls in the module's data, so its answer shows whether that data is
    // still the same copy: 1, 2, then 3 across the first free, and 1 again after a real reload.
    PFN count = nullptr;
    ASSERT_EQ(DosQueryProcAddr(first, 2, nullptr, &count), NO_ERROR);
    EXPECT_EQ(call(count), 1);
    EXPECT_EQ(call(count), 2);

    // Two loads were counted, so this takes back only one use: the file stays mapped and the
    // handle still resolves.
    ASSERT_EQ(DosFreeModule(first), NO_ERROR);
    EXPECT_TRUE(isLoaded(PMTEST_EXPORTS_FILE));
    PFN stillThere = nullptr;
    ASSERT_EQ(DosQueryProcAddr(second, 2, nullptr, &stillThere), NO_ERROR);
    EXPECT_EQ(call(stillThere), 3) << "the module's data must survive the first free";

    ASSERT_EQ(DosFreeModule(second), NO_ERROR);
    EXPECT_FALSE(isLoaded(PMTEST_EXPORTS_FILE));
    EXPECT_EQ(DosFreeModule(second), ERROR_INVALID_HANDLE);

    // Loaded anew, the module starts with fresh data under a new handle.
    HMODULE again = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_exports", &again), NO_ERROR);
    // A handle kept past the last free must not come to name the reloaded module by accident.
    EXPECT_NE(again, first);
    // The old pointer led into the file that was unmapped, so the function is looked up again
    // before it is called.
    ASSERT_EQ(DosQueryProcAddr(again, 2, nullptr, &count), NO_ERROR);
    EXPECT_EQ(call(count), 1);
    EXPECT_EQ(DosFreeModule(again), NO_ERROR);
}

TEST_F(ModuleUse, HandlesThatNameNoModuleAreInvalid) {
    HMODULE freed = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_exports", &freed), NO_ERROR);
    ASSERT_EQ(DosFreeModule(freed), NO_ERROR);

    // The null handle, one that was valid until its last free, and a made-up number. Ordinal 1 and
    // ModAnswer both exist in the module, so only the handle can be the reason for the refusals.
    for (const HMODULE hmod : {HMODULE{NULLHANDLE}, freed, HMODULE{0xDEADBEEF}}) {
        SCOPED_TRACE(hmod);
        PFN pfn = reinterpret_cast<PFN>(&DosFreeModule);
        EXPECT_EQ(DosQueryProcAddr(hmod, 1, nullptr, &pfn), ERROR_INVALID_HANDLE);
        EXPECT_EQ(pfn, nullptr);
        EXPECT_EQ(DosQueryProcAddr(hmod, 0, "ModAnswer", &pfn), ERROR_INVALID_HANDLE);
        char name[256] = {};
        EXPECT_EQ(DosQueryModuleName(hmod, sizeof name, name), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosFreeModule(hmod), ERROR_INVALID_HANDLE);
    }
}

TEST_F(ModuleUse, ModuleNameIsTheFullPathOfItsFile) {
    HMODULE hmod = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_exports", &hmod), NO_ERROR);
    // Resolves symbolic links and dot parts, so the module name must come back in that form,
    // however the path was spelled in the build.
    const std::string expected = std::filesystem::canonical(PMTEST_EXPORTS_FILE).string();

    char name[4096] = {};
    ASSERT_EQ(DosQueryModuleName(hmod, sizeof name, name), NO_ERROR);
    EXPECT_EQ(std::string(name), expected);

    // The size counts the closing null: a path of n characters fits in n + 1 bytes and overflows
    // in n. The 'x' filling ensures that a terminator found afterwards was written by the call.
    std::vector<char> exact(expected.size() + 1, 'x');
    EXPECT_EQ(DosQueryModuleName(hmod, static_cast<ULONG>(exact.size()), exact.data()), NO_ERROR);
    EXPECT_EQ(std::string(exact.data()), expected);
    std::vector<char> tooShort(expected.size(), 'x');
    EXPECT_EQ(DosQueryModuleName(hmod, static_cast<ULONG>(tooShort.size()), tooShort.data()),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosFreeModule(hmod), NO_ERROR);
}

TEST_F(ModuleUse, ThreadsLoadingAndFreeingShareOneModule) {
    // This use is held until the threads are done, so none of their frees is the last one and each
    // load must answer this same handle.
    HMODULE held = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtest_exports", &held), NO_ERROR);
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    // Each thread writes only its own slot, so no lock is needed; the slots are read after the
    // joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, held, &mismatches] {
            for (int i = 0; i < kRounds; ++i) {
                HMODULE hmod = NULLHANDLE;
                PFN pfn = nullptr;
                // The order matters, as each step uses the result of the one before. A failed step
                // skips the free, so its use stays counted and the last check of the test fails
                // too.
                if (DosLoadModule(nullptr, 0, "pmtest_exports", &hmod) != NO_ERROR || hmod != held ||
                    DosQueryProcAddr(hmod, 1, nullptr, &pfn) != NO_ERROR || call(pfn) != 42 ||
                    DosFreeModule(hmod) != NO_ERROR) {
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
    EXPECT_TRUE(isLoaded(PMTEST_EXPORTS_FILE));
    EXPECT_EQ(DosFreeModule(held), NO_ERROR);
    // One free unloads the file only if the 8 * 200 = 1600 loads in the threads were all matched
    // by frees.
    EXPECT_FALSE(isLoaded(PMTEST_EXPORTS_FILE));
}

// Threads that load and free without anyone holding the module: loads and
// last frees race, and every load must still answer a working module.
TEST_F(ModuleUse, ThreadsRacingLoadsAgainstLastFreesAlwaysGetAWorkingModule) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kRounds; ++i) {
                HMODULE hmod = NULLHANDLE;
                PFN pfn = nullptr;
                // The handle is not compared here: between two rounds the module may have been
                // unloaded and loaded anew under another one.
                if (DosLoadModule(nullptr, 0, "pmtest_exports", &hmod) != NO_ERROR ||
                    DosQueryProcAddr(hmod, 7, nullptr, &pfn) != NO_ERROR || call(pfn) != 7 ||
                    DosFreeModule(hmod) != NO_ERROR) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    // Nobody outside the threads holds a use, so after 800 matched loads and frees the file must
    // be gone.
    EXPECT_FALSE(isLoaded(PMTEST_EXPORTS_FILE));
}

}  // namespace
