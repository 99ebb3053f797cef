// The platform's object table: the file "objects" in the configuration
// folder names objects by id, one a line:
//   <NAME> app org.example.App           a desktop application by its id
//   <NAME> open PATH                     a file or folder, opened with the
//                                        desktop's default handler
//   <NAME> run PROGRAM [ARGUMENTS...]    a program, started with its arguments
// After the name, words are split as a session's parameters are (args.h):
// blanks separate and double quotes group, so "C:\My Files\notes.txt" is one
// word. Paths and programs may carry drive letters. Blank lines, lines whose
// first non-blank is '#' and lines of any other form are skipped. Names are
// compared without regard to the case of ASCII letters; the first line with a
// name wins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::host {

struct TableObject {
    enum class Kind { App, Open, Run };
    std::string name;  // with its angle brackets
    Kind kind = Kind::Open;
    std::string target;             // the desktop id, the path or the program
    std::vector<std::string> args;  // of a program
};

// The line of the table text that names id ("<NAME>").
std::optional<TableObject> findInObjectTable(std::string_view table, std::string_view id);

// The same, in the configured table file.
std::optional<TableObject> findTableObject(std::string_view id);

}  // namespace pm::host
