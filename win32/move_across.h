// The part of MoveFileExW that moves an entry to another file system, where
// no rename reaches. Not a Win32 function.
#pragma once

#include <string>

#include <sys/stat.h>

namespace win32 {

// Moves the entry at `from`, whose lstat is `source`, to `to` on another file
// system: made again beside the target under a temporary name of
// sibling_temporary.h, renamed into place (over an existing target only with
// `replace`), then the source's name removed while it still names what was
// moved. A regular file is copied (data, permission bits, times, and owner
// and group where this process may set them, as cp -p does), and the stale
// temporaries of the target that killed moves or writers left are removed
// first; a symbolic link is made again with its text (owner kept as for a
// file); anything else (a directory, a FIFO, a socket, a device) is refused
// with EXDEV without being opened. With `writeThrough` the copy and the new
// entry are on the disk before the source goes. 0 or the errno.
int MoveAcrossFileSystems(const std::string& from, const std::string& to,
                          const struct stat& source, bool replace, bool writeThrough);

}  // namespace win32
