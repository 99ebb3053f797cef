// The commands of the script language and how each is written. See the
// README ("Scripts") for the language as a user meets it.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "driver/script/script.h"

namespace pm::script {

namespace {

// Goes through unsigned char because std::tolower is undefined for the negative values that a
// signed char gives for bytes from 0x80 up.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A word or string that a message quotes from the script: enough to find it.
std::string quoted(std::string_view text) {
    return excerpt(text, 40);
}

// parseKey lowers the script's spelling before it compares, so a name in this table must be lower
// case or it can never match. Two names may share one key, as esc and escape do.
struct NamedKey {
    const char* name;
    USHORT vk;
};

// Keys without a character of their own, by the names a script uses.
constexpr NamedKey kVirtualKeys[] = {
    {"enter", VK_NEWLINE},
    {"padenter", VK_ENTER},
    {"esc", VK_ESC},
    {"escape", VK_ESC},
    {"tab", VK_TAB},
    {"backtab", VK_BACKTAB},
    {"backspace", VK_BACKSPACE},
    {"space", VK_SPACE},
    {"up", VK_UP},
    {"down", VK_DOWN},
    {"left", VK_LEFT},
    {"right", VK_RIGHT},
    {"home", VK_HOME},
    {"end", VK_END},
    {"pageup", VK_PAGEUP},
    {"pagedown", VK_PAGEDOWN},
    {"insert", VK_INSERT},
    {"delete", VK_DELETE},
    {"f1", VK_F1},
    {"f2", VK_F2},
    {"f3", VK_F3},
    {"f4", VK_F4},
    {"f5", VK_F5},
    {"f6", VK_F6},
    {"f7", VK_F7},
    {"f8", VK_F8},
    {"f9", VK_F9},
    {"f10", VK_F10},
    {"f11", VK_F11},
    {"f12", VK_F12},
    {"alt", VK_ALT},
    {"ctrl", VK_CTRL},
    {"shift", VK_SHIFT},
    {"capslock", VK_CAPSLOCK},
};

// The same lower-case rule holds here. ctrl and control carry the same flag, and since parseKey
// combines flags with OR, naming a modifier twice changes nothing.
struct NamedModifier {
    const char* name;
    USHORT flag;
};
constexpr NamedModifier kModifiers[] = {
    {"ctrl", KC_CTRL}, {"control", KC_CTRL}, {"shift", KC_SHIFT}, {"alt", KC_ALT}};

// Thrown by the readers below as soon as a command's tokens do not fit. It carries no line number;
// parseScript adds that when it turns a caught Failure into a ScriptError. It has no standard base
// class, so a handler must name this type.
class Failure {
  public:
    explicit Failure(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

// The tokens of one line, read from the front.
class Reader {
  public:
    // Holds a reference, not a copy: the Line must outlive the Reader. It must also have its
    // command word, since reading starts at the second token.
    explicit Reader(const Line& line) : line_(line) {}

    bool atEnd() const { return pos_ >= line_.tokens.size(); }
    const Token* peek() const { return atEnd() ? nullptr : &line_.tokens[pos_]; }

    // Only the script's side is lowered, so callers must pass word in lower case. A quoted string
    // never matches, which lets "in" or "none" in quotes be plain text.
    bool peekWord(std::string_view word) const {
        const Token* t = peek();
        return t != nullptr && t->kind == Token::Kind::Word && lower(t->text) == word;
    }
    bool peekString() const {
        const Token* t = peek();
        return t != nullptr && t->kind == Token::Kind::String;
    }
    bool takeWord(std::string_view word) {
        if (peekWord(word)) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Accepts any bare word and returns it in the script's own spelling; callers that compare it
    // lower it first. On a mismatch nothing is consumed, so seen() describes the offending token.
    std::string word(std::string_view what) {
        const Token* t = peek();
        if (t == nullptr || t->kind != Token::Kind::Word) {
            throw Failure("expected " + std::string(what) + seen());
        }
        ++pos_;
        return t->text;
    }
    std::string string(std::string_view what) {
        const Token* t = peek();
        if (t == nullptr || t->kind != Token::Kind::String) {
            throw Failure("expected " + std::string(what) + " in double quotes" + seen());
        }
        ++pos_;
        return t->text;
    }
    long number(std::string_view what) {
        const Token* t = peek();
        // Nine digits at most keep the value, up to 999999999, inside a 32-bit long, so strtol
        // cannot overflow. Leading zeros count towards the nine and the base stays 10: 010 is ten.
        // A sign is refused here.
        if (t != nullptr && t->kind == Token::Kind::Word && !t->text.empty() &&
            std::all_of(t->text.begin(), t->text.end(), [](unsigned char c) { return std::isdigit(c); }) &&
            t->text.size() <= 9) {
            ++pos_;
            return std::strtol(t->text.c_str(), nullptr, 10);
        }
        throw Failure("expected " + std::string(what) + " (a number)" + seen());
    }
    // A number with an optional sign: 8, +8, -16.
    long signedNumber(std::string_view what) {
        const Token* t = peek();
        // A word without a sign, and a lone + or -, go to number(), which accepts the former and
        // reports the latter.
        if (t == nullptr || t->kind != Token::Kind::Word || t->text.size() < 2 ||
            (t->text[0] != '-' && t->text[0] != '+')) {
            return number(what);
        }
        const std::string digits = t->text.substr(1);
        // The sign is not counted in the nine digits. For -16 the digits are 16 and the sign is
        // -1, which gives -16; digits cannot be empty, because the word has at least two
        // characters here.
        if (digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
            throw Failure("expected " + std::string(what) + " (a number)" + seen());
        }
        const long sign = t->text[0] == '-' ? -1 : 1;
        ++pos_;
        return sign * std::strtol(digits.c_str(), nullptr, 10);
    }
    // Collects strings up to the first token that is not one. That token must be one of stops and
    // is left unread for the caller to take; with no stops, only the end of the line will do. The
    // list may come back empty, and the caller decides whether that is allowed.
    std::vector<std::string> stringsUntil(std::initializer_list<std::string_view> stops) {
        std::vector<std::string> out;
        while (peekString()) {
            out.push_back(line_.tokens[pos_++].text);
        }
        if (!atEnd() &&
            std::none_of(stops.begin(), stops.end(), [this](std::string_view w) { return peekWord(w); })) {
            throw Failure("expected a string in double quotes" + seen());
        }
        return out;
    }
    // Called after a command has taken what it knows. Without it, a misspelled or misplaced option
    // would be dropped silently and the command would run without it.
    void finish() {
        if (!atEnd()) {
            throw Failure("unexpected " + describe(*peek()) + " at the end of the command");
        }
    }

  private:
    // The text is cut first and escaped afterwards, so the cut cannot fall in the middle of an
    // escape.
    static std::string describe(const Token& t) {
        return t.kind == Token::Kind::String ? "string " + inQuotes(quoted(t.text))
                                             : "word '" + quoted(t.text) + "'";
    }
    std::string seen() const {
        return atEnd() ? ", found the end of the line" : ", found " + describe(*peek());
    }

    const Line& line_;
    size_t pos_ = 1;  // after the command word
};

// Splits the text at each '+'; the last part is the key and those before it are modifiers.
// Ctrl+Shift+a gives Ctrl, Shift and a. The result has either ch or vk filled in, not both.
KeySpec parseKey(const std::string& text) {
    KeySpec key;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t plus = text.find('+', start);
        if (plus == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
    // "Ctrl++" names the plus key.
    if (parts.size() >= 2 && parts.back().empty() && parts[parts.size() - 2].empty()) {
        // Ctrl++ splits into Ctrl and two empty parts; dropping one and turning the other into "+"
        // leaves Ctrl and +. A single + splits into two empty parts and ends as the plain plus
        // key. Ctrl+ has only one empty part, so it falls through to the error below.
        parts.pop_back();
        parts.back() = "+";
    }
    if (parts.back().empty()) {
        throw Failure("the key is missing after '+' in '" + quoted(text) + "'");
    }
    // Stops before the last part, so a modifier's name in last place is looked up as a key: Alt
    // alone is the Alt key, while Alt+F4 is F4 with a flag. An empty part, as in +a, fails as an
    // unknown modifier.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string name = lower(parts[i]);
        auto it = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                               [&](const NamedModifier& m) { return name == m.name; });
        if (it == std::end(kModifiers)) {
            throw Failure("unknown modifier '" + quoted(parts[i]) + "' in '" + quoted(text) +
                          "' (known: Ctrl, Shift, Alt)");
        }
        key.modifiers |= it->flag;
    }
    const std::string& last = parts.back();
    // Counts bytes, so a character that takes several bytes in UTF-8 goes on to the name table and
    // fails there.
    if (last.size() == 1) {
        key.ch = last[0];
        // Ctrl+A becomes 'a' with Ctrl, and Ctrl+Shift+a becomes 'A' with both flags. Without a
        // modifier the case stays as written, so a lone A is 'A'. Digits and signs are not
        // changed: Shift+1 keeps '1'.
        if (key.modifiers != 0 && std::isalpha(static_cast<unsigned char>(key.ch))) {
            // In a combination the letter's case follows Shift, as on the keys.
            key.ch = (key.modifiers & KC_SHIFT) ? static_cast<char>(std::toupper(key.ch))
                                                : static_cast<char>(std::tolower(key.ch));
        }
        return key;
    }
    std::string name = lower(last);
    auto it = std::find_if(std::begin(kVirtualKeys), std::end(kVirtualKeys),
                           [&](const NamedKey& k) { return name == k.name; });
    if (it == std::end(kVirtualKeys)) {
        throw Failure("unknown key '" + quoted(last) +
                      "' (a single character, or Enter, Esc, Tab, Backspace, Space, "
                      "Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, F1 to F12 ...)");
    }
    key.vk = it->vk;
    return key;
}

// Leaves c.in untouched when the word is absent. The word must be bare, and it is tried after the
// command's own arguments, so it comes last on the line.
void optionalIn(Reader& r, Command& c) {
    if (r.takeWord("in")) {
        c.in = r.string("the title of a window after 'in'");
    }
}

// A key as press and hold take it: a word, or one character quoted.
KeySpec parseKeyArgument(Reader& r) {
    // The quoted form skips parseKey, so it takes no modifiers and gives no meaning to '+'. It is
    // the way to name characters that a bare word cannot start with, such as "#", which would
    // begin a comment, or a quote written "\"".
    if (r.peekString()) {
        std::string ch = r.string("a key");
        // Refuses the empty string as well as longer ones, so ch[0] below is there to read.
        if (ch.size() != 1) {
            throw Failure("a quoted key is one character; use type for text");
        }
        KeySpec key;
        key.ch = ch[0];
        return key;
    }
    return parseKey(r.word("a key"));
}

// Returns true for on and false for off; a missing word is an error and not a default.
bool parseOnOff(Reader& r, std::string_view command) {
    if (r.takeWord("on")) {
        return true;
    }
    if (r.takeWord("off")) {
        return false;
    }
    throw Failure("expected on or off after " + std::string(command));
}

// A key held down long enough to repeat: its press, as many repeats as the
// keyboard sends, and its release, as one step.
constexpr long kMaxRepeats = 1000;

void parseHold(Reader& r, Command& c) {
    c.op = Op::Hold;
    c.key = parseKeyArgument(r);
    if (!r.takeWord("repeats")) {
        throw Failure("expected repeats N after the key (how many repeats the held key sends)");
    }
    c.number = r.number("the number of repeats");
    // 1000 repeats pass and 1001 fail. Zero is accepted and leaves just the press and the release.
    if (c.number > kMaxRepeats) {
        throw Failure("a key is held for " + std::to_string(kMaxRepeats) + " repeats at most");
    }
    optionalIn(r, c);
}

// expect checked / unchecked: a check box or radio button, by id or text.
void parseChecked(Reader& r, Command& c, bool checked) {
    c.op = Op::ExpectChecked;
    c.on = checked;
    // The token's kind decides, not its look: 12 is an id, while "12" is the text of a button.
    if (r.peekString()) {
        c.target.text = r.string("the button's text");
    } else {
        c.target.byNumber = true;
        c.target.number = r.number("the button's id or its text");
    }
    optionalIn(r, c);
}

// Reads what a click is aimed at. A window is named by its title alone; a control or row takes a
// quoted text or a bare number, and byNumber records which, since number by itself could not tell
// an unset value from index 0.
Target parseTarget(Reader& r) {
    Target t;
    std::string kind = lower(r.word("what to click: window, control or row"));
    if (kind == "window") {
        t.kind = Target::Kind::Window;
        t.text = r.string("the window's title");
        return t;
    }
    if (kind != "control" && kind != "row") {
        throw Failure("unknown target '" + quoted(kind) +
                      "' (window \"title\", control ID or \"text\", row N or \"text\")");
    }
    // Only control and row are left at this point, so anything that is not a control is a row.
    t.kind = kind == "control" ? Target::Kind::Control : Target::Kind::Row;
    if (r.peekString()) {
        t.text = r.string("text");
    } else {
        t.byNumber = true;
        t.number =
            r.number(kind == "control" ? "the control's id or its text" : "the row's index or its text");
    }
    return t;
}

// move "Title" by DX DY | to X Y; size "Title" by DX DY | to CX CY.
void parseMoveOrSize(Reader& r, Command& c, Op op) {
    c.op = op;
    const bool size = op == Op::Size;
    c.text = r.string(size ? "the title of the window to size" : "the title of the window to move");
    if (r.takeWord("to")) {
        // An absolute place or size takes unsigned numbers, so to -5 10 is refused, while by -5 10
        // is a valid change. Either way numbers ends with two entries, horizontal before vertical,
        // and c.to tells whoever runs the command how to read them.
        c.to = true;
        c.numbers.push_back(r.number(size ? "the width" : "the x of its lower left corner"));
        c.numbers.push_back(r.number(size ? "the height" : "the y of its lower left corner"));
    } else if (r.takeWord("by")) {
        c.numbers.push_back(r.signedNumber(size ? "how much wider" : "how far to the right"));
        c.numbers.push_back(r.signedNumber(size ? "how much taller" : "how far up"));
    } else {
        throw Failure(std::string("expected by DX DY or to ") + (size ? "CX CY" : "X Y") +
                      " after the window's title");
    }
}

// expect place "Title" X Y CX CY
void parsePlace(Reader& r, Command& c) {
    c.op = Op::ExpectPlace;
    c.text = r.string("the window's title");
    // numbers gets exactly four entries in the order x, y, width, height. The position may be
    // negative; the size may not.
    c.numbers.push_back(r.signedNumber("the x of its lower left corner"));
    c.numbers.push_back(r.signedNumber("the y of its lower left corner"));
    c.numbers.push_back(r.number("its width"));
    c.numbers.push_back(r.number("its height"));
}

// Picks the expectation by its second word and fills the fields that its op uses. The same fields
// serve different forms, so text, texts, number and none can be read only together with op.
// Trailing tokens are left for parseCommand's finish().
void parseExpect(Reader& r, Command& c) {
    std::string what = lower(r.word("what to expect"));
    if (what == "window") {
        c.op = Op::ExpectWindow;
        c.text = r.string("the window's title");
        // With neither word, state keeps its default from Command. Only one of the two is taken,
        // so active gone fails at finish().
        if (r.takeWord("active")) {
            c.state = WindowState::Active;
        } else if (r.takeWord("gone")) {
            c.state = WindowState::Gone;
        }
    } else if (what == "text") {
        c.op = Op::ExpectText;
        c.number = r.number("the control's id");
        c.text = r.string("the text");
        optionalIn(r, c);
    } else if (what == "rows") {
        c.op = Op::ExpectRows;
        // No strings at all is accepted and leaves texts empty. The stop word must stay in step
        // with the optionalIn that follows, or a window title after the rows would be refused.
        c.texts = r.stringsUntil({"in"});
        optionalIn(r, c);
    } else if (what == "selected") {
        c.op = Op::ExpectSelected;
        if (r.takeWord("none")) {
            c.none = true;
        } else if (r.peekString()) {
            c.text = r.string("the row's text");
        } else {
            c.number = r.number("the row's index, its text or none");
            // There is no click target here; the flag is borrowed to tell a row's index from its
            // text, so that index 0 differs from a command that gave a text.
            c.target.byNumber = true;
        }
        optionalIn(r, c);
    } else if (what == "message") {
        c.op = Op::ExpectMessage;
        c.text = r.string("the message box's title");
        c.texts.push_back(r.string("the message box's text"));
    } else if (what == "started") {
        c.op = Op::ExpectStarted;
        if (r.takeWord("none")) {
            c.none = true;
        } else {
            c.text = r.string("the started program");
            if (r.takeWord("args")) {
                // Tells args with no strings after it, an empty argument list, from a line that
                // does not mention args at all; texts is empty in both cases.
                c.hasArgs = true;
                c.texts = r.stringsUntil({"dir"});
            }
            // Tried after args only, so the order is fixed: dir before args leaves args unread,
            // and finish() reports it.
            if (r.takeWord("dir")) {
                c.dir = r.string("the working directory");
            }
        }
    } else if (what == "opened") {
        c.op = Op::ExpectOpened;
        c.text = r.string("the object (its id or path)");
    } else if (what == "file") {
        c.op = Op::ExpectFile;
        c.text = r.string("the file's path");
        if (r.takeWord("missing")) {
            c.none = true;
        } else {
            std::vector<std::string> pieces = r.stringsUntil({});
            // A file expectation needs a content or missing, so a bare path is an error. An empty
            // content is written as "", which is one piece and passes.
            if (pieces.empty()) {
                throw Failure("expected the file's content in double quotes, or missing");
            }
            for (const std::string& p : pieces) {
                c.texts.push_back(p);
            }
        }
    } else if (what == "keys") {
        c.op = Op::ExpectKeys;
        c.text = r.string("the host window's title");
        c.texts.push_back(r.string("the characters that reached it"));
    } else if (what == "capslock") {
        c.op = Op::ExpectCapsLock;
        c.on = parseOnOff(r, "expect capslock");
    } else if (what == "checked" || what == "unchecked") {
        parseChecked(r, c, what == "checked");
    } else if (what == "exit") {
        c.op = Op::ExpectExit;
        c.number = r.number("the exit status");
    } else if (what == "place") {
        parsePlace(r, c);
    } else {
        throw Failure("unknown expectation '" + quoted(what) +
                      "' (window, text, rows, selected, checked, unchecked, message, started, opened, file, "
                      "keys, capslock, exit, place)");
    }
}

// One line into one command; throws Failure.
Command parseCommand(const Line& line) {
    Command c;
    c.line = line.number;
    c.source = line.source;
    const Token& first = line.tokens.front();
    if (first.kind != Token::Kind::Word) {
        throw Failure("a line begins with a command, not a string");
    }
    Reader r(line);
    std::string verb = lower(first.text);
    if (verb == "press") {
        c.op = Op::Press;
        c.key = parseKeyArgument(r);
        optionalIn(r, c);
    } else if (verb == "hold") {
        parseHold(r, c);
    } else if (verb == "capslock") {
        c.op = Op::CapsLock;
        c.on = parseOnOff(r, "capslock");
    } else if (verb == "type") {
        c.op = Op::Type;
        c.text = r.string("the text to type");
        optionalIn(r, c);
    } else if (verb == "click" || verb == "doubleclick" || verb == "rightclick") {
        c.op = verb == "click" ? Op::Click : verb == "doubleclick" ? Op::DoubleClick : Op::RightClick;
        c.target = parseTarget(r);
        // A window target already names its window, so in is not read for it and a stray one fails
        // at finish().
        if (c.target.kind != Target::Kind::Window) {
            optionalIn(r, c);
        }
    } else if (verb == "choose") {
        c.op = Op::Choose;
        c.text = r.string("the menu item's path, like \"File/New Entry...\"");
        optionalIn(r, c);
    } else if (verb == "answer") {
        c.op = Op::Answer;
        c.text = r.string("the button's text");
    } else if (verb == "close") {
        c.op = Op::Close;
        c.text = r.string("the window's title");
    } else if (verb == "wait") {
        c.op = Op::Wait;
        c.number = r.number("the milliseconds to let pass");
    } else if (verb == "move" || verb == "size") {
        parseMoveOrSize(r, c, verb == "move" ? Op::Move : Op::Size);
    } else if (verb == "host") {
        c.op = Op::Host;
        c.text = r.string("the window's title");
        // Takes hidden and pid in either order. A repeated pid is not an error; the last one
        // stands.
        for (;;) {
            if (r.takeWord("hidden")) {
                c.hidden = true;
            } else if (r.takeWord("pid")) {
                c.number = r.number("the process id");
            } else {
                break;
            }
        }
    } else if (verb == "appear") {
        c.op = Op::Appear;
        c.text = r.string("the title of the window that appears");
        if (!r.takeWord("when")) {
            throw Failure("expected when \"text of the started program\" after the title");
        }
        c.texts.push_back(r.string("the text that the started program matches"));
        if (r.takeWord("after")) {
            c.number = r.number("the delay in milliseconds");
        }
    } else if (verb == "expect") {
        parseExpect(r, c);
    } else if (verb == "snapshot") {
        c.op = Op::Snapshot;
        c.text = r.string("the PNG file to write");
        // The window's title goes into c.in, the field that other commands fill through
        // optionalIn.
        if (r.takeWord("window")) {
            c.in = r.string("the window's title");
        }
    } else if (verb == "dump") {
        c.op = Op::Dump;
        if (r.peekString()) {
            c.text = r.string("the file to write");
        }
    } else {
        throw Failure("unknown command '" + quoted(first.text) +
                      "' (press, hold, type, click, doubleclick, rightclick, choose, answer, close, wait, "
                      "move, size, host, appear, "
                      "capslock, refuse hook, expect, snapshot, dump, end)");
    }
    r.finish();
    return c;
}

}  // namespace

// Wait counts as input here, although it only lets time pass. CapsLock, Host, Appear, Snapshot,
// Dump and the expectations do not. An op added later falls into default and counts as no input
// until it is listed.
bool isInput(Op op) {
    switch (op) {
        case Op::Press:
        case Op::Hold:
        case Op::Type:
        case Op::Click:
        case Op::DoubleClick:
        case Op::RightClick:
        case Op::Choose:
        case Op::Answer:
        case Op::Close:
        case Op::Wait:
        case Op::Move:
        case Op::Size:
            return true;
        default:
            return false;
    }
}

// Lexes the whole text first, then turns each logical line into a command: body takes those before
// the end line and tail those after it. Stops at the first command that is wrong. A caller must
// look at error before it uses script, which may be filled in part when an error is set.
ParseResult parseScript(std::string_view text, std::string name) {
    ParseResult result;
    result.script.name = std::move(name);
    LexResult lexed = splitLines(text);
    bool ended = false;
    // Records the error in result and returns a copy of it, so a caller writes return fail(...) to
    // leave parseScript in one step.
    auto fail = [&](int line, std::string message) {
        result.error = ScriptError{line, std::move(message)};
        return result;
    };
    bool firstLine = true;
    for (const Line& line : lexed.lines) {
        const Token& first = line.tokens.front();
        // Cleared on the first line whatever it holds. Blank and comment lines were dropped by the
        // lexer, so comments may stand above refuse hook, and a second refuse hook fails like any
        // other late one.
        bool isFirst = firstLine;
        firstLine = false;
        if (first.kind == Token::Kind::Word && lower(first.text) == "refuse") {
            // Another program holds the system-wide keys before this one
            // starts, so the line stands before everything else.
            Reader r(line);
            try {
                if (!r.takeWord("hook")) {
                    throw Failure("expected hook after refuse (refuse hook)");
                }
                r.finish();
            } catch (const Failure& f) {
                return fail(line.number, f.message());
            }
            if (!isFirst) {
                return fail(line.number,
                            "refuse hook holds from the program's start, so it is the script's first line");
            }
            result.script.hookRefused = true;
            continue;
        }
        if (first.kind == Token::Kind::Word && lower(first.text) == "end") {
            if (ended) {
                return fail(line.number, "the script has one end line at most");
            }
            ended = true;
            result.script.endLine = line.number;
            result.script.endSource = line.source;
            Reader r(line);
            std::string how = lower(r.word("how the program ends: close, quit or wait"));
            if (how == "close") {
                result.script.end = EndMode::Close;
            } else if (how == "quit") {
                result.script.end = EndMode::Quit;
            } else if (how == "wait") {
                result.script.end = EndMode::Wait;
            } else {
                return fail(line.number, "unknown ending '" + quoted(how) + "' (close, quit or wait)");
            }
            try {
                r.finish();
            } catch (const Failure& f) {
                return fail(line.number, f.message());
            }
            continue;
        }
        Command command;
        try {
            command = parseCommand(line);
        } catch (const Failure& f) {
            return fail(line.number, f.message());
        }
        // The running program is needed for clicks, windows and the like, so just the four
        // expectations tested here may follow the end line. Others are refused while parsing,
        // before any command has run.
        if (ended) {
            bool atExit = command.op == Op::ExpectExit || command.op == Op::ExpectFile ||
                          command.op == Op::ExpectStarted || command.op == Op::ExpectOpened;
            if (!atExit) {
                return fail(line.number,
                            "after the end line the program is gone; only expect exit, file, started and "
                            "opened can follow");
            }
            result.script.tail.push_back(std::move(command));
        } else {
            // The counterpart of the check above: before an end line there is no exit status to
            // compare with.
            if (command.op == Op::ExpectExit) {
                return fail(line.number,
                            "expect exit checks the program's exit status, so it belongs after an end line");
            }
            result.script.body.push_back(std::move(command));
        }
    }
    // The lexer's lines all come before its error, so a wrong command among them returns from the
    // loop above and is reported first. The user thus sees the earliest problem in the script,
    // whichever stage found it.
    if (lexed.error) {
        result.error = lexed.error;
    }
    return result;
}

}  // namespace pm::script
