// DosStartSession: every session is a real host process of its own.
//
// Program (PM) and default sessions run the program directly; the two
// text-mode types run it in a terminal emulator; the two DOS types run it
// under DOSBox. Without a program name the user's shell starts in a terminal
// (a DOS prompt for the DOS types). Whatever the type, the program and its
// arguments reach posix_spawn as data: nothing is handed to a shell.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/program_start.h"
#include "host/args.h"
#include "host/launch.h"
#include "host/programs.h"
#include "host/terminal.h"
#include "pmdos.h"
#include "pmsesmgr.h"

namespace pm::host {

namespace {

// Where each field ends in the record's original 32-bit layout; Length says
// how far the caller filled it.
constexpr USHORT kEndOfTermQ = 24;
constexpr USHORT kEndOfEnvironment = 28;
constexpr USHORT kEndOfSessionType = 32;
constexpr USHORT kEndOfObjectBuffLen = 60;

struct Session {
    USHORT fgBg = SSF_FGBG_FORE;
    std::string title;
    std::string name;  // empty: none
    std::string inputs;
    const char* environment = nullptr;
    USHORT type = SSF_TYPE_DEFAULT;
    PSZ objectBuffer = nullptr;
    ULONG objectBuffLen = 0;
};

Session readStartData(const STARTDATA& sd) {
    Session s;
    s.fgBg = sd.FgBg;
    s.title = sd.PgmTitle != nullptr ? sd.PgmTitle : "";
    s.name = sd.PgmName != nullptr ? sd.PgmName : "";
    s.inputs = sd.PgmInputs != nullptr ? reinterpret_cast<const char*>(sd.PgmInputs) : "";
    if (sd.Length >= kEndOfEnvironment && sd.Environment != nullptr) {
        s.environment = reinterpret_cast<const char*>(sd.Environment);
    }
    if (sd.Length >= kEndOfSessionType) {
        s.type = sd.SessionType;
    }
    if (sd.Length >= kEndOfObjectBuffLen) {
        s.objectBuffer = sd.ObjectBuffer;
        s.objectBuffLen = sd.ObjectBuffLen;
    }
    return s;
}

// "NAME=value" strings, each ended by a zero byte, the block by another.
std::vector<std::string> environmentBlock(const char* block) {
    std::vector<std::string> entries;
    while (*block != '\0') {
        entries.emplace_back(block);
        block += entries.back().size() + 1;
    }
    return entries;
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDosType(USHORT type) {
    return type == SSF_TYPE_VDM || type == SSF_TYPE_WINDOWEDVDM;
}

bool isTextType(USHORT type) {
    return type == SSF_TYPE_FULLSCREEN || type == SSF_TYPE_WINDOWABLEVIO;
}

bool isKnownType(USHORT type) {
    return type == SSF_TYPE_DEFAULT || type == SSF_TYPE_PM || isTextType(type) || isDosType(type);
}

std::optional<std::string> userShell() {
    if (const char* shell = std::getenv("SHELL"); shell != nullptr && shell[0] != '\0') {
        if (ProgramPath found = findProgram(shell); found.rc == NO_ERROR) {
            return found.path;
        }
    }
    if (ProgramPath found = findProgram("/bin/sh"); found.rc == NO_ERROR) {
        return found.path;
    }
    return std::nullopt;
}

// Fills the request: which executable runs, with which arguments.
APIRET planSession(const Session& s, Launch& launch) {
    std::vector<std::string> inputs = splitArguments(s.inputs);
    std::vector<std::string> command;
    if (s.name.empty()) {
        // The original platform would hand the parameters to its command
        // processor; here no text of a session is interpreted by a shell.
        if (!inputs.empty()) {
            return ERROR_INVALID_PARAMETER;
        }
    } else {
        ProgramPath program = findProgram(s.name, isDosType(s.type) ? Runs::Emulated : Runs::Itself);
        if (program.rc != NO_ERROR) {
            return program.rc;
        }
        command.push_back(program.path);
        command.insert(command.end(), inputs.begin(), inputs.end());
    }

    if (isDosType(s.type)) {
        // DOSBox passes nothing on to the program but through its own command
        // interpreter, so a DOS session takes no parameters.
        if (command.size() > 1) {
            return ERROR_INVALID_PARAMETER;
        }
        auto dosbox = findOnPath("dosbox");
        if (!dosbox) {
            return ERROR_SMG_NO_DOS_EMULATOR;
        }
        command.insert(command.begin(), *dosbox);
    } else if (command.empty() || isTextType(s.type)) {
        if (command.empty()) {
            auto shell = userShell();
            if (!shell) {
                return ERROR_FILE_NOT_FOUND;
            }
            command.push_back(*shell);
        }
        auto terminal = findTerminal();
        if (!terminal) {
            return ERROR_SMG_NO_TERMINAL_EMULATOR;
        }
        std::string title = s.title.empty() ? baseName(command.front()) : s.title;
        command = terminalArguments(*terminal, title, command);
    }

    launch.request.program = command.front();
    launch.request.argv = std::move(command);
    launch.title = s.title.empty() ? baseName(s.name.empty() ? launch.request.program : s.name) : s.title;
    launch.source = s.name;
    if (s.environment != nullptr) {
        launch.request.environment = environmentBlock(s.environment);
    }
    return NO_ERROR;
}

// The original platform names the file that it could not load.
void reportFailingName(const Session& s, APIRET rc) {
    if (s.objectBuffer == nullptr || s.objectBuffLen == 0 ||
        (rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND && rc != ERROR_ACCESS_DENIED &&
         rc != ERROR_BAD_EXE_FORMAT && rc != ERROR_INVALID_DRIVE)) {
        return;
    }
    size_t n = std::min<size_t>(s.name.size(), s.objectBuffLen - 1);
    std::memcpy(s.objectBuffer, s.name.data(), n);
    s.objectBuffer[n] = '\0';
}

}  // namespace

}  // namespace pm::host

APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    using namespace pm::host;
    if (psd == nullptr || psd->Length < kEndOfTermQ) {
        return ERROR_INVALID_PARAMETER;
    }
    Session session = readStartData(*psd);
    if (!isKnownType(session.type)) {
        return ERROR_SMG_INVALID_PROGRAM_TYPE;
    }
    Launch launch;
    APIRET rc = planSession(session, launch);
    SpawnResult started;
    if (rc == NO_ERROR) {
        started = pm::host::launch(launch);
        rc = started.rc;
    }
    if (rc != NO_ERROR) {
        reportFailingName(session, rc);
        return rc;
    }
    // Every session leads a host session of its own, so its id is the pid.
    if (pidSession != nullptr) {
        *pidSession = static_cast<ULONG>(started.pid);
    }
    if (ppid != nullptr) {
        *ppid = static_cast<PID>(started.pid);
    }
    if (session.fgBg == SSF_FGBG_FORE && !pm::core::programIsForeground()) {
        return ERROR_SMG_START_IN_BACKGROUND;
    }
    return NO_ERROR;
}
