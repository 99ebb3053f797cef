// Test support: the whole program HKL, run in this process on the headless
// desktop from a temporary program folder that holds the program, its hook
// module and its manual (linked to the build's), with the platform's
// configuration and the runtime folder in temporary folders too.
//
// A test queues what the user does as steps (each runs the next time the
// program waits for input, in its message loop or in a box's or dialog's
// loop) and then runs the program, whose real start-up and message loop
// carry it out.
#ifndef HKL_TESTS_SHELL_HKLPROGRAM_H
#define HKL_TESTS_SHELL_HKLPROGRAM_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pm.h"
#include "pm/driver.h"
#include "programfolder.h"

namespace shelltest {

using testsupport::ProfileEntry;
using testsupport::profileText;

// What a message box or dialog showed while it was open.
struct Shown {
    std::string title;
    std::string text;                // of the box's message (control 303); empty for a dialog
    bool ownedByMainWindow = false;  // owned by the main client window
    bool ownedByDesktop = false;
    bool mainWindowEnabled = false;
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program with the folder's HKL as its invocation path and
    // answers its exit code. A program that leaves at once (exit code 1)
    // leaves its windows behind, as a process would to the system; they are
    // cleaned up when the test ends.
    int runProgram();

    // Links (or removes) a file of the build in the program folder.
    void linkIntoProgramFolder(const std::string& name, const std::string& target);
    void removeFromProgramFolder(const std::string& name);
    void writeProgramFile(const std::string& name, const std::string& bytes);
    std::string readProgramFile(const std::string& name) const;
    bool programFileExists(const std::string& name) const;
    void writeProfile(const std::vector<ProfileEntry>& entries) {
        writeProgramFile("HKL.DAT", profileText(entries));
    }

    // The store of window positions.
    std::string storedPositions() const;
    void writeStoredPositions(const std::string& text);

    // --- steps ---------------------------------------------------------------
    static void step(std::function<void()> action) { pm::driver::whenIdle(std::move(action)); }
    // Records the box or dialog that is active now, then presses vk in it.
    void answer(USHORT vk);
    // Records the box that is active now, then presses ch (a mnemonic).
    void answerWith(char ch);
    // Chooses a menu item of the main window, and lets the command run.
    void choose(const std::string& path);
    // Quits through the menu.
    void quit() { choose("File/Quit"); }

    // --- the program's windows ---------------------------------------------
    static HWND mainFrame();
    static HWND mainClient();
    static HWND listBox();
    static std::vector<std::string> rows();
    // Selects a row of the list box as a click would.
    static void selectRow(LONG row);
    // A point of the list box inside the row, in the list box's coordinates.
    static POINTL pointOfRow(LONG row);

    // Runs the program with another invocation path.
    int runProgramAs(const std::string& invocationPath);
    // Runs the program from its folder with these command-line arguments.
    int runProgramWith(const std::vector<std::string>& arguments);

    std::string folder;         // a scratch folder beside the program's
    std::string programFolder;  // with HKL, hklhook.so, HKL.DOC
    std::string configFolder;   // the platform's configuration
    std::string runtimeFolder;  // $XDG_RUNTIME_DIR of the run and its second starts
    std::vector<Shown> shown;   // what answer() saw, in order

  private:
    void record();
    void cleanUpLeftovers();
    std::unique_ptr<testsupport::ProgramFolder> program_;
    std::string savedDirectory;
};

}  // namespace shelltest

#endif
