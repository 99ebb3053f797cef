// A parsed script: every line turned into a command before anything runs, so
// a mistake anywhere is reported before the program has done a thing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/script/lexer.h"
#include "pmwin.h"

namespace pm::script {

enum class Op {
    // input: one step each, after which the program handles what it got
    Press,
    Type,
    Click,
    DoubleClick,
    RightClick,
    Choose,
    Answer,
    Close,
    Wait,
    Move,
    Size,
    Hold,
    // the world
    Host,
    Appear,
    CapsLock,
    // expectations
    ExpectWindow,
    ExpectText,
    ExpectRows,
    ExpectSelected,
    ExpectMessage,
    ExpectStarted,
    ExpectOpened,
    ExpectFile,
    ExpectKeys,
    ExpectCapsLock,
    ExpectChecked,
    ExpectExit,
    ExpectPlace,
    // output
    Snapshot,
    Dump,
};

// A key as the script names it: a character, or a virtual key, with the
// modifiers held.
struct KeySpec {
    char ch = 0;
    USHORT vk = 0;
    USHORT modifiers = 0;  // KC_CTRL, KC_SHIFT, KC_ALT
};

// What a mouse command points at.
struct Target {
    enum class Kind { Window, Control, Row };
    Kind kind = Kind::Window;
    bool byNumber = false;  // a control by id, a row by index
    long number = 0;
    std::string text;  // a window's title, a control's text, a row's text
};

enum class WindowState { Shown, Active, Gone };
enum class EndMode { Close, Quit, Wait };

struct Command {
    int line = 0;
    std::string source;  // as written, for messages
    Op op = Op::Dump;
    KeySpec key;
    Target target;
    std::string text;                // the main text of the command
    std::vector<std::string> texts;  // rows, arguments
    std::optional<std::string> in;   // the window named by "in"
    std::optional<std::string> dir;  // a started program's working directory
    bool hasArgs = false;            // expect started ... args given
    long number = 0;                 // milliseconds, exit status, pid, row
    bool none = false;               // expect started none, expect selected none, expect file missing
    bool hidden = false;             // host ... hidden
    bool on = false;                 // capslock on, expect capslock on, expect checked (not unchecked)
    WindowState state = WindowState::Shown;
    // move and size: by how much, or (to) where or how large; expect place:
    // x, y, width and height
    bool to = false;
    std::vector<long> numbers;
};

struct Script {
    std::string name;              // the file name, or "-" for standard input
    bool hookRefused = false;      // the desktop refuses the system hook from the program's start
    std::vector<Command> body;     // runs while the program waits for input
    EndMode end = EndMode::Close;  // how the program is ended after the body
    int endLine = 0;               // the end line, 0 when the default applies
    std::string endSource;         // and how it was written
    std::vector<Command> tail;     // checked when the program has ended
};

struct ParseResult {
    Script script;
    std::optional<ScriptError> error;
};

ParseResult parseScript(std::string_view text, std::string name);

// True for the commands after which the program gets its turn.
bool isInput(Op op);

}  // namespace pm::script
