// Moving and renaming files and directories.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
inline constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x00000004;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

// Moves a file or directory (a symbolic link is moved itself).
// - Without MOVEFILE_REPLACE_EXISTING the move never replaces anything
//   (renameat2 with RENAME_NOREPLACE): an existing target is
//   ERROR_ALREADY_EXISTS (183).
// - With it an existing file is replaced in one step; a target that is a
//   directory, or a directory moved onto an existing target, is
//   ERROR_ACCESS_DENIED (5), and so is a read-only target file.
// - A target that is the source's own file: the same entry by another path
//   (through a bind mount, say) is a move that changes nothing (TRUE); another
//   name of the file (a hard link) is left as its only name when replacing.
//   The source's name is removed only where the file keeps another: the file
//   mounted alone at the target's place (or the source's), whose data would
//   go with the mount, is ERROR_ACCESS_DENIED (5), both stay. A symbolic
//   link is never moved onto the file it leads to, where it would name
//   itself: 5 too, both stay.
// - A source's name is removed (after a move across file systems, or onto
//   another name of its file) only while it names the file moved: a file
//   renamed over it meanwhile stays (name_removal.h).
// - Across file systems the move fails with ERROR_NOT_SAME_DEVICE (17) unless
//   MOVEFILE_COPY_ALLOWED is given: then a file is copied (data, permission
//   bits, times, and owner and group where the process may set them) into a
//   temporary file beside the target (sibling_temporary.h), renamed into
//   place and the source deleted; a symbolic link is made again at the
//   target. Directories, FIFOs, sockets and devices are never copied (17),
//   nor opened.
// - MOVEFILE_WRITE_THROUGH returns only when the copy and the new directory
//   entry are on the disk.
// - A source or replaced target that a handle of this process holds open
//   without FILE_SHARE_DELETE is ERROR_SHARING_VIOLATION (32).
// A missing source is 2 (3 when its directory is missing too); a missing
// target directory is 3. MOVEFILE_DELAY_UNTIL_REBOOT and a null target are not
// supported here (ERROR_INVALID_PARAMETER, 87).
BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags) noexcept;

}  // namespace win32
