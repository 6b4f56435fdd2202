// Windows::Error: a failed Windows call, carrying the Windows error code and
// the module whose message table describes it (null: the system's).
#pragma once

#include "core/copied_ustring.h"
#include "core/debuggable_exception.h"
#include "platform/win32/win32_types.h"

namespace Windows {

class Error : public DebuggableException {
 public:
  explicit Error(win32::DWORD code, win32::HMODULE module = nullptr) noexcept;

  win32::DWORD Code() const noexcept { return code_; }
  win32::HMODULE Module() const noexcept { return module_; }
  OXL_EXCEPTION_TYPE_NAME("Windows::Error")

 private:
  win32::DWORD code_;
  win32::HMODULE module_;
};

// Throws Error(GetLastError(), module) unless the calling thread's last
// error is 0, in which case it returns 0.
win32::DWORD ThrowLastError(win32::HMODULE module = nullptr);

}  // namespace Windows

// "Windows Error 0x{e}%: {s}": e the code in lower-case hexadecimal without
// leading zeros, s the system's text for the code without its surrounding
// whitespace, or "unknown error 0x" and the code when there is none. The
// percent sign stands in the text as written.
CopiedUString<UTF8> WindowsErrorText(win32::DWORD code);
