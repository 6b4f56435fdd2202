// Making a directory of the program's own with exactly the mode it means:
// mkdir applies the umask, which may narrow the mode down to nothing and so
// lock the program out of its own folder on the next run. Not a Win32
// function.
#pragma once

#include <string>

#include <sys/types.h>

namespace win32 {

// Makes the directory (its parent must exist) and sets its mode to `mode`
// whatever the umask, never through a symbolic link put in its place
// meanwhile. When the mode cannot be set, the new directory is removed again
// (when still empty). 0, or the errno (EEXIST when something is already
// there).
int MakeDirectoryWithMode(const std::string& path, mode_t mode);

}  // namespace win32
