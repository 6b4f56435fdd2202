#include "core/windows_error.h"

#include "platform/win32/last_error.h"

namespace Windows {

Error::Error(win32::DWORD code, win32::HMODULE module) noexcept : code_(code), module_(module) {}

win32::DWORD ThrowLastError(win32::HMODULE module) {
  win32::DWORD code = win32::GetLastError();
  if (code != 0) throw Error(code, module);
  return 0;
}

}  // namespace Windows
