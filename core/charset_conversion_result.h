// Outcomes of character-set conversions that are thrown as exceptions:
// WindowsCharacterSetResult, the failure of a Windows code-page conversion,
// and InvalidTextEncoding, a byte outside US-ASCII where only US-ASCII may
// stand.
#pragma once

#include <cstdint>
#include <string>

#include "core/debuggable_exception.h"
#include "platform/win32/win32_types.h"

class WindowsCharacterSetResult : public DebuggableException {
 public:
  // The Windows error code and the name of the function that failed (null:
  // no name).
  WindowsCharacterSetResult(win32::DWORD windowsError, const char* function);

  // True when the Windows error is 0.
  bool Succeeded() const noexcept { return windowsError_ == 0; }
  // The Windows error code.
  win32::DWORD Code() const noexcept { return windowsError_; }
  // The name of the function that gave the code; may be empty.
  const std::string& Function() const noexcept { return function_; }
  OXL_EXCEPTION_TYPE_NAME("WindowsCharacterSetResult")

 private:
  std::string function_;
  win32::DWORD windowsError_;
};

class InvalidTextEncoding : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("InvalidTextEncoding")
};
