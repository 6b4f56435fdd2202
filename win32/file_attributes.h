// File attributes. On this platform the read-only attribute is the owner's
// write permission bit: a file without it is read-only, and the layer refuses
// to open it for writing, to truncate, delete or replace it
// (ERROR_ACCESS_DENIED) even when the process could, as root can. Besides
// the read-only and directory attributes, an entry that is neither a regular
// file nor a directory (a FIFO, socket or device) has FILE_ATTRIBUTE_DEVICE,
// and a symbolic link that a directory search reports as itself (one that
// leads nowhere) FILE_ATTRIBUTE_REPARSE_POINT: opening either could block or
// fail.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The attributes of a file or directory (symbolic links followed):
// FILE_ATTRIBUTE_DIRECTORY for a directory, FILE_ATTRIBUTE_DEVICE for an
// entry that is neither a directory nor a regular file,
// FILE_ATTRIBUTE_READONLY when the owner may not write, FILE_ATTRIBUTE_NORMAL
// when none applies. On failure INVALID_FILE_ATTRIBUTES with the last error
// (2 missing, 3 missing directory on the way, 5 refused, ...).
DWORD GetFileAttributesW(LPCWSTR path) noexcept;

// The attributes of the entry at the path itself, a symbolic link not
// followed (as Win32's own function reads them): a link has
// FILE_ATTRIBUTE_REPARSE_POINT and never FILE_ATTRIBUTE_READONLY, which
// belongs to the file it names, and FILE_ATTRIBUTE_DIRECTORY when it leads to
// a directory; a dangling link is found. Anything else as GetFileAttributesW.
// Not a Win32 function.
DWORD GetEntryAttributesW(LPCWSTR path) noexcept;

// Sets the read-only attribute (symbolic links followed): with
// FILE_ATTRIBUTE_READONLY every write permission bit is cleared, without it
// the owner's write bit is set. Every other attribute is accepted and ignored.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) noexcept;

// For the layer's own use: the attributes of a file mode (st_mode), and
// whether the mode makes a regular file read-only.
DWORD AttributesOfMode(unsigned mode) noexcept;
bool IsReadOnlyFileMode(unsigned mode) noexcept;

}  // namespace win32
