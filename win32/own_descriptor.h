// The descriptors of this process as the file system names them:
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N. Not a Win32
// function.
#pragma once

#include <string>

namespace win32 {

// The number of the open descriptor of this process that the path names
// through the folder of this process's descriptors in /proc (as
// /proc/self/fd, /proc/thread-self/fd or /proc/<its id>/fd), whatever
// symbolic links lead there (/dev/stdout, /dev/fd/N, a link of the user's
// to either); -1 when the path ends anywhere else, or names a descriptor
// that is not open. The links are read, not followed: the path is not
// opened.
int OwnDescriptorNamed(const std::string& path) noexcept;

}  // namespace win32
