// The module hklhook.so as the program finds it, and its exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hook_module.h"
#include "module_fixture.h"
#include "pm.h"

namespace {

using hooktest::HookModule;
using pmtest::ScopedLibpath;
using pmtest::ScratchFolder;

// The first two tests compare the path that DosQueryModuleName reports for the loaded module with
// the file they expect; the third compares the entry addresses that two kinds of lookup return. In
// the path tests the ScopedLibpath is declared before the HookModule, so the search path is
// already in force when the constructor loads the module, and the module is freed before that
// object goes.
std::string moduleName(HMODULE hmod) {
    char name[4096] = {};
    EXPECT_EQ(DosQueryModuleName(hmod, sizeof name, name), NO_ERROR);
    return name;
}

TEST(HookModuleLoad, FoundInTheProgramsDirectory) {
    ScopedLibpath libpath(std::nullopt);
    HookModule module;
    ASSERT_TRUE(module.ready());
    EXPECT_EQ(std::filesystem::path(moduleName(module.hmod())),
              std::filesystem::canonical("/proc/self/exe").parent_path() / "hklhook.so");
}

TEST(HookModuleLoad, FoundOnLibpathFirst) {
    ScratchFolder folder;
    // The copy gives the search a second file of the same name, so the reported path tells which
    // of the two was loaded.
    std::filesystem::copy_file(HKLHOOK_FILE, folder.file("hklhook.so"));
    ScopedLibpath libpath(folder.path());
    HookModule module;
    ASSERT_TRUE(module.ready());
    EXPECT_EQ(std::filesystem::path(moduleName(module.hmod())),
              std::filesystem::canonical(folder.file("hklhook.so")));
}

TEST(HookModuleLoad, ExportsSetHwndAsOrdinalOneAndHookAsOrdinalTwo) {
    HookModule module;
    ASSERT_TRUE(module.ready());
    const struct {
        ULONG ordinal;
        const char* name;
    } exports[] = {{1, "DLL_SetHwnd"}, {2, "DLL_Hook"}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        PFN byOrdinal = nullptr;
        PFN byName = nullptr;
        // A null name with an ordinal, then ordinal 0 with a name: the two lookups share no input,
        // so equal addresses tie number and name together.
        ASSERT_EQ(DosQueryProcAddr(module.hmod(), e.ordinal, nullptr, &byOrdinal), NO_ERROR);
        ASSERT_EQ(DosQueryProcAddr(module.hmod(), 0, e.name, &byName), NO_ERROR);
        EXPECT_EQ(byOrdinal, byName);
    }
    PFN none = nullptr;
    EXPECT_EQ(DosQueryProcAddr(module.hmod(), 3, nullptr, &none), ERROR_INVALID_ORDINAL);
    EXPECT_EQ(DosQueryProcAddr(module.hmod(), 0, "DLL_InitTerm", &none), ERROR_PROC_NOT_FOUND);
}

}  // namespace
