// Making a directory of the program's own with exactly the mode it means:
// mkdir applies the umask, which may narrow the mode down to nothing and so
// lock the program out of its own folder on the next run. Not a Win32
// function.
#pragma once

#include <string>

#include <sys/types.h>

namespace win32 {

// What MakeDirectoryWithMode gives when the file system refuses to set modes
// (a chmod ends EPERM, ENOSYS or EOPNOTSUPP there) and the directory did not
// get `mode` from mkdir either: not an errno.
inline constexpr int kModeRefused = -1;

// Makes the directory (its parent must exist) and sets its mode to `mode`
// whatever the umask, never through a symbolic link put in its place
// meanwhile. Where the file system refuses to set modes, a directory that
// mkdir gave `mode` all the same is kept; where a chmod says yes, the mode
// the directory then shows must give group and others no more than `mode`
// does (else kModeRefused). When the mode cannot be set, the
// new directory is removed again (when still empty). 0, kModeRefused, or the
// errno (EEXIST when something is already there).
int MakeDirectoryWithMode(const std::string& path, mode_t mode);

}  // namespace win32
