// Whether two stat results describe one file. Not a Win32 function.
#pragma once

#include <sys/stat.h>

namespace win32 {

// True when both are the same file: the same device and inode, whatever
// names led to them.
inline bool SameFile(const struct stat& a, const struct stat& b) noexcept {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace win32
