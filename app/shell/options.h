// The command line: which Ctrl+Shift keys the program takes, what a second
// press of a hot key does, and the hot key that a second start passes on to
// the running program. The two modes are remembered in the user's profile
// for later starts.
#ifndef HKL_SHELL_OPTIONS_H
#define HKL_SHELL_OPTIONS_H

#include "pm.h"

// Which Ctrl+Shift character keys the program takes from every window.
#define KEYS_ALL 0      // every one, the program's behaviour of old
#define KEYS_ENTRIES 1  // only the entries' hot keys and K

#define OPTIONS_RUN 0     // start the program
#define OPTIONS_EXIT 1    // done: end with exitCode
#define OPTIONS_HOTKEY 2  // pass hotKey on to the running program

struct Options {
    int keysMode;
    int againMode;
    int action;
    int exitCode;
    char hotKey;
};

// Reads the remembered modes, then the command line, which remembers what it
// sets. Help and every mistake print here and answer OPTIONS_EXIT.
void readOptions(int argc, char* argv[], Options* options);

// The running program's part of --hotkey: a one-line message on a failure.
int passHotKey(char key);

#endif
