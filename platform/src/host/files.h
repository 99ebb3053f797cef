// Small file-system helpers of the host services. Every descriptor they open
// is close-on-exec, so no started program inherits one of ours.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pm::host {

// The whole content of a file; none when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path);

bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);
bool exists(const std::string& path);

enum class Executable { Yes, Missing, NotExecutable };
// Whether path names a regular file that this process may execute.
Executable checkExecutable(const std::string& path);

// Makes the folder and each missing folder on the way to it (as mkdir -p),
// readable by the user alone; true when it is there afterwards.
bool makeFolders(const std::string& folder);

// base + "/" + name, without doubling a slash.
std::string joinPath(std::string_view base, std::string_view name);

// The real working directory of the process; empty when it is gone.
std::string realWorkingDirectory();

}  // namespace pm::host
