// Removing one name of a file only while it names that file: the old name of
// a moved file, which another process may have renamed something else over
// since the mover looked at it. Not a Win32 function.
#pragma once

#include <string>

#include <sys/stat.h>

namespace win32 {

// Removes the name `path` while it names the file `file` (its lstat) and,
// with `keepsAnotherName`, while that file has another name too. The name is
// first renamed to a new hidden name beside it, ".<name>.oxl-gone-<16 hex
// digits>", and what it named is looked at there: the file meant loses that
// name; anything else is renamed back, never over an entry that has taken
// the name meanwhile (it then stays under the hidden name rather than be
// lost). The fault hook's SourceRemoval action runs first. 0 when the name is
// removed or no longer names the file; EBUSY when the file was found without
// another name (its name is back); else the errno.
int RemoveNameOfFile(const std::string& path, const struct stat& file, bool keepsAnotherName);

// Whether the entry at the path (not followed) may be where a mount is
// attached, such as a file mounted alone at a second place: its mount differs
// from its folder's, or the mounts cannot be told (then true, so that a
// caller that needs a plain name refuses).
bool MayBeMountPoint(const std::string& path);

}  // namespace win32
