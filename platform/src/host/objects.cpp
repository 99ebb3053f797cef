// WinQueryObject and WinSetObjectData: the platform's desktop objects.
//
// An id in angle brackets names an object of the platform's object table
// (object_table.h), else a desktop application by its freedesktop id
// (desktop_entry.h); any other text is the path of a file or folder. A handle
// is a small number into the table of objects found so far; asking again for
// the same id looks it up afresh and answers the same handle.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop_entry.h"
#include "host/directories.h"
#include "host/files.h"
#include "host/launch.h"
#include "host/object_table.h"
#include "host/programs.h"
#include "host/terminal.h"
#include "pmwp.h"

namespace pm::host {

namespace {

struct Object {
    enum class Kind { Program, Path };
    std::string id;
    Kind kind = Kind::Path;
    std::string name;
    std::vector<std::string> argv;  // a program: its name and arguments
    std::string workingDirectory;   // a program: empty for ours
    bool terminal = false;          // a program: runs in a terminal emulator
    std::string path;               // a path: absolute host path
};

Object programObject(std::string_view id, DesktopEntry entry) {
    Object object;
    object.id = id;
    object.kind = Object::Kind::Program;
    object.name = std::move(entry.name);
    object.argv = std::move(entry.argv);
    object.workingDirectory = std::move(entry.workingDirectory);
    object.terminal = entry.terminal;
    return object;
}

std::optional<Object> pathObject(std::string_view id, std::string_view text) {
    HostPath host = hostPathOf(text);
    if (host.rc != 0 || !exists(host.path)) {
        return std::nullopt;
    }
    Object object;
    object.id = id;
    object.kind = Object::Kind::Path;
    object.path = host.path;
    size_t slash = host.path.rfind('/');
    object.name = host.path.size() > 1 ? host.path.substr(slash + 1) : host.path;
    return object;
}

std::string_view withoutBrackets(std::string_view id) {
    if (id.size() > 2 && id.front() == '<' && id.back() == '>') {
        return id.substr(1, id.size() - 2);
    }
    return id;
}

std::optional<Object> fromTable(std::string_view id, const TableObject& entry) {
    switch (entry.kind) {
        case TableObject::Kind::App:
            if (auto app = desktopEntryForId(withoutBrackets(entry.target))) {
                return programObject(id, std::move(*app));
            }
            return std::nullopt;
        case TableObject::Kind::Open:
            return pathObject(id, entry.target);
        case TableObject::Kind::Run: {
            if (findProgram(entry.target).rc != 0) {
                return std::nullopt;
            }
            DesktopEntry program;
            program.name = std::string(withoutBrackets(entry.name));
            program.argv.push_back(entry.target);
            program.argv.insert(program.argv.end(), entry.args.begin(), entry.args.end());
            return programObject(id, std::move(program));
        }
    }
    return std::nullopt;
}

std::optional<Object> findObject(std::string_view id) {
    if (id.empty()) {
        return std::nullopt;
    }
    if (id.size() > 2 && id.front() == '<' && id.back() == '>') {
        if (auto entry = findTableObject(id)) {
            return fromTable(id, *entry);
        }
        if (auto app = desktopEntryForId(withoutBrackets(id))) {
            return programObject(id, std::move(*app));
        }
        return std::nullopt;
    }
    return pathObject(id, id);
}

class Objects {
  public:
    HOBJECT put(Object object) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < objects_.size(); ++i) {
            if (objects_[i].id == object.id) {
                objects_[i] = std::move(object);
                return static_cast<HOBJECT>(i + 1);
            }
        }
        objects_.push_back(std::move(object));
        return static_cast<HOBJECT>(objects_.size());
    }

    std::optional<Object> get(HOBJECT handle) {
        std::lock_guard lock(mutex_);
        if (handle == NULLHANDLE || handle > objects_.size()) {
            return std::nullopt;
        }
        return objects_[handle - 1];
    }

  private:
    std::mutex mutex_;
    std::vector<Object> objects_;
};

Objects& objects() {
    static Objects instance;
    return instance;
}

bool openObject(const Object& object) {
    Launch launch;
    launch.kind = core::StartedProgram::Kind::Object;
    launch.title = object.name;
    launch.source = object.id;
    std::vector<std::string> command;
    if (object.kind == Object::Kind::Path) {
        // The path is absolute, so the handler cannot take it for an option.
        auto opener = findOnPath("xdg-open");
        if (!opener) {
            return false;
        }
        command = {*opener, object.path};
    } else {
        ProgramPath program = findProgram(object.argv.front());
        if (program.rc != 0) {
            return false;
        }
        command.push_back(program.path);
        command.insert(command.end(), object.argv.begin() + 1, object.argv.end());
        if (object.terminal) {
            auto terminal = findTerminal();
            if (!terminal) {
                return false;
            }
            command = terminalArguments(*terminal, object.name, command);
        }
        if (!object.workingDirectory.empty()) {
            if (!isDirectory(object.workingDirectory)) {
                return false;
            }
            launch.request.workingDirectory = object.workingDirectory;
        }
    }
    launch.request.program = command.front();
    launch.request.argv = std::move(command);
    return pm::host::launch(launch).rc == 0;
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = upperAscii(c);
    }
    return upper;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// True when the setup string asks only to open the default view: one or more
// "OPEN=DEFAULT" settings separated by ';'. No other setting is supported, so
// a string with any other one is refused as a whole.
bool asksOnlyToOpen(std::string_view setup) {
    bool open = false;
    while (!setup.empty()) {
        size_t semicolon = setup.find(';');
        std::string_view setting = trimmed(setup.substr(0, semicolon));
        setup = semicolon == std::string_view::npos ? std::string_view{} : setup.substr(semicolon + 1);
        if (setting.empty()) {
            continue;
        }
        size_t equals = setting.find('=');
        if (equals == std::string_view::npos || upperAscii(trimmed(setting.substr(0, equals))) != "OPEN" ||
            upperAscii(trimmed(setting.substr(equals + 1))) != "DEFAULT") {
            return false;
        }
        open = true;
    }
    return open;
}

}  // namespace

}  // namespace pm::host

HOBJECT WinQueryObject(PCSZ pszObjectID) {
    if (pszObjectID == nullptr) {
        return NULLHANDLE;
    }
    auto object = pm::host::findObject(pszObjectID);
    return object ? pm::host::objects().put(std::move(*object)) : NULLHANDLE;
}

BOOL WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString) {
    if (pszSetupString == nullptr || !pm::host::asksOnlyToOpen(pszSetupString)) {
        return FALSE;
    }
    auto object = pm::host::objects().get(hObject);
    return object && pm::host::openObject(*object) ? TRUE : FALSE;
}
