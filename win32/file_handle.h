// Open files: CreateFileW and the functions on the handle it returns, with
// Win32 semantics over POSIX descriptors. The handles are kernel objects
// (kernel_object.h): CloseHandle closes them.
//
// What the substitute keeps of Windows:
// - share modes between the handles of this process (ERROR_SHARING_VIOLATION,
//   32); other processes are not seen;
// - the read-only attribute (file_attributes.h): a write open or a truncation
//   of a read-only file is ERROR_ACCESS_DENIED (5), also for root;
// - a directory opened as a file is ERROR_ACCESS_DENIED (5);
// - opening never blocks, also on a FIFO without a writer (a FIFO opened for
//   writing alone while it has no reader fails with ERROR_NOT_READY, 21);
//   reads and writes on the handle block as on a synchronous Windows handle;
// - a handle only reads or writes when its access allows it (5 otherwise);
// - ReadFile and WriteFile move all bytes asked for, short only at the end
//   of a file or of what a pipe holds;
// - SetFilePointer, GetFileSize, GetFileType and every successful CreateFileW
//   set the last error also on success (0, or 183 when CREATE_ALWAYS or
//   OPEN_ALWAYS found the file), so checks after the call never see a stale
//   code.
// Not kept: overlapped I/O, handle inheritance (descriptors are close-on-exec),
// security attributes, template files, and every flag of flagsAndAttributes
// but FILE_ATTRIBUTE_READONLY (a file created with it has no write bits).
#pragma once

#include "win32/generic_access.h"
#include "win32/kernel_object.h"
#include "win32/win32_types.h"

namespace win32 {

struct OVERLAPPED;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

inline constexpr DWORD FILE_TYPE_UNKNOWN = 0;
inline constexpr DWORD FILE_TYPE_DISK = 1;
inline constexpr DWORD FILE_TYPE_CHAR = 2;
inline constexpr DWORD FILE_TYPE_PIPE = 3;

// Opens or creates a file. A new file gets mode 0666 under the umask.
// Dispositions: CREATE_NEW (ERROR_FILE_EXISTS, 80, when it exists),
// CREATE_ALWAYS (truncates an existing file), OPEN_EXISTING, OPEN_ALWAYS,
// TRUNCATE_EXISTING (needs GENERIC_WRITE). CREATE_ALWAYS and OPEN_ALWAYS set
// ERROR_ALREADY_EXISTS (183) on success when they open an existing regular
// file, else 0. A character device or a FIFO (/dev/null, a named pipe) is
// never truncated: every disposition that opens it opens it as it is, with
// the last error 0, as Windows opens NUL. A missing file is
// ERROR_FILE_NOT_FOUND (2) when its directory exists and ERROR_PATH_NOT_FOUND
// (3) otherwise. Any other disposition is ERROR_INVALID_PARAMETER (87).
// INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) noexcept;

// CreateFileW for the program's own files: a file it creates gets mode 0600
// (under the umask, which can only take bits away). An existing file keeps its
// mode. Not a Win32 function.
HANDLE CreatePrivateFileW(LPCWSTR path, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES securityAttributes, DWORD disposition,
                          DWORD flagsAndAttributes, HANDLE templateFile) noexcept;

// Reads up to `size` bytes at the file pointer and advances it. At the end of
// the file it succeeds with 0 bytes. overlapped must be null (87 otherwise);
// bytesRead may be null.
BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* bytesRead,
              OVERLAPPED* overlapped) noexcept;

// Writes `size` bytes at the file pointer and advances it. A full disk is
// ERROR_DISK_FULL (112). overlapped must be null; bytesWritten may be null.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* bytesWritten,
               OVERLAPPED* overlapped) noexcept;

// Moves the file pointer by a signed distance from FILE_BEGIN, FILE_CURRENT or
// FILE_END. With distanceHigh the distance is the 64-bit value
// *distanceHigh:distance and *distanceHigh receives the high part of the new
// position; without it the distance is the signed 32-bit value and a new
// position beyond 32 bits fails (87). Returns the low part of the new
// position with the last error 0: INVALID_SET_FILE_POINTER with last error 0
// is a valid result. A position before the start is ERROR_NEGATIVE_SEEK (131)
// and leaves the pointer where it was.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) noexcept;

// Makes the file end at the file pointer (extends or truncates).
BOOL SetEndOfFile(HANDLE file) noexcept;

// The low part of the file's size; *sizeHigh (when given) the high part. The
// last error is 0 on success, so INVALID_FILE_SIZE with last error 0 is a
// valid result.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) noexcept;

// FILE_TYPE_DISK for a regular file or block device, FILE_TYPE_CHAR for a
// character device (a terminal, /dev/null), FILE_TYPE_PIPE for a FIFO or
// socket; last error 0. FILE_TYPE_UNKNOWN with the error on failure.
DWORD GetFileType(HANDLE file) noexcept;

// Writes the file's data through to the device (fsync). Needs write access.
BOOL FlushFileBuffers(HANDLE file) noexcept;

inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

// The handle of standard input, output or error (descriptors 0, 1 and 2):
// the same handle on every call while it is open, a new one after it was
// closed. Input reads, output and error write; share modes do not apply.
// Null without an error when the descriptor is not open, or was not when
// PrepareProcess ran and holds only its /dev/null (process_start.h): the
// process has no such handle. INVALID_HANDLE_VALUE with ERROR_INVALID_HANDLE
// (6) for any other argument.
HANDLE GetStdHandle(DWORD which) noexcept;

// For the layer's own functions on devices (console_mode.h): the descriptor
// behind an open file handle, -1 with ERROR_INVALID_HANDLE for any other.
// The descriptor belongs to the handle.
int DescriptorOfHandle(HANDLE file) noexcept;

}  // namespace win32
