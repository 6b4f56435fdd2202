// How the layer's functions fail, for the layer's own sources: each helper
// sets the last error and returns the value that stands for failure.
#pragma once

#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/win32_types.h"

namespace win32 {

// Sets code as the last error; returns FALSE (0 for the functions that count).
inline BOOL Fail(DWORD code) noexcept {
  SetLastError(code);
  return FALSE;
}

// The same for a function whose failure value is another one.
template <class Result>
Result FailWith(Result failure, DWORD code) noexcept {
  SetLastError(code);
  return failure;
}

// Sets the Win32 code of errno `error` (errno_map.h, with its context and
// path); returns FALSE.
inline BOOL FailErrno(int error, ErrnoContext context = ErrnoContext::General,
                      const char* path = nullptr) noexcept {
  SetLastErrorFromErrno(error, context, path);
  return FALSE;
}

template <class Result>
Result FailWithErrno(Result failure, int error, ErrnoContext context = ErrnoContext::General,
                     const char* path = nullptr) noexcept {
  SetLastErrorFromErrno(error, context, path);
  return failure;
}

// Runs body and returns what it returns. The layer's code throws only when
// memory runs out: an exception becomes ERROR_NOT_ENOUGH_MEMORY and failure,
// so that none leaves a Win32 function.
template <class Result, class Body>
Result FailOnException(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return FailWith(failure, ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace win32
