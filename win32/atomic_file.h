// Replacing a whole file in one step, for the program's own files: readers see
// the old contents or the new ones, never a part, and a crash leaves one of
// the two. Not a Win32 function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/win32_types.h"

namespace win32 {

// Writes the bytes to a new file of mode 0600 in the target's directory,
// flushes it to the disk, renames it over the target (creating the target
// when it is missing) and flushes the directory. The result is always a
// private file, whatever mode the old one had. The temporary file is one of
// sibling_temporary.h, locked while its writer lives; those of the same
// target that writers killed before the rename left behind are removed
// first (RemoveStaleSiblingTemporaries). On failure FALSE, the temporary
// file removed and the target untouched, with the last error:
// - ERROR_ACCESS_DENIED (5): the target is a symbolic link (never followed or
//   replaced), a directory, another kind of special file, or read-only; or
//   the directory refuses new files;
// - ERROR_SHARING_VIOLATION (32): a handle of this process holds the target
//   open in a way that a write open with FILE_SHARE_READ would conflict with;
// - ERROR_PATH_NOT_FOUND (3): the directory is missing;
// - ERROR_DISK_FULL (112), ERROR_DISK_QUOTA_EXCEEDED (1295): no room;
// - ERROR_NOT_SUPPORTED (50): the file system will not give the file its
//   mode 0600;
// - the path errors of every file function (3, 53, 123 for drive, UNC and
//   malformed paths).
// The write and rename fault hooks (fault_injection.h) apply.
BOOL ReplaceWholeFileW(LPCWSTR path, const void* data, std::size_t size) noexcept;

// The file that ReplaceWholeFileAtSystemPath put in place, as it was before
// the rename: its device and inode, and the modification time it was given.
struct ReplacedFileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
};

// For the layer's own use: the same for a path already in the system's form
// (UTF-8, '/' separators), with the file mode the result gets (set exactly,
// whatever the umask). With a stamp, the new file's modification time is set
// to the real-time clock read to the nanosecond before the file is flushed,
// and the stamp receives that time and the file's identity (it stays empty
// when that fails). The system stamps later changes of the file from a
// clock that advances in ticks, so even a change within the same tick gives
// the file another time: for a caller that keeps what it wrote and tells a
// later change by the file's times. May throw std::bad_alloc.
BOOL ReplaceWholeFileAtSystemPath(std::string target, const void* data, std::size_t size,
                                  unsigned mode = 0600, ReplacedFileStamp* stamp = nullptr);

}  // namespace win32
