// Directories and deleting files.
#pragma once

#include "win32/kernel_object.h"
#include "win32/win32_types.h"

namespace win32 {

// Creates one directory (its parent must exist), mode 0777 under the umask.
// ERROR_ALREADY_EXISTS (183) when anything is at the path, ERROR_PATH_NOT_FOUND
// (3) when the parent is missing. The security attributes are not read.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES securityAttributes) noexcept;

// CreateDirectoryW for the program's own directories: mode 0700 whatever the
// umask, so that no strict umask locks the program out of them;
// ERROR_NOT_SUPPORTED (50) when the file system will not set that mode.
// Not a Win32 function.
BOOL CreatePrivateDirectoryW(LPCWSTR path) noexcept;

// Deletes a file; a symbolic link is deleted itself, not its target. Refused
// with ERROR_ACCESS_DENIED (5) for a directory and a read-only file, and with
// ERROR_SHARING_VIOLATION (32) while a handle of this process has the file
// open without FILE_SHARE_DELETE.
BOOL DeleteFileW(LPCWSTR path) noexcept;

}  // namespace win32
