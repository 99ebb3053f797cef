// The system's own texts: each of them is in the built program exactly, up
// to its terminating zero (so "Fatal Error" is not found in "Fatal Error!").
// The linker may keep a text as the end of a longer one that ends the same
// way. The tests of the dialogs, boxes and commands show where each appears.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string& programBytes() {
    static const std::string bytes = [] {
        std::ifstream in(HKL_FILE, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

class SystemTextTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SystemTextTest, IsInTheProgram) {
    ASSERT_GT(programBytes().size(), 10000u);
    std::string whole = GetParam() + std::string(1, '\0');
    EXPECT_NE(programBytes().find(whole), std::string::npos) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SystemTextTest,
    ::testing::Values(
        // Start-up and the main window.
        "TRV_HKL", "Quintelbarrow", "HKL", "WinSwp", "HKL.DAT", "hklhook", "DLL_SetHwnd", "DLL_Hook",
        "10.Helv", "Cannot find HKLHOOK.DLL, please check DLL file and LIBPATH - exiting...",
        "Cannot load from HKLHOOK.DLL - exiting...", "Fatal Error!", "Fatal Error", "FATAL ERROR!",
        "Hooking the system input queue failed - exiting...",
        "Unhooking the system input queue failed, System ShutDown suggested - exiting...",
        "The key combination you pressed is not defined.", "Quintelbarrow - Notice",
        // The entry dialog.
        "Quintelbarrow - New Entry...", "Program Information", "Program Title:", "Path and Filename:",
        "Working Directory:", "Parameters:", "Switch List Text:", "Switch List Length:", "Hot Key",
        "Program Type", "WPS Object", "OS/2 Full-Screen", "OS/2 Window", "Presentation Manager",
        "DOS Full-Screen", "DOS Window", "~Ok", "~Cancel", "Initial Position & Size", "X Position:",
        "Y Position:", "Width:", "Height:", "Initial State", "Default", "Maximized", "Minimized", "8.Helv",
        // The help dialogs.
        "Product Information...", "Quintelbarrow, Version 1.1", "for 32-bit OS/2 Presentation Manager",
        "Quintelbarrow - Help", "5.System VIO", ".DOC",
        // The menu and its commands.
        "~File", "~New Entry...", "~Save", "~Quit", "~Edit", "~Delete Entry...", "~Change Entry...", "~Help",
        "~User's Manual...", "~Product Information...", "Profile Saved!", "Profile NOT Saved!",
        "Quintelbarrow - ERROR", "No entries were selected.", "Quintelbarrow - Warning"));

}  // namespace
