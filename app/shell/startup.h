// The program's start-up: everything from the invocation path to the exit
// code. main() hands its arguments straight to it, so that the whole program
// can also be run inside another process on the headless desktop.
#ifndef HKL_SHELL_STARTUP_H
#define HKL_SHELL_STARTUP_H

// Takes the command-line arguments: the first, the invocation path, and the
// options (options.h). 0 after a normal end, also after a hook that could not
// be set; 1 when the hook library cannot be loaded or its entry points cannot
// be resolved, or a --hotkey reached no running program; 2 for a mistake in
// the options.
int hklMain(int argc, char* argv[]);

#endif
