// Faults of the file system for tests: a child process to make them in, a
// mount namespace of its own, read-only bind mounts and immutable files.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// The exit code of a child that could not arrange its fault.
inline constexpr int kCannotSetUp = 77;

// Runs the function in a child process and answers its exit code (128 plus
// the signal when it was killed, -1 when it could not run); the child ends
// with _exit, so that nothing of the test runner runs twice.
int inChild(const std::function<int()>& run);

// In a child: a mount namespace of its own, whose mounts the parent never sees.
bool privateMounts();

// Mounts the folder over itself, read-only.
bool readOnlyBindMount(const std::string& folder);

// Sets or clears the file's immutable attribute (root only).
bool setImmutable(const std::string& path, bool on);

// Runs the function as an unprivileged user who owns folder and everything
// in it: as root, in a child that has handed them to the user nobody and
// taken that user's ids; otherwise in this process as it is. The function's
// result, or kCannotSetUp.
int asUnprivilegedOwner(const std::string& folder, const std::function<int()>& run);

}  // namespace testsupport
