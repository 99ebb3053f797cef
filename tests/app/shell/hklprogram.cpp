/*
 * Runs the whole program inside the test's own process and plays its user. SetUp() points the
 * environment and the driver at temporary folders, a test then queues steps, and one of the run
 * methods calls hklMain(), whose message loops carry them out. Because a run shares the process
 * with the tests, TearDown() must undo what a process's end normally would: leftover windows,
 * queue, global paths, environment and working directory. The window helpers search the desktop
 * anew on each call, so they are meant for steps, while the program's windows exist.
 */
#include "hklprogram.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "globals.h"
#include "hkl.h"
#include "startup.h"

namespace shelltest {

namespace fs = std::filesystem;

void ProgramTest::SetUp() {
    pm::driver::resetDesktop();
    program_ = std::make_unique<testsupport::ProgramFolder>();
    folder = program_->scratch().string();
    programFolder = program_->folder().string();
    configFolder = program_->config().string();
    runtimeFolder = program_->runtime().string();
    setenv("PMLINUX_CONFIG_HOME", configFolder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    unsetenv("LIBPATH");
    pm::driver::setProgramPath(programFolder + "/HKL");
    // The working directory belongs to the whole process, so a change made during a run would
    // otherwise carry over into later tests.
    savedDirectory = fs::current_path().string();
}

void ProgramTest::TearDown() {
    // Comes before the desktop is reset, since it still needs to find the main window and its
    // queue.
    cleanUpLeftovers();
    pm::driver::resetDesktop();
    pm::driver::setProgramPath("");
    unsetenv("PMLINUX_CONFIG_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    // Leaves the temporary folders before program_ gives them up.
    fs::current_path(savedDirectory);
    program_.reset();
}

int ProgramTest::runProgram() {
    return runProgramAs(programFolder + "/HKL");
}

int ProgramTest::runProgramAs(const std::string& invocationPath) {
    // argv needs writable characters, hence the copy of the constant path.
    std::string path = invocationPath;
    char* argv[] = {path.data(), nullptr};
    return hklMain(1, argv);
}

int ProgramTest::runProgramWith(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{programFolder + "/HKL"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken only once words is complete, because adding to it later could move the
    // strings. Two arguments give an argc of 3 and four pointers, the last one null.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return hklMain(static_cast<int>(words.size()), argv.data());
}

void ProgramTest::cleanUpLeftovers() {
    // A run that ended at once (exit code 1) leaves the paths of its start,
    // which the end of its process would free.
    delete[] profilePath;
    // These globals outlive the run; nulling them keeps a later cleanup from freeing the same
    // memory twice.
    profilePath = nullptr;
    delete[] programDirectory;
    programDirectory = nullptr;
    HWND frame = mainFrame();
    // After a normal quit there is no main window left, and nothing more to do.
    if (frame == NULLHANDLE) {
        return;
    }
    // What the end of a process does to what it leaves: its windows go (the
    // client's WM_DESTROY may show a box, which is answered), then its queue
    // and anchor block.
    HAB leftHab = WinQueryAnchorBlock(frame);
    HMQ leftQueue = WinQueryWindowULong(frame, QWL_HMQ);
    // Queued ahead of the destruction, because a box shown during it waits in its own loop and
    // would otherwise never be answered.
    step([] { pm::driver::pressVirtualKey(VK_NEWLINE); });
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(leftQueue);
    WinTerminate(leftHab);
    pm::driver::resetDesktop();
}

void ProgramTest::linkIntoProgramFolder(const std::string& name, const std::string& target) {
    std::error_code ignored;
    // A link cannot be created over an existing name. A failed removal is ignored here, but
    // create_symlink then throws.
    fs::remove(programFolder + "/" + name, ignored);
    fs::create_symlink(target, programFolder + "/" + name);
}

void ProgramTest::removeFromProgramFolder(const std::string& name) {
    fs::remove(programFolder + "/" + name);
}

void ProgramTest::writeProgramFile(const std::string& name, const std::string& bytes) {
    std::error_code ignored;
    // Removes the name first: writing through a link would change the build's own file instead of
    // the test's.
    fs::remove(programFolder + "/" + name, ignored);
    std::ofstream out(programFolder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // On failure this leaves only this function; the calling test goes on.
    ASSERT_TRUE(out.good());
}

std::string ProgramTest::readProgramFile(const std::string& name) const {
    // A missing file reads as an empty string; programFileExists() tells the two apart.
    std::ifstream in(programFolder + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ProgramTest::programFileExists(const std::string& name) const {
    // Follows links, so a link whose target is gone counts as not existing.
    return fs::exists(programFolder + "/" + name);
}

std::string ProgramTest::storedPositions() const {
    std::ifstream in(configFolder + "/windowpos", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ProgramTest::writeStoredPositions(const std::string& text) {
    fs::create_directories(configFolder);
    std::ofstream out(configFolder + "/windowpos", std::ios::binary | std::ios::trunc);
    out << text;
}

void ProgramTest::record() {
    HWND box = pm::driver::activeWindow();
    HWND message = WinWindowFromID(box, IDC_MESSAGE_TEXT);
    Shown seen;
    seen.title = pm::driver::windowText(box);
    // A dialog without the message control is recorded with an empty text.
    seen.text = message != NULLHANDLE ? pm::driver::windowText(message) : "";
    HWND owner = WinQueryWindow(box, QW_OWNER);
    // The null check keeps a box without an owner from matching a main client that is itself null.
    seen.ownedByMainWindow = owner != NULLHANDLE && owner == mainClient();
    seen.ownedByDesktop = owner == HWND_DESKTOP || owner == NULLHANDLE;
    seen.mainWindowEnabled = WinIsWindowEnabled(mainFrame()) != FALSE;
    shown.push_back(seen);
}

void ProgramTest::answer(USHORT vk) {
    step([this, vk] {
        // Recorded before the key is pressed, since the key may close the box.
        record();
        pm::driver::pressVirtualKey(vk);
    });
}

void ProgramTest::answerWith(char ch) {
    step([this, ch] {
        record();
        pm::driver::pressChar(ch);
    });
}

void ProgramTest::choose(const std::string& path) {
    // The path is captured by value because the step runs long after this call has returned.
    step([path] { EXPECT_TRUE(pm::driver::chooseMenuItem(mainFrame(), path)) << path; });
}

HWND ProgramTest::mainFrame() {
    for (HWND top : pm::driver::topLevelWindows()) {
        // Recognised by the class of its client window, so an open box or dialog is not mistaken
        // for it, whatever its title.
        if (pm::driver::className(WinWindowFromID(top, FID_CLIENT)) == "TRV_HKL") {
            return top;
        }
    }
    return NULLHANDLE;
}

HWND ProgramTest::mainClient() {
    return WinWindowFromID(mainFrame(), FID_CLIENT);
}

HWND ProgramTest::listBox() {
    return WinWindowFromID(mainClient(), IDC_ENTRY_LISTBOX);
}

std::vector<std::string> ProgramTest::rows() {
    return pm::driver::listBoxRows(listBox());
}

void ProgramTest::selectRow(LONG row) {
    POINTL p = pointOfRow(row);
    pm::driver::click(listBox(), p.x, p.y);
}

POINTL ProgramTest::pointOfRow(LONG row) {
    POINTL point{-1, -1};
    // A row without a point fails the test but does not stop it; the caller still gets a point
    // back, which starts as (-1, -1).
    EXPECT_TRUE(pm::driver::listBoxRowPoint(listBox(), row, point)) << "no point of row " << row;
    return point;
}

}  // namespace shelltest
