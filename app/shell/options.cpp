// The command line of the program.
//
// Texts here go to standard output and standard error, as a command-line
// program's must: they are read before any window exists, and by scripts.
#include "options.h"

#include <cstdio>
#include <cstring>

#include "entrylist.h"

namespace {

const char PROFILE_APP[] = "HKL";
const char KEYS_KEY[] = "Keys";
const char AGAIN_KEY[] = "Again";

const char USAGE[] =
    "Usage: hkl [--keys=entries|all] [--again=stay|next|minimise]\n"
    "       hkl --hotkey C\n"
    "\n"
    "Pressing Ctrl+Shift and an entry's hot key anywhere on the desktop brings\n"
    "that entry's program to the front, or starts it.\n"
    "\n"
    "  --keys=all       take every Ctrl+Shift character key from every window (the\n"
    "                   default): a key that no entry has shows a notice. Keys\n"
    "                   such as Ctrl+Shift+C and V (a terminal's copy and paste)\n"
    "                   no longer reach the programs.\n"
    "  --keys=entries   take only Ctrl+Shift with the entries' hot keys and\n"
    "                   Ctrl+Shift+K; every other Ctrl+Shift key reaches the window\n"
    "                   it was typed in. Pick it to keep other programs' keys.\n"
    "  --again=stay     a hot key whose window is already active does nothing more\n"
    "                   (the default); with several matching windows, it goes to\n"
    "                   the first.\n"
    "  --again=next     pressed while a matching window is active, it goes on to the\n"
    "                   next matching window, and after the last back to the first.\n"
    "  --again=minimise pressed while the entry's window is active, it minimises\n"
    "                   that window; pressed again, the window comes back.\n"
    "  --hotkey C       ask the hkl running on this desktop to act as if\n"
    "                   Ctrl+Shift+C had been pressed, then end: for binding the\n"
    "                   keys in a desktop's own shortcut settings.\n"
    "  --help           show this text.\n"
    "\n"
    "--keys and --again are remembered for later starts, in the file settings\n"
    "of the platform's configuration folder (~/.config/pmlinux by default).\n";

struct Mode {
    const char* name;
    int value;
};

const Mode KEYS_MODES[] = {{"all", KEYS_ALL}, {"entries", KEYS_ENTRIES}, {nullptr, 0}};
const Mode AGAIN_MODES[] = {
    {"stay", AGAIN_STAY}, {"next", AGAIN_NEXT}, {"minimise", AGAIN_MINIMISE}, {nullptr, 0}};

const Mode* findMode(const Mode* modes, const char* name) {
    for (const Mode* mode = modes; mode->name != nullptr; mode++) {
        if (std::strcmp(mode->name, name) == 0) {
            return mode;
        }
    }
    return nullptr;
}

// The remembered mode, or the first (the default) when none or a stranger
// one is stored.
int rememberedMode(const char* key, const Mode* modes) {
    char stored[32] = "";
    PrfQueryProfileString(HINI_USERPROFILE, PROFILE_APP, key, modes[0].name, stored, sizeof stored);
    const Mode* mode = findMode(modes, stored);
    return mode != nullptr ? mode->value : modes[0].value;
}

// The value of --name=VALUE or --name VALUE at argv[*index]; null when the
// argument is another one. Moves *index past a separate value.
// A missing value reads as empty, which no option takes.
const char* optionValue(int argc, char* argv[], int* index, const char* name) {
    const char* arg = argv[*index];
    size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) {
        return nullptr;
    }
    if (arg[length] == '=') {
        return arg + length + 1;
    }
    if (arg[length] != '\0') {
        return nullptr;
    }
    if (*index + 1 >= argc) {
        return "";
    }
    *index += 1;
    return argv[*index];
}

void fail(Options* options, const char* text) {
    std::fprintf(stderr, "hkl: %s\n", text);
    options->action = OPTIONS_EXIT;
    options->exitCode = 2;
}

// Takes a mode that was checked already and remembers it.
void setMode(const char* option, const char* key, const Mode* modes, const char* value, int* target) {
    const Mode* mode = findMode(modes, value);
    *target = mode->value;
    if (!PrfWriteProfileString(HINI_USERPROFILE, PROFILE_APP, key, mode->name)) {
        // The mode still holds for this run.
        std::fprintf(stderr, "hkl: could not remember %s=%s for later starts\n", option, mode->name);
    }
}

}  // namespace

void readOptions(int argc, char* argv[], Options* options) {
    options->keysMode = rememberedMode(KEYS_KEY, KEYS_MODES);
    options->againMode = rememberedMode(AGAIN_KEY, AGAIN_MODES);
    options->action = OPTIONS_RUN;
    options->exitCode = 0;
    options->hotKey = 0;

    // Every argument is checked before anything is remembered.
    const char* keys = nullptr;
    const char* again = nullptr;
    const char* hotKey = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(USAGE, stdout);
            options->action = OPTIONS_EXIT;
            return;
        }
        if ((value = optionValue(argc, argv, &i, "--keys")) != nullptr) {
            keys = value;
        } else if ((value = optionValue(argc, argv, &i, "--again")) != nullptr) {
            again = value;
        } else if ((value = optionValue(argc, argv, &i, "--hotkey")) != nullptr) {
            hotKey = value;
        } else {
            std::fprintf(stderr, "hkl: unknown argument \"%s\" (hkl --help lists the options)\n", argv[i]);
            options->action = OPTIONS_EXIT;
            options->exitCode = 2;
            return;
        }
    }

    const char KEYS_MISTAKE[] = "--keys takes entries or all";
    const char AGAIN_MISTAKE[] = "--again takes stay, next or minimise";
    const char HOTKEY_MISTAKE[] = "--hotkey takes one character, as in --hotkey C for Ctrl+Shift+C";
    if (keys != nullptr && findMode(KEYS_MODES, keys) == nullptr) {
        fail(options, KEYS_MISTAKE);
        return;
    }
    if (again != nullptr && findMode(AGAIN_MODES, again) == nullptr) {
        fail(options, AGAIN_MISTAKE);
        return;
    }
    if (hotKey != nullptr) {
        // A character a key types: one printable ASCII character other than
        // the blank (a letter of another script is more than one byte here).
        unsigned char c = static_cast<unsigned char>(hotKey[0]);
        if (c <= ' ' || c >= 0x7F || hotKey[1] != '\0') {
            fail(options, HOTKEY_MISTAKE);
            return;
        }
        if (keys != nullptr || again != nullptr) {
            fail(options, "--hotkey is used alone: it starts no program");
            return;
        }
        options->action = OPTIONS_HOTKEY;
        options->hotKey = static_cast<char>(c);
        return;
    }
    if (keys != nullptr) {
        setMode("--keys", KEYS_KEY, KEYS_MODES, keys, &options->keysMode);
    }
    if (again != nullptr) {
        setMode("--again", AGAIN_KEY, AGAIN_MODES, again, &options->againMode);
    }
}

int passHotKey(char key) {
    APIRET rc = PmSendHotKey(key);
    switch (rc) {
        case NO_ERROR:
            return 0;
        case ERROR_PATH_NOT_FOUND:
            std::fprintf(stderr, "hkl: --hotkey needs XDG_RUNTIME_DIR, where the running hkl listens\n");
            break;
        case ERROR_ACCESS_DENIED:
            std::fprintf(stderr, "hkl: XDG_RUNTIME_DIR is not yours alone; --hotkey does not use it\n");
            break;
        default:
            std::fprintf(stderr, "hkl: no hkl runs on this desktop to take Ctrl+Shift+%c\n", key);
            break;
    }
    return 1;
}
