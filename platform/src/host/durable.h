// What the file services share: the write check that keeps a read-only file
// as it is, syncing a folder after a change to it, and the return codes of
// failed file calls.
#pragma once

#include <string>

#include "pmdef.h"

namespace pm::host {

// Whether this process may write the file that path leads to.
bool mayWriteOver(const std::string& path);

// Makes a rename or removal in the folder of path durable. A file system that
// cannot sync a folder at all gives no stronger promise to wait for.
APIRET syncFolderOf(const std::string& path);

// The platform's code for a failed file call: errorFromErrno, with the codes
// of a write that did not reach the disk, and a read-only file system as a
// refusal. Never NO_ERROR, even when the call left errno at 0.
APIRET fileErrorFrom(int err);

}  // namespace pm::host
