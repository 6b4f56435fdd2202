// The one table that turns a POSIX errno into the Win32 error code the rest of
// the system expects.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// What the failed call was doing, where the Win32 code depends on it.
enum class ErrnoContext {
  General,
  CreateFile,       // EEXIST is ERROR_FILE_EXISTS (80)
  CreateDirectory,  // EEXIST is ERROR_ALREADY_EXISTS (183)
  MoveFile,         // EEXIST is ERROR_ALREADY_EXISTS (183)
  Socket,           // Winsock's codes (WSAECONNREFUSED 10061 ...)
};

// Maps errno to a Win32 code. For ENOENT, a path (UTF-8, the one handed to the
// system) distinguishes ERROR_FILE_NOT_FOUND (2, the parent directory exists)
// from ERROR_PATH_NOT_FOUND (3, it does not); without a path ENOENT is 2.
DWORD ErrorFromErrno(int error, ErrnoContext context = ErrnoContext::General,
                     const char* path = nullptr) noexcept;

// SetLastError(ErrorFromErrno(...)); returns the code.
DWORD SetLastErrorFromErrno(int error, ErrnoContext context = ErrnoContext::General,
                            const char* path = nullptr) noexcept;

}  // namespace win32
