// The invocation path: the full path of the executable that runs, which the
// platform hands to main as its first argument, as the original platform
// does, so that a program finds its own folder wherever it was started from
// (also through a symbolic link to it).
#pragma once

#include <string>

namespace pm::host {

// The program's full path, '/' between the names: the one set for a program
// that runs inside another process (setProgramPath), else the executable of
// this process (/proc/self/exe). Empty when it cannot be read.
std::string programPath();
// The folder of programPath(); empty when there is none.
std::string programFolder();

// Makes path the program's path, for a program run in-process by the driver;
// an empty path goes back to the executable's.
void setProgramPath(std::string path);

}  // namespace pm::host
