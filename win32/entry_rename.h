// The renames of the move functions, with the rename fault hook
// (fault_injection.h: an action runs before each rename, then an armed errno
// applies). Not Win32 functions.
#pragma once

#include <string>

namespace win32 {

// rename, or without `replace` renameat2 with RENAME_NOREPLACE (a test and a
// rename on a file system without it). 0 or the errno.
int RenameEntry(const std::string& from, const std::string& to, bool replace);

// renameat2 with RENAME_NOREPLACE (a test and a rename on a file system
// without it), without the fault hook. 0 or the errno.
int RenameWithoutReplacing(const std::string& from, const std::string& to);

// Flushes the directory that holds `path` to the disk, so that a new entry
// there lasts; failures are ignored.
void SyncDirectoryOf(const std::string& path);

}  // namespace win32
