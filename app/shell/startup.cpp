// Start-up: find the program's directory and profile, make the main window,
// load the hook library, place the window and run the message loop.
#include "startup.h"

#include <cstring>

#include "globals.h"
#include "hkl.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "options.h"

namespace {

// The platform hands the program its full path with '/' between the names.
const char PATH_SEPARATOR = '/';
const char PROFILE_NAME[] = "HKL.DAT";
// A path without any separator names a program in the current directory.
const char CURRENT_DIRECTORY[] = ".";

const ULONG MAIN_FRAME_FLAGS =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_TASKLIST | FCF_ICON;
const LONG DEFAULT_WIDTH = 300;
const LONG DEFAULT_HEIGHT = 189;

char* directoryOf(const char* invocationPath) {
    const char* path = invocationPath != nullptr ? invocationPath : "";
    const char* separator = std::strrchr(path, PATH_SEPARATOR);
    if (separator == nullptr) {
        char* directory = new char[sizeof CURRENT_DIRECTORY];
        std::memcpy(directory, CURRENT_DIRECTORY, sizeof CURRENT_DIRECTORY);
        return directory;
    }
    size_t length = static_cast<size_t>(separator - path);
    char* directory = new char[length + 1];
    std::memcpy(directory, path, length);
    directory[length] = '\0';
    return directory;
}

char* profilePathIn(const char* directory) {
    size_t length = std::strlen(directory);
    char* path = new char[length + 1 + sizeof PROFILE_NAME];
    std::memcpy(path, directory, length);
    path[length] = PATH_SEPARATOR;
    std::memcpy(path + length + 1, PROFILE_NAME, sizeof PROFILE_NAME);
    return path;
}

// No position stored yet: a quarter of the free width from the left and a
// third of the free height from the bottom, from the size the frame has now.
void placeByDefault(HWND hwndFrame) {
    SWP swp;
    WinQueryWindowPos(hwndFrame, &swp);
    LONG x = (screenWidth - swp.cx) / 4;
    LONG y = (screenHeight - swp.cy) / 3;
    WinSetWindowPos(hwndFrame, HWND_BOTTOM, x, y, DEFAULT_WIDTH, DEFAULT_HEIGHT,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
}

}  // namespace

int hklMain(int argc, char* argv[]) {
    Options options;
    readOptions(argc, argv, &options);
    if (options.action == OPTIONS_EXIT) {
        return options.exitCode;
    }
    if (options.action == OPTIONS_HOTKEY) {
        return passHotKey(options.hotKey);
    }
    keysMode = options.keysMode;
    againMode = options.againMode;

    programDirectory = directoryOf(argc > 0 ? argv[0] : nullptr);
    profilePath = profilePathIn(programDirectory);

    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);

    WinRegisterClass(hab, HKL_CLIENT_CLASS, MainWindowProc, CS_SIZEREDRAW, 0);

    ULONG frameFlags = MAIN_FRAME_FLAGS;
    HWND hwndClient = NULLHANDLE;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &frameFlags, HKL_CLIENT_CLASS, HKL_TITLE, 0,
                                        NULLHANDLE, ID_MAIN_WINDOW, &hwndClient);

    DosSetCurrentDir(programDirectory);

    char failName[256] = "";
    if (DosLoadModule(failName, sizeof failName, "hklhook", &hmodHook) != NO_ERROR) {
        messageBox(hwndClient, "Cannot find HKLHOOK.DLL, please check DLL file and LIBPATH - exiting...",
                   "Fatal Error!", MB_OK);
        return 1;
    }
    // The ordinals decide; the names are for the reader.
    PFN setHwnd = nullptr;
    APIRET rc = DosQueryProcAddr(hmodHook, 1, "DLL_SetHwnd", &setHwnd);
    if (rc == NO_ERROR) {
        rc = DosQueryProcAddr(hmodHook, 2, "DLL_Hook", &pfnHook);
    }
    if (rc != NO_ERROR) {
        DosFreeModule(hmodHook);
        messageBox(hwndClient, "Cannot load from HKLHOOK.DLL - exiting...", "Fatal Error", MB_OK);
        return 1;
    }
    pfnSetHwnd = reinterpret_cast<PFNSETHWND>(setHwnd);

    // The hook is installed once the message loop runs.
    WinPostMsg(hwndClient, UM_INSTALL_HOOK, MPVOID, MPVOID);

    if (!WinRestoreWindowPos("HKL", "WinSwp", hwndFrame)) {
        placeByDefault(hwndFrame);
    }
    WinShowWindow(hwndFrame, TRUE);

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }

    WinDestroyWindow(hwndFrame);

    delete[] profilePath;
    profilePath = nullptr;
    delete[] programDirectory;
    programDirectory = nullptr;

    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
