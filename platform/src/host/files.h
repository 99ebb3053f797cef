// Small file-system helpers of the host services. Every descriptor they open
// is close-on-exec, so no started program inherits one of ours.
//
// Files are only ever read when they are regular files: a FIFO or a device
// in a file's place would block the open or the read, or never end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pm::host {

// A descriptor for reading path (a symbolic link followed), only when it is a
// regular file; -1 with errno otherwise: ENOENT or ENOTDIR when it is not
// there, EACCES for a FIFO, a device, a socket or a folder. The open never
// waits, and a device is not even opened.
int openRegularFile(const std::string& path);

// The content of a regular file, at most limit bytes of it: a longer file is
// read up to its last line end within the limit, so that no line is cut. None
// when it cannot be read or is no regular file. With cut, *cut tells whether
// the file was longer.
std::optional<std::string> readTextFile(const std::string& path, size_t limit, bool* cut = nullptr);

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
